#pragma once
#include <chrono>
#include <stop_token>

namespace q318::ui {

// Every protocol wait goes through a Clock so that tests can run the real exchanges
// without waiting out the device's settle times.
class Clock {
public:
    virtual ~Clock() = default;
    virtual void Sleep(int ms) = 0;
    // Waits ms unless a stop is requested first (also one requested before the call);
    // returns false when the wait was cut short.
    virtual bool Wait(int ms, std::stop_token stop) = 0;
    // Monotonic time, for loops that keep a cadence.
    virtual std::chrono::milliseconds Now() const = 0;
};

class RealClock : public Clock {
public:
    void Sleep(int ms) override;
    bool Wait(int ms, std::stop_token stop) override;
    std::chrono::milliseconds Now() const override;
    static RealClock& Instance();
};

}  // namespace q318::ui
