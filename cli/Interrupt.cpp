/*
 * Keeps one process-wide interrupt flag. A scope clears it and installs the platform handlers,
 * Raise sets it, and Raised and Wait poll it.
 */
#include "cli/Interrupt.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace q318::cli {

namespace {

// Lock-free, so a handler may set it and the session's threads may read it.
std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

InterruptScope::InterruptScope()
{
    gInterrupted = false;
    Install();
}

InterruptScope::~InterruptScope()
{
    Uninstall();
}

bool InterruptScope::Raised()
{
    return gInterrupted.load();
}

void InterruptScope::Raise()
{
    gInterrupted = true;
}

bool InterruptScope::Wait(std::int64_t ms)
{
    using Clock = std::chrono::steady_clock;
    // For a negative ms the deadline is never checked, so only Raise ends the loop; true means
    // time ran out first.
    const auto end = Clock::now() + std::chrono::milliseconds(std::max<std::int64_t>(ms, 0));
    while (!Raised()) {
        if (ms >= 0 && Clock::now() >= end)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace q318::cli
