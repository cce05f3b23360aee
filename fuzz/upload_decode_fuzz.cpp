// Any 103-byte reply: classified as the upload and the probe classify it, decoded only when
// sound; the download of the result never misbehaves either.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "link/Protocol.h"

using namespace q318;

namespace {
// A verdict that breaks its own promises is a bug even when nothing crashes.
void CheckVerdict(const link::UploadVerdict& v, std::span<const link::byte> reply, std::size_t capacity)
{
    if (v.result == link::Result::Ok) {
        if (v.image.size() < link::kImageMinSize || v.image.size() > capacity)
            std::abort();
        if (v.image.data() < reply.data() || v.image.data() + v.image.size() > reply.data() + reply.size())
            std::abort();
        if (v.deviceType != link::kQ318 && v.deviceType != link::kKvt)
            std::abort();
    } else if (!v.image.empty()) {
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::array<link::byte, link::kUploadReplySize> reply{};
    std::memcpy(reply.data(), data, std::min(size, reply.size()));

    // Every command's reading of the same first bytes.
    for (const link::ReplyRule& rule : {link::kVersionRule, link::kCheckRule, link::kDownloadRule, link::kUploadRule,
                                        link::kSimulateRule, link::kEndSimulationRule, link::kRelayRule,
                                        link::kAdjustRule})
        link::ClassifyReply(reply[0], std::min(size, reply.size()), rule);

    const auto probe = link::ClassifyUploadReply(reply, link::kUploadReplySize);
    CheckVerdict(probe, reply, link::kUploadReplySize);
    const auto upload = link::ClassifyUploadReply(reply);
    CheckVerdict(upload, reply, link::kImageBufferSize);
    // The upload accepts nothing the probe refuses.
    if (upload.result == link::Result::Ok && probe.result != link::Result::Ok)
        std::abort();

    link::ConfigRecord record;
    link::ApplyDocumentDefaults(record);
    if (upload.result == link::Result::Ok) {
        link::DecodeConfiguration(upload.image, record);
        link::BuildDownloadFrame(link::DownloadSnapshot(record), record.DeviceType, record.CharacteristicTable);
    }
    // The decoder alone, on an arbitrary image.
    if (size >= link::kImageMinSize) {
        link::ConfigRecord r;
        link::DecodeConfiguration(std::span(data, size), r);
        r.MeasuredVariable = data[0] % 6;
        r.DeviceType = data[1] % 3;
        link::BuildDownloadFrame(link::DownloadSnapshot(r), r.DeviceType, r.CharacteristicTable);
    }
    return 0;
}
