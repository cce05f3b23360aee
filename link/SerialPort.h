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

// Why a device could not be opened, from the system's error number, in words a person can
// act on (a missing device, one in use, or a permission the user lacks).
std::string OpenFailureReason(const std::string& device, int err);

// The platform's backend (termios on POSIX systems).
std::unique_ptr<SerialPort> MakeSystemSerialPort();

}  // namespace q318::link
