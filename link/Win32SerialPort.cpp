// Win32 backend: \\.\COMn ports, real or USB adapters, through the communications API.
#include "link/SerialPort.h"

#include "io/WideText.h"
#include "link/Messages.h"
#include "link/PortTable.h"

#include <chrono>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace q318::link {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// "COM12" -> "\\.\COM12": names past COM9 open only in the device namespace, so every COM
// name goes there. Anything else is opened as given.
std::string DeviceNamespacePath(const std::string& device)
{
    if (PortTable::ComNumber(device) > 0)
        return "\\\\.\\" + device;
    return device;
}

}  // namespace

std::string OpenFailureReason(const std::string& device, int err)
{
    switch (static_cast<DWORD>(err)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
        return msg::PortDoesNotExist(device);
    // Windows refuses a port that another program holds open with "access denied".
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        return msg::PortInUse(device);
    default:
        return msg::PortSystemError(device, io::SystemErrorText(static_cast<unsigned long>(err)));
    }
}

namespace {

class Win32SerialPort final : public SerialPort {
public:
    ~Win32SerialPort() override { Close(); }

    OpenResult Open(const std::string& device, int baud, int parity, int stopBits) override
    {
        Close();
        const std::wstring path = io::Widen(DeviceNamespacePath(device));
        // No sharing: a second opener, in this or another program, is refused.
        const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return {Result::CannotOpen, OpenFailureReason(device, static_cast<int>(::GetLastError()))};
        handle_ = h;
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!::GetCommState(h, &dcb)) {
            Close();
            return {Result::CannotSetUp, msg::NotASerialPort(device)};
        }
        switch (baud) {
        case 1200: case 2400: case 4800: case 9600: case 19200: case 38400: case 57600: case 115200:
            break;
        default:
            Close();
            return {Result::CannotSetUp, msg::kUnsupportedBaud};
        }
        dcb.BaudRate = static_cast<DWORD>(baud);
        dcb.ByteSize = 8;
        dcb.Parity = parity == 1 ? ODDPARITY : parity == 2 ? EVENPARITY : NOPARITY;
        dcb.fParity = parity != 0;
        dcb.StopBits = stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
        dcb.fBinary = TRUE;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fNull = FALSE;
        dcb.fAbortOnError = FALSE;
        // DTR on while open; RTS is raised by hand around each write.
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
        if (!::SetCommState(h, &dcb)) {
            const DWORD err = ::GetLastError();
            Close();
            return {Result::CannotSetUp, msg::PortSystemError(device, io::SystemErrorText(err))};
        }
        ::PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
        return {};
    }

    void Close() override
    {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
    }

    bool IsOpen() const override { return handle_ != INVALID_HANDLE_VALUE; }

    void DiscardInput() override
    {
        if (IsOpen())
            ::PurgeComm(handle_, PURGE_RXCLEAR);
    }

    std::size_t Write(const std::uint8_t* data, std::size_t n) override
    {
        if (!IsOpen())
            return 0;
        // A stuck output (flow control, unplugged adapter) must not hang the caller.
        COMMTIMEOUTS t{};
        t.WriteTotalTimeoutConstant = static_cast<DWORD>(1000 + 10 * n);
        ::SetCommTimeouts(handle_, &t);
        // Modem lines may be missing (some adapters): the write goes ahead without them.
        ::EscapeCommFunction(handle_, SETRTS);
        std::size_t done = 0;
        while (done < n) {
            DWORD written = 0;
            if (!::WriteFile(handle_, data + done, static_cast<DWORD>(n - done), &written, nullptr) || written == 0)
                break;
            done += written;
        }
        // Returns once the bytes have left the port, so RTS drops after the last stop bit.
        ::FlushFileBuffers(handle_);
        ::EscapeCommFunction(handle_, CLRRTS);
        return done;
    }

    std::size_t Read(std::uint8_t* data, std::size_t n) override
    {
        if (!IsOpen() || n == 0)
            return 0;
        const auto start = Clock::now();
        auto lastByte = start;
        std::size_t got = 0;
        while (true) {
            const auto now = Clock::now();
            const std::int64_t left = ReadWaitLeftMs(n, got, MsBetween(start, now), MsBetween(lastByte, now));
            if (left <= 0)
                break;
            // These three values make ReadFile return at once with whatever has arrived, or
            // wait up to `left` for the first byte: the shared rule above decides the rest.
            COMMTIMEOUTS t{};
            t.ReadIntervalTimeout = MAXDWORD;
            t.ReadTotalTimeoutMultiplier = MAXDWORD;
            t.ReadTotalTimeoutConstant = static_cast<DWORD>(left);
            if (!::SetCommTimeouts(handle_, &t))
                break;
            DWORD r = 0;
            if (!::ReadFile(handle_, data + got, static_cast<DWORD>(n - got), &r, nullptr))
                break;
            if (r > 0) {
                got += r;
                lastByte = Clock::now();
            }
        }
        return got;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

std::unique_ptr<SerialPort> MakeSystemSerialPort()
{
    return std::make_unique<Win32SerialPort>();
}

std::string SystemComPath(int port)
{
    return "\\\\.\\COM" + std::to_string(port);
}

int HighestComNumber()
{
    return 256;
}

}  // namespace q318::link
