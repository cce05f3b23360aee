#include "ui/Clock.h"

#include <thread>

namespace q318::ui {

void RealClock::Sleep(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

RealClock& RealClock::Instance()
{
    static RealClock clock;
    return clock;
}

}  // namespace q318::ui
