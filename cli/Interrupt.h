#pragma once
#include <cstdint>
#include <csignal>

namespace q318::cli {

// Ctrl+C (and a polite kill) only raise a flag while a device session runs: the session then
// leaves its dialog through Exit, so the device is never left in simulation or adjustment.
class InterruptScope {
public:
    InterruptScope();
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

    // Safe from any thread.
    static bool Raised();

    // Real time passes; false when interrupted first. A negative time waits until then.
    static bool Wait(std::int64_t ms);

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

}  // namespace q318::cli
