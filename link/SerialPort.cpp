/*
 * Computes how long a serial read may still wait. Example: 3 bytes wanted, 1 got, 250 ms in, last
 * byte 40 ms ago gives min(400 - 250, 100 - 40) = 60 ms.
 */
#include "link/SerialPort.h"

#include <algorithm>

namespace q318::link {

std::int64_t ReadWaitLeftMs(std::size_t wanted, std::size_t got, std::int64_t sinceStartMs,
                            std::int64_t sinceLastByteMs)
{
    if (got >= wanted)
        return 0;
    std::int64_t left = ReadTotalTimeoutMs(wanted) - sinceStartMs;
    if (got > 0)
        left = std::min<std::int64_t>(left, kReadIntervalMs - sinceLastByteMs);
    return std::max<std::int64_t>(left, 0);
}

}  // namespace q318::link
