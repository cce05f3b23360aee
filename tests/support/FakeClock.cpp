#include "support/FakeClock.h"

#include <numeric>

namespace q318::ui {

void FakeClock::Sleep(int ms)
{
    std::lock_guard lock(mutex_);
    sleeps_.push_back(ms);
}

std::vector<int> FakeClock::Sleeps() const
{
    std::lock_guard lock(mutex_);
    return sleeps_;
}

std::int64_t FakeClock::TotalMs() const
{
    std::lock_guard lock(mutex_);
    return std::accumulate(sleeps_.begin(), sleeps_.end(), std::int64_t{0});
}

void FakeClock::Clear()
{
    std::lock_guard lock(mutex_);
    sleeps_.clear();
}

}  // namespace q318::ui
