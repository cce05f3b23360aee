#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/Result.h"

namespace q318::link {

struct OpenResult {
    Result status = Result::Ok;  // Ok, CannotOpen or CannotSetUp
    std::string reason;  // why it failed, in words a person can act on; empty on success
};

// A byte-oriented serial device. Read follows the link's time-out rule: it returns when n
// bytes arrived, when 100 ms pass without a byte once the first has come, or after
// 100 ms x n + 100 ms in all, whichever is first.
class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Opens the device exclusively and sets 8 data bits, the baud rate, parity (0 none,
    // 1 odd, 2 even) and stop bits (0 one, 2 two), DTR on, RTS raised only while sending.
    virtual OpenResult Open(const std::string& device, int baud, int parity, int stopBits) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Drops bytes received but not yet read (a late reply to an earlier request).
    virtual void DiscardInput() {}
    // Writes the whole buffer and waits until it has left the port.
    virtual std::size_t Write(const std::uint8_t* data, std::size_t n) = 0;
    virtual std::size_t Read(std::uint8_t* data, std::size_t n) = 0;
};

using SerialPortFactory = std::function<std::unique_ptr<SerialPort>()>;

// The read time-out rule. A read of n bytes ends after 100 ms x n + 100 ms in all, or once
// 100 ms pass without a byte after the first one came.
inline constexpr int kReadIntervalMs = 100;
inline constexpr int kReadPerByteMs = 100;
inline constexpr int kReadConstantMs = 100;

constexpr std::int64_t ReadTotalTimeoutMs(std::size_t n)
{
    return kReadPerByteMs * static_cast<std::int64_t>(n) + kReadConstantMs;
}

// How much longer a read of `wanted` bytes may wait for its next byte, `sinceStartMs` after
// it began, having `got` bytes of which the last came `sinceLastByteMs` ago (ignored while
// got is 0). 0: the read is over. Every backend, real or simulated, asks this one rule.
std::int64_t ReadWaitLeftMs(std::size_t wanted, std::size_t got, std::int64_t sinceStartMs,
                            std::int64_t sinceLastByteMs);

// Why a device could not be opened, from the system's error number (errno on POSIX,
// GetLastError on Windows), in words a person can act on (a missing device, one in use, or a
// permission the user lacks).
std::string OpenFailureReason(const std::string& device, int err);

// The platform's backend: termios on POSIX systems (PosixSerialPort.cpp), the Win32
// communications API on Windows (Win32SerialPort.cpp).
std::unique_ptr<SerialPort> MakeSystemSerialPort();

// What COMn is by default on this system: /dev/ttyS(n-1) on Linux, \\.\COMn on Windows.
std::string SystemComPath(int port);
// The highest n for which the name COMn means a port: 4 on Linux (the four the program maps),
// 256 on Windows, where every COM port has that name.
int HighestComNumber();

}  // namespace q318::link
