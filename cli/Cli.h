#pragma once
#include <string>
#include <vector>

namespace q318::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitDevice = 1;  // the port, the link or the device failed or refused
inline constexpr int kExitUsage = 2;   // bad arguments, or a file that cannot be read or written

// Runs one q318cli command line (without the program name). Results go to stdout, message
// boxes and usage errors to stderr.
int Run(const std::vector<std::string>& args);

// The usage, built from the command table.
std::string UsageText();

}  // namespace q318::cli
