#pragma once
#include <chrono>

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

}  // namespace q318::ui
