#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "link/ConfigRecord.h"
#include "link/Protocol.h"
#include "link/SerialPort.h"

namespace q318::ui {
class Clock;
class Prompter;
}  // namespace q318::ui

namespace q318::link {

class PortTable;

inline constexpr int kNoParity = 0;
inline constexpr int kOneStopBit = 0;
inline constexpr int kBaud = 2400;

// The link to one transducer. It holds no configuration: each exchange takes what it sends and
// hands back what it read, so the caller decides what becomes of its record.
class CComm {
public:
    CComm(ui::Prompter& prompter, ui::Clock& clock, SerialPortFactory factory = MakeSystemSerialPort,
          PortTable* ports = nullptr);
    ~CComm();
    CComm(const CComm&) = delete;
    CComm& operator=(const CComm&) = delete;

    // Ok, CannotOpen or CannotSetUp (the port is then closed again); the failures have
    // shown their box.
    Result OpenPort(int port, int baud = kBaud, int parity = kNoParity, int stopBits = kOneStopBit);
    // Same, for a COM name ("COM3") or a device path.
    Result OpenPortName(const std::string& name, int baud = kBaud, int parity = kNoParity,
                        int stopBits = kOneStopBit);
    void ClosePort();
    bool IsOpen() const;
    // The device path of the last OpenPort.
    std::string DevicePath() const;

    static byte Crc8(int crc, int b) { return link::Crc8(crc, b); }

    // Each exchange returns how it went, after showing the box the outcome calls for.
    Result ReadFirmwareVersion();
    // Every result but NoReply means a device is present (DeviceAnswered).
    Result CheckConnection();
    // Sends a built 'D' frame (see DownloadFrameFor), exactly these bytes.
    Result DownloadConfiguration(const DownloadFrame& frame);
    // On Ok `image` holds the configuration image of the reply (no longer than `capacity`);
    // otherwise it is left as it was.
    Result UploadConfiguration(std::vector<byte>& image, std::size_t capacity = kImageBufferSize);
    // On Ok `deviceType` is kQ318 or kKvt; otherwise it is left as it was.
    Result ProbeDeviceType(int& deviceType);
    Result SimulateOutput(float value, int current, byte channel);
    Result EndSimulation();
    Result SetRelay(byte on);
    // On Ok SpanReadback and ZeroReadback hold the device's corrections.
    Result AdjustSpanZero(int span, int zero, byte store, byte channel);
    // Sends a built service frame ('S', 's', 'L' or 'G'), exactly these bytes, judged and
    // reported as the command of its letter; a command that logs its frame sends it so.
    Result SendService(const ServiceFrame& frame);

    // Read-back of the last accepted span/zero adjustment, in output counts.
    std::atomic<int> SpanReadback{0};
    std::atomic<int> ZeroReadback{0};

    void SetPrompter(ui::Prompter& prompter) { prompter_ = &prompter; }
    ui::Prompter& GetPrompter() const { return *prompter_; }
    ui::Clock& GetClock() const { return *clock_; }

private:
    template <std::size_t R>
    std::array<byte, R> Exchange(std::span<const byte> request, int delayMs, std::size_t* received = nullptr);
    Result ServiceExchange(const ServiceFrame& frame, ReplyRule rule, const char* calibrationText,
                           const char* noReplyText, std::array<byte, kServiceReplySize>* reply = nullptr);

    ui::Prompter* prompter_;
    ui::Clock* clock_;
    SerialPortFactory factory_;
    PortTable* ports_;
    mutable std::mutex mutex_;
    std::unique_ptr<SerialPort> port_;
    std::string devicePath_;
};

}  // namespace q318::link
