#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace q318::ui {

// Every protocol wait goes through a Clock so that tests can run the real exchanges
// without waiting out the device's settle times.
class Clock {
public:
    virtual ~Clock() = default;
    virtual void Sleep(int ms) = 0;
};

class RealClock : public Clock {
public:
    void Sleep(int ms) override;
    static RealClock& Instance();
};

// Returns at once and remembers what was asked for.
class FakeClock : public Clock {
public:
    void Sleep(int ms) override;
    std::vector<int> Sleeps() const;
    std::int64_t TotalMs() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<int> sleeps_;
};

}  // namespace q318::ui
