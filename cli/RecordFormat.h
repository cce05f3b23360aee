#pragma once
#include <span>
#include <string>

#include "link/ConfigRecord.h"

// Text forms of a configuration record and of frames for the command-line tool.
namespace q318::cli {

// One "Name = value" line per record member, in declaration order; floats with 9
// significant digits, the characteristic table as 27 numbers separated by single spaces.
std::string DumpText(const link::ConfigRecord& record);
// One JSON object keyed by the same names; the characteristic table as an array.
std::string DumpJson(const link::ConfigRecord& record);
// Uppercase hex bytes separated by single spaces.
std::string HexBytes(std::span<const link::byte> bytes);

}  // namespace q318::cli
