#pragma once
#include <cstdint>

namespace q318::cli {

// Ctrl+C (and a polite kill, or closing the console window on Windows) only raise a flag while
// a device session runs: the session then leaves its dialog through Exit, so the device is never
// left in simulation or adjustment. The handlers are per platform: PosixConsole.cpp (signals),
// Win32Console.cpp (SetConsoleCtrlHandler).
class InterruptScope {
public:
    InterruptScope();
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

    // Safe from any thread.
    static bool Raised();
    // Safe from a signal handler or the console's control thread.
    static void Raise();

    // Real time passes; false when interrupted first. A negative time waits until then.
    static bool Wait(std::int64_t ms);

private:
    static void Install();
    static void Uninstall();
};

}  // namespace q318::cli
