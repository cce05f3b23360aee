// q318sim: a simulated transducer on a pseudo-terminal.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "sim/PtySimulator.h"

using namespace q318;

namespace {

void Usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: q318sim [--device q318|kvt] [--version MAJOR.MINOR] [--fault NAME] [--slow-ms N]\n"
                 "               [--pace] [--image-size N] [--link PATH] [--log FILE|-]\n"
                 "\n"
                 "Serves a simulated transducer on a pseudo-terminal. The first line printed is the\n"
                 "terminal's device path; open it (or --link PATH) as the serial port. Runs until\n"
                 "interrupted (SIGINT or SIGTERM).\n"
                 "\n"
                 "  --device q318|kvt     the transducer to behave as (default q318)\n"
                 "  --version MAJOR.MINOR firmware version reported (default 3.2)\n"
                 "  --fault NAME          %s (default none)\n"
                 "  --slow-ms N           delay of a slow reply (default: 400 ms past the host's deadline)\n"
                 "  --pace                send replies at the speed of 2400 baud\n"
                 "  --image-size N        bytes of the configuration image, 41..99 (default 41)\n"
                 "  --link PATH           also make PATH a symbolic link to the terminal\n"
                 "  --log FILE|-          log every frame to FILE, or to stderr with -\n",
                 sim::FaultNames());
}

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

int Bad(const std::string& message)
{
    std::fprintf(stderr, "q318sim: %s\nTry 'q318sim --help'.\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    sim::SimulatorOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        if (arg == "--pace") {
            options.pace = true;
            continue;
        }
        const bool takesValue = arg == "--device" || arg == "--version" || arg == "--fault" || arg == "--slow-ms" ||
                                arg == "--image-size" || arg == "--link" || arg == "--log";
        if (!takesValue)
            return Bad("unknown option '" + std::string(arg) + "'");
        if (i + 1 >= argc)
            return Bad("option '" + std::string(arg) + "' needs a value");
        const std::string_view value = argv[++i];
        if (arg == "--device") {
            if (value == "q318")
                options.device.model = sim::Model::Q318;
            else if (value == "kvt")
                options.device.model = sim::Model::Kvt;
            else
                return Bad("--device must be q318 or kvt");
        } else if (arg == "--version") {
            const auto dot = value.find('.');
            long major = 0, minor = 0;
            if (dot == std::string_view::npos || !ParseInt(value.substr(0, dot), 0, 255, major) ||
                !ParseInt(value.substr(dot + 1), 0, 255, minor))
                return Bad("--version must be MAJOR.MINOR, each 0..255");
            options.device.versionMajor = static_cast<int>(major);
            options.device.versionMinor = static_cast<int>(minor);
        } else if (arg == "--fault") {
            const auto fault = sim::ParseFault(value);
            if (!fault)
                return Bad(std::string("--fault must be one of ") + sim::FaultNames());
            options.device.fault = *fault;
        } else if (arg == "--slow-ms") {
            long ms = 0;
            if (!ParseInt(value, 1, 600000, ms))
                return Bad("--slow-ms must be a number of milliseconds, 1..600000");
            options.device.slowMs = static_cast<int>(ms);
        } else if (arg == "--image-size") {
            long n = 0;
            if (!ParseInt(value, 41, 99, n))
                return Bad("--image-size must be 41..99");
            options.device.imageSize = static_cast<std::size_t>(n);
        } else if (arg == "--link") {
            if (value.empty())
                return Bad("--link needs a path");
            options.linkPath = value;
        } else {
            if (value.empty())
                return Bad("--log needs a file name or -");
            options.logPath = value;
        }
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
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "q318sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", simulator.DevicePath().c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    simulator.Stop();
    return 0;
}
