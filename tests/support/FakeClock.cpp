/*
 * Implements a test clock whose members share one mutex and one condition variable. Sleep and Wait
 * record the lengths they are asked for. Wait blocks until Pass grants it a permit or its stop
 * token is set, and only a granted wait advances Now. AwaitWaits lets a test block until a worker
 * has entered a given number of waits.
 */
#include "support/FakeClock.h"

#include <numeric>

namespace q318::ui {

void FakeClock::Sleep(int ms)
{
    std::lock_guard lock(mutex_);
    sleeps_.push_back(ms);
}

bool FakeClock::Wait(int ms, std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    waits_.push_back(ms);
    // Wakes AwaitWaits callers, which count waits_, before this waiter parks.
    changed_.notify_all();
    // The stop is polled, as the real clock does, rather than signalled by a stop callback.
    while (passes_ == 0) {
        if (stop.stop_requested())
            return false;
        // The 5 ms slice bounds how late a stop request is noticed; Pass wakes the waiter sooner
        // through notify_all.
        changed_.wait_for(lock, std::chrono::milliseconds(5));
    }
    // A stopped wait takes no permit and leaves now_ unchanged. With Pass(2), two Wait(100) calls
    // move Now by 200 ms.
    --passes_;
    now_ += std::chrono::milliseconds(ms);
    return true;
}

std::chrono::milliseconds FakeClock::Now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void FakeClock::Pass(int waits)
{
    std::lock_guard lock(mutex_);
    passes_ += waits;
    changed_.notify_all();
}

std::vector<int> FakeClock::Waits() const
{
    std::lock_guard lock(mutex_);
    return waits_;
}

bool FakeClock::AwaitWaits(std::size_t count) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return waits_.size() >= count; });
}

std::vector<int> FakeClock::Sleeps() const
{
    std::lock_guard lock(mutex_);
    return sleeps_;
}

std::int64_t FakeClock::TotalMs() const
{
    std::lock_guard lock(mutex_);
    // Only sleeps are summed; waits count toward Now instead.
    return std::accumulate(sleeps_.begin(), sleeps_.end(), std::int64_t{0});
}

void FakeClock::Clear()
{
    std::lock_guard lock(mutex_);
    // Only sleeps are cleared; waits, permits and Now stay.
    sleeps_.clear();
}

}  // namespace q318::ui
