#include "io/ProcessClock.h"

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace q318::io {

namespace {

// The process's start time in clock ticks since boot (field 22 of /proc/self/stat).
bool ProcessStartTicks(long long& ticks)
{
    std::ifstream in("/proc/self/stat");
    std::string line;
    if (!std::getline(in, line))
        return false;
    const auto close = line.rfind(')');  // the command name may hold blanks
    if (close == std::string::npos)
        return false;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        if (!(rest >> field))
            return false;
    ticks = std::stoll(field);
    return true;
}

}  // namespace

double MsSinceProcessStart()
{
    long long ticks = 0;
    timespec now{};
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (hz > 0 && ProcessStartTicks(ticks) && ::clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
        return nowMs - ticks * 1000.0 / hz;
    }
    return -1;
}

}  // namespace q318::io
