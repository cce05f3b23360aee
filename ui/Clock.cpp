#include "ui/Clock.h"

#include <algorithm>
#include <thread>

namespace q318::ui {

namespace {
constexpr std::chrono::milliseconds kStopSlice{25};
}  // namespace

void RealClock::Sleep(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The stop request is looked at in short slices instead of waking the wait through a stop
// callback: taking such a callback back while the request runs it can hang for good with the
// MinGW GCC 12 runtime (its atomic wait misses the wake-up). A stop is seen within a slice.
bool RealClock::Wait(int ms, std::stop_token stop)
{
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
    while (!stop.stop_requested()) {
        const auto now = steady_clock::now();
        if (now >= deadline)
            return true;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(deadline - now, kStopSlice));
    }
    return false;
}

std::chrono::milliseconds RealClock::Now() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

RealClock& RealClock::Instance()
{
    static RealClock clock;
    return clock;
}

}  // namespace q318::ui
