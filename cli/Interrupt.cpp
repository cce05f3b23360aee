#include "cli/Interrupt.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace q318::cli {

namespace {

// Lock-free, so the handler may set it and the session's threads may read it.
std::atomic<bool> gInterrupted{false};

extern "C" void OnInterrupt(int)
{
    gInterrupted = true;
}

}  // namespace

InterruptScope::InterruptScope()
{
    gInterrupted = false;
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
}

InterruptScope::~InterruptScope()
{
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
}

bool InterruptScope::Raised()
{
    return gInterrupted.load();
}

bool InterruptScope::Wait(std::int64_t ms)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(std::max<std::int64_t>(ms, 0));
    while (!Raised()) {
        if (ms >= 0 && Clock::now() >= end)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace q318::cli
