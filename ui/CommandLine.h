#pragma once
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

// The framework's command-line processing, what every program shares: CLI11 underneath,
// --help and --version, a usage error is exit status 2.
namespace q318::ui {

inline constexpr int kExitUsage = 2;
// The release every program reports on --version; the about box says the same.
inline constexpr const char* kRelease = "3.2";

// "q318cli 3.2"
std::string VersionLine(const std::string& program);

// --help and -h, and --version unless the program gives that option a meaning of its own.
// Help texts are the programs' own; CLI11 only reports that help was asked for.
void AddStandardOptions(CLI::App& app, const std::string& program, bool withVersion = true);

enum class Parsed { Run, Help, Version, UsageError };
struct ParseResult {
    Parsed outcome = Parsed::Run;
    std::string text;  // the version line, or why the command line was refused
};

// Parses the arguments (without the program name). CLI11's exceptions end here.
ParseResult ParseArguments(CLI::App& app, const std::vector<std::string>& args);

}  // namespace q318::ui
