#include "ui/Clock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace q318::ui {

void RealClock::Sleep(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool RealClock::Wait(int ms, std::stop_token stop)
{
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    // Nothing but a stop request wakes this wait early.
    cv.wait_for(lock, stop, std::chrono::milliseconds(ms > 0 ? ms : 0), [] { return false; });
    return !stop.stop_requested();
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
