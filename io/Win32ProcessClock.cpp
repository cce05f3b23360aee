/*
 * Measures the process's age on Windows as the gap between its creation time and the current
 * precise system time.
 */
#include "io/ProcessClock.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace q318::io {

double MsSinceProcessStart()
{
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    // -1 when the creation time cannot be read.
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user))
        return -1;
    ::GetSystemTimePreciseAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // 100 ns units.
    return (static_cast<double>(ticks(now)) - static_cast<double>(ticks(created))) / 1e4;
}

}  // namespace q318::io
