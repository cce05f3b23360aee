// Any configuration file, written to the simulated device and read back: the file is loaded
// as Open loads it, its download frame is built, the device stores it and answers the
// read-back, and the reply is decoded as Read Configuration decodes it. Nothing on the way
// may be undefined, and what the device was sent must be what it stored.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "document/ConfigFile.h"
#include "link/Protocol.h"
#include "sim/Device.h"

using namespace q318;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// The record as Open leaves it after a sound file.
link::ConfigRecord Loaded(link::ConfigRecord r)
{
    r.DeviceType = link::DeviceTypeFromFlags(r.Out2Flags);
    if (const int mv = link::MeasuredVariableForInputCode(link::InputCode(r)); mv >= 0)
        r.MeasuredVariable = mv;
    if (r.DeviceType == link::kKvt)
        r.Out1Type = (r.Out2Flags & 0x80) ? 20 : 15;
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The input overwrites a fresh document's file after its format mark, so that most inputs
    // are files the program accepts and reach the encoders.
    link::ConfigRecord record;
    link::ApplyDocumentDefaults(record);
    std::vector<link::byte> file = document::StoreConfiguration(record);
    std::copy_n(data, std::min(size, file.size() - 4), file.begin() + 4);
    if (document::ParseConfiguration(file, record).status != document::LoadStatus::Ok)
        return 0;
    record = Loaded(record);

    const link::ConfigRecord snapshot = link::DownloadSnapshot(record);
    const link::DownloadFrame frame = link::BuildDownloadFrame(snapshot, record.DeviceType, record.CharacteristicTable);
    const int n = record.DeviceType == link::kKvt ? 102 : 93;
    Check(frame[0] == 'D' && frame[1] == n && frame[n] == link::Crc8Of(std::span(frame).first(n)));

    sim::Device device({.model = record.DeviceType == link::kKvt ? sim::Model::Kvt : sim::Model::Q318});
    const auto written = device.Feed(frame);
    Check(written.size() == 1 && !written[0].reply.empty() && written[0].reply[0] == 'D');
    Check(device.StoredFrame() == frame);

    const auto request = link::UploadRequest();
    const auto read = device.Feed(request);
    Check(read.size() == 1 && read[0].reply.size() == link::kUploadReplySize);
    std::array<link::byte, link::kUploadReplySize> reply{};
    std::copy(read[0].reply.begin(), read[0].reply.end(), reply.begin());
    const auto image = link::CheckUploadReply(reply);
    Check(image.has_value());

    // Read Configuration's decode and its scaling of the limits.
    link::ConfigRecord back = record;
    link::DecodeConfiguration(*image, back);
    back.DeviceType = link::DeviceTypeFromFlags(back.Out2Flags);
    if (back.DeviceType == link::kHx40b || back.DeviceType == link::kKvt) {
        back.InputLow *= 5;
        back.InputHigh *= 5;
    }
    // What was read back can be written again.
    link::BuildDownloadFrame(link::DownloadSnapshot(back), back.DeviceType, back.CharacteristicTable);
    return 0;
}
