// q318sim: a simulated transducer on a pseudo-terminal.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ui/CommandLine.h"
#include "sim/PtySimulator.h"

using namespace q318;

namespace {

// Help is printed to stdout only when asked for; usage errors go through Bad to stderr instead.
// The fault list is filled in from sim::FaultNames at run time, so the help text and the --fault
// check below name the same set.
void Usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: q318sim [--device q318|kvt] [--version MAJOR.MINOR] [--fault NAME] [--slow-ms N]\n"
                 "               [--pace] [--image-size N] [--link PATH] [--log FILE|-]\n"
                 "       q318sim --help | --version\n"
                 "\n"
                 "Serves a simulated transducer on a pseudo-terminal. The first line printed is the\n"
                 "terminal's device path; open it (or --link PATH) as the serial port. Runs until\n"
                 "interrupted (SIGINT or SIGTERM).\n"
                 "\n"
                 "  --device q318|kvt     the transducer to behave as (default q318)\n"
                 "  --version MAJOR.MINOR firmware version reported (default 3.2); alone, print\n"
                 "                        the version of q318sim and leave\n"
                 "  --fault NAME          %s (default none)\n"
                 "  --slow-ms N           delay of a slow reply (default: 400 ms past the host's deadline)\n"
                 "  --pace                send replies at the speed of 2400 baud\n"
                 "  --image-size N        bytes of the configuration image, 41..99 (default 41)\n"
                 "  --link PATH           also make PATH a symbolic link to the terminal\n"
                 "  --log FILE|-          log every frame to FILE, or to stderr with -\n",
                 sim::FaultNames());
}

// Succeeds only for a whole decimal number within lo..hi, both inclusive. Empty text, trailing
// characters, overflow (strtol sets ERANGE) and out-of-range values all fail, and out is then left
// unchanged. The copy into std::string gives strtol the terminating NUL that a string_view does
// not guarantee. Example: "3x" stops with end at 'x' and fails, and "256" with hi 255 fails.
bool ParseInt(std::string_view text, long lo, long hi, long& out)
{
    if (text.empty())
        return false;
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Returns the usage exit code, so each refusal in main can be written as return Bad(...).
int Bad(const std::string& message)
{
    std::fprintf(stderr, "q318sim: %s\nTry 'q318sim --help'.\n", message.c_str());
    return ui::kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    // The values are read as text and checked below, so that each refusal says what fits.
    CLI::App parser("q318sim", "q318sim");
    ui::AddStandardOptions(parser, "q318sim", false);  // --version also sets the firmware version
    std::string device, version, fault, slowMs, imageSize, linkPath, logPath;
    bool pace = false;
    parser.add_option("--device", device);
    // expected(0, 1) lets --version appear with or without a value: a value sets the firmware
    // version, while a bare --version is caught below and prints the program's own version.
    CLI::Option* versionOption = parser.add_option("--version", version)->expected(0, 1);
    parser.add_option("--fault", fault);
    parser.add_option("--slow-ms", slowMs);
    parser.add_flag("--pace", pace);
    parser.add_option("--image-size", imageSize);
    parser.add_option("--link", linkPath);
    parser.add_option("--log", logPath);

    const ui::ParseResult parsed = ui::ParseArguments(parser, std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.outcome == ui::Parsed::Help) {
        Usage(stdout);
        return 0;
    }
    if (parsed.outcome != ui::Parsed::Run)
        return Bad(parsed.text);
    // The option was given but left no value, which is the bare --version.
    if (versionOption->count() > 0 && version.empty()) {
        std::printf("%s\n", ui::VersionLine("q318sim").c_str());
        return 0;
    }

    sim::SimulatorOptions options;
    options.pace = pace;
    // Whether the option was given is checked through the parser rather than through the string,
    // so an explicitly empty --device still reaches the refusal.
    if (!parser.get_option("--device")->empty()) {
        if (device == "q318")
            options.device.model = sim::Model::Q318;
        else if (device == "kvt")
            options.device.model = sim::Model::Kvt;
        else
            return Bad("--device must be q318 or kvt");
    }
    // The text is split at the first dot. "3.2" gives major 3 and minor 2, "3" with no dot is
    // refused, and "3.2.1" is refused because the minor text "2.1" has a trailing ".1".
    if (!version.empty()) {
        const std::string_view value = version;
        const auto dot = value.find('.');
        long major = 0, minor = 0;
        if (dot == std::string_view::npos || !ParseInt(value.substr(0, dot), 0, 255, major) ||
            !ParseInt(value.substr(dot + 1), 0, 255, minor))
            return Bad("--version must be MAJOR.MINOR, each 0..255");
        options.device.versionMajor = static_cast<int>(major);
        options.device.versionMinor = static_cast<int>(minor);
    }
    if (!parser.get_option("--fault")->empty()) {
        const auto parsedFault = sim::ParseFault(fault);
        if (!parsedFault)
            return Bad(std::string("--fault must be one of ") + sim::FaultNames());
        options.device.fault = *parsedFault;
    }
    if (!parser.get_option("--slow-ms")->empty()) {
        long ms = 0;
        // The upper bound of 600000 ms is ten minutes.
        if (!ParseInt(slowMs, 1, 600000, ms))
            return Bad("--slow-ms must be a number of milliseconds, 1..600000");
        options.device.slowMs = static_cast<int>(ms);
    }
    if (!parser.get_option("--image-size")->empty()) {
        long n = 0;
        if (!ParseInt(imageSize, 41, 99, n))
            return Bad("--image-size must be 41..99");
        options.device.imageSize = static_cast<std::size_t>(n);
    }
    // Presence and emptiness are checked apart so that an explicit empty path gets its own message
    // instead of silently meaning no link.
    if (!parser.get_option("--link")->empty()) {
        if (linkPath.empty())
            return Bad("--link needs a path");
        options.linkPath = linkPath;
    }
    if (!parser.get_option("--log")->empty()) {
        if (logPath.empty())
            return Bad("--log needs a file name or -");
        options.logPath = logPath;
    }

    // Signals are taken by sigwait below; block them before the serving thread starts so
    // that it inherits the mask and never takes them itself.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    sim::PtySimulator simulator(options);
    std::string error;
    // A failure to start exits with 1, which keeps it apart from the usage exit code that Bad
    // returns.
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "q318sim: %s\n", error.c_str());
        return 1;
    }
    // The flush matters when stdout is a pipe, where it is fully buffered: a parent waiting for
    // the device path gets the line at once and not when the buffer fills.
    std::printf("%s\n", simulator.DevicePath().c_str());
    std::fflush(stdout);

    int signal = 0;
    // The main thread sleeps here until SIGINT or SIGTERM arrives; which of the two it was is not
    // used. Stop then joins the serving thread before main returns.
    sigwait(&stopSignals, &signal);
    simulator.Stop();
    return 0;
}
