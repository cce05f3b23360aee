#include "cli/Console.h"
#include "cli/Interrupt.h"

#include "io/WideText.h"

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <thread>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

namespace q318::cli {

namespace {

std::atomic<bool> gScopeOpen{false};

BOOL WINAPI OnConsoleControl(DWORD event)
{
    InterruptScope::Raise();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Windows ends the process as soon as this returns (or after about five seconds):
        // wait here while the session sends the end of simulation.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(4500);
        while (gScopeOpen && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return TRUE;
}

bool IsConsole(DWORD which)
{
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

}  // namespace

void InterruptScope::Install()
{
    gScopeOpen = true;
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void InterruptScope::Uninstall()
{
    ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    gScopeOpen = false;
}

bool StdinIsTerminal()
{
    return IsConsole(STD_INPUT_HANDLE);
}

bool StderrIsTerminal()
{
    return IsConsole(STD_ERROR_HANDLE);
}

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    // UTF-8 output for this run; the console gets its own code page back at exit.
    static const UINT previous = ::GetConsoleOutputCP();
    if (previous != 0 && previous != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8))
        std::atexit([] { ::SetConsoleOutputCP(previous); });
    int n = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    if (!wide)
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < n; ++i)
        args.push_back(io::Narrow(wide[i]));
    ::LocalFree(wide);
    return args;
}

}  // namespace q318::cli
