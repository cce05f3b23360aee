// Any 103-byte reply: checked, and decoded only when sound; the download of the result
// never misbehaves either.
#include <array>
#include <cstdint>
#include <cstring>

#include "link/Protocol.h"

using namespace q318;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::array<link::byte, link::kUploadReplySize> reply{};
    std::memcpy(reply.data(), data, std::min(size, reply.size()));
    link::ConfigRecord record;
    link::ApplyDocumentDefaults(record);
    if (const auto image = link::CheckUploadReply(reply)) {
        link::DecodeConfiguration(*image, record);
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
