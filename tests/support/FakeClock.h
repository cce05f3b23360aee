#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "ui/Clock.h"

namespace q318::ui {

// Sleep returns at once and remembers what was asked for. Wait, the pause of a background
// loop, returns only when the test lets time pass (Pass) or the waiter is stopped, so a
// test decides exactly how many rounds a worker runs and never waits for real time. Now
// moves on by the waits that passed, and only by them.
class FakeClock : public Clock {
public:
    void Sleep(int ms) override;
    bool Wait(int ms, std::stop_token stop) override;
    std::chrono::milliseconds Now() const override;

    std::vector<int> Sleeps() const;
    std::int64_t TotalMs() const;
    void Clear();

    // Lets the next `waits` waits end as if their time had passed.
    void Pass(int waits = 1);
    // The lengths of the waits begun so far, in order.
    std::vector<int> Waits() const;
    // Blocks until `count` waits have begun (the waiter is parked in the last one) or a
    // generous real-time limit passes; false on the limit. For tests to meet a worker.
    bool AwaitWaits(std::size_t count) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<int> sleeps_;
    std::vector<int> waits_;
    int passes_ = 0;
    std::chrono::milliseconds now_{0};
};

}  // namespace q318::ui
