// Any 103-byte reply: checked, and decoded only when sound; the download of the result
// never misbehaves either.
#include <array>
#include <cstdint>
#include <cstring>

#include "link/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::array<comm::byte, comm::kUploadReplySize> reply{};
    std::memcpy(reply.data(), data, std::min(size, reply.size()));
    comm::ConfigRecord record;
    comm::ApplyDocumentDefaults(record);
    if (const auto image = comm::CheckUploadReply(reply)) {
        comm::DecodeConfiguration(*image, record);
        comm::BuildDownloadFrame(comm::DownloadSnapshot(record), record.DeviceType, record.CharacteristicTable);
    }
    // The decoder alone, on an arbitrary image.
    if (size >= comm::kImageMinSize) {
        comm::ConfigRecord r;
        comm::DecodeConfiguration(std::span(data, size), r);
        r.MeasuredVariable = data[0] % 6;
        r.DeviceType = data[1] % 3;
        comm::BuildDownloadFrame(comm::DownloadSnapshot(r), r.DeviceType, r.CharacteristicTable);
    }
    return 0;
}
