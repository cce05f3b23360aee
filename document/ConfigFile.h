#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "document/Messages.h"
#include "link/ConfigRecord.h"

// The *.velt configuration file: 199 bytes of little-endian values, no header or trailer.
namespace q318::document {

inline constexpr std::size_t kFileSize = 199;
inline constexpr int kFormatMark = 55;
inline constexpr int kTableMark = 33;

using msg::kNotVeltFormat;  // the box of a file without the format mark

enum class LoadStatus {
    Ok,
    NotVelt,      // the format mark is missing: the box of the file format
    TooShort,     // the file ends before its last value
    TooLong,      // bytes after the last value: not a file this program wrote
    BadNumber,    // a value is not a finite number
    CannotRead,   // the file system refused
};

struct LoadResult {
    LoadStatus status = LoadStatus::Ok;
    std::string message;  // for the person; empty when Ok or NotVelt (which has its fixed box)
};

// The bytes of a file for `record`; the device bits of Out2Flags are written as they stand.
std::vector<link::byte> StoreConfiguration(const link::ConfigRecord& record);

// Reads the members the file holds into `into` only when the whole file is sound; `into`
// is left untouched otherwise. Members the file does not hold are not rebuilt here.
LoadResult ParseConfiguration(std::span<const link::byte> bytes, link::ConfigRecord& into);

// Saves through io::AtomicFile: the whole new file or the previous one, never a mixture.
// Returns an empty string on success, else the reason.
std::string WriteFileAtomically(const std::string& path, std::span<const link::byte> bytes);

// Reads at most `limit` + 1 bytes; the result's status is CannotRead when the file cannot be
// read or is not a regular file (a folder, a FIFO, a device), which is refused at once.
LoadResult ReadWholeFile(const std::string& path, std::vector<link::byte>& out, std::size_t limit);

}  // namespace q318::document
