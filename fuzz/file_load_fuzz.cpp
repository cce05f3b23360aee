// Any byte string handed to the file load: either a complete record or the record untouched.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "document/ConfigFile.h"

using namespace q318;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    link::ConfigRecord record;
    link::ApplyDocumentDefaults(record);
    const link::ConfigRecord before = record;
    const auto result = document::ParseConfiguration(std::span(data, size), record);
    if (result.status != document::LoadStatus::Ok && !(record == before))
        std::abort();
    if (result.status == document::LoadStatus::Ok) {
        // What loaded stores back to the same bytes.
        const auto again = document::StoreConfiguration(record);
        if (again.size() != size)
            std::abort();
        for (std::size_t i = 0; i < size; ++i)
            if (i < 87 || i >= 91)  // the table mark is not kept
                if (again[i] != data[i])
                    std::abort();
    }
    return 0;
}
