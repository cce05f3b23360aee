/*
 * POSIX side of the console: while an InterruptScope lives, SIGINT and SIGTERM only raise its
 * flag, and their previous actions come back afterwards; also terminal checks and argument lists.
 */
#include "cli/Console.h"
#include "cli/Interrupt.h"

#include <csignal>

#include <unistd.h>

namespace q318::cli {

namespace {

struct sigaction gOldInt {};
struct sigaction gOldTerm {};

extern "C" void OnInterrupt(int)
{
    InterruptScope::Raise();
}

}  // namespace

void InterruptScope::Install()
{
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &gOldInt);
    sigaction(SIGTERM, &sa, &gOldTerm);
}

void InterruptScope::Uninstall()
{
    sigaction(SIGINT, &gOldInt, nullptr);
    sigaction(SIGTERM, &gOldTerm, nullptr);
}

bool StdinIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

bool StderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    // Drops argv[0]; with argc 0 the range is empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace q318::cli
