/*
 * Sets up the standard flags on a CLI11 app and runs its parse, turning CLI11's exceptions into a
 * ParseResult outcome that carries the version line or the error text.
 */
#include "ui/CommandLine.h"

namespace q318::ui {

std::string VersionLine(const std::string& program)
{
    return program + " " + kRelease;
}

void AddStandardOptions(CLI::App& app, const std::string& program, bool withVersion)
{
    app.set_help_flag("-h,--help", "print the usage and leave");
    if (withVersion)
        app.set_version_flag("--version", VersionLine(program), "print the version and leave");
}

ParseResult ParseArguments(CLI::App& app, const std::vector<std::string>& args)
{
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // Help and version exceptions derive from CLI::Error, so they have to be caught before its
    // handler.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return {Parsed::Help, {}};
    } catch (const CLI::CallForAllHelp&) {
        return {Parsed::Help, {}};
    } catch (const CLI::CallForVersion& e) {
        return {Parsed::Version, e.what()};
    } catch (const CLI::Error& e) {
        return {Parsed::UsageError, e.what()};
    }
    return {};
}

}  // namespace q318::ui
