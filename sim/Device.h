#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/Protocol.h"
#include "link/SerialPort.h"

// The protocol side of a transducer, without any I/O: bytes go in as they arrive, reply
// bytes come out. q318sim, the tests and the application's built-in simulator share it.
namespace q318::sim {

using link::byte;

enum class Model { Q318, Kvt };

// Faults a test or a person can switch on to see how the host copes.
enum class Fault {
    None,
    Silent,       // the device hears nothing: no reply, no effect
    Fail,         // the device rejects the request: reply letter 'F', no effect
    Calibration,  // calibration mode: 'e' to 'R' and 'D' requests, 'i' to service commands; no effect
    BadCrc,       // the upload reply carries a wrong CRC; everything else as normal
    Short,        // only the first half of the reply's meaningful bytes is sent
    Garbage,      // the reply is replaced by noise that starts with kGarbageLead
    Slow,         // the full reply, but only after a delay past the host's read time-out
    Forgetful,    // acknowledges a configuration 'D' but keeps the one it had
};

// The first byte of a garbage reply: no reply letter, no "no answer" byte (0 or blank).
inline constexpr byte kGarbageLead = 0xA5;

std::optional<Fault> ParseFault(std::string_view name);
const char* FaultName(Fault fault);
// The names ParseFault accepts, separated by '|', for usage texts.
const char* FaultNames();

// The host's read time-out for a reply of n bytes: 100 ms per byte plus 100 ms.
inline constexpr int ReadTimeoutMs(std::size_t n)
{
    return static_cast<int>(link::ReadTotalTimeoutMs(n));
}

// When a Slow reply to the request `letter` is sent, counted from the request: the host reads
// only after its command delay and then waits its read time-out; the reply comes a clear
// 400 ms after that deadline, so that it is late on a loaded machine too (and later still on
// a test's fake clock, where the host does not sleep the delay).
inline constexpr int SlowReplyMs(byte letter, std::size_t n)
{
    return (letter == 'D' ? link::kDownloadDelayMs : link::kServiceDelayMs) + ReadTimeoutMs(n) + 400;
}

struct DeviceOptions {
    Model model = Model::Q318;
    int versionMajor = 3;
    int versionMinor = 2;
    // Length of the configuration image in the upload reply (N = size + 3); 41..99.
    std::size_t imageSize = link::kImageMinSize;
    Fault fault = Fault::None;
    // Delay of a Slow reply; 0 = SlowReplyMs, clearly past the host's deadline for that reply.
    int slowMs = 0;
};

// What the simulated analogue output is forced to by 'S'.
struct SimulatedOutput {
    bool active = false;
    int counts = 0;        // 10000 = full scale of the output type
    bool current = false;  // mode byte: 1 = mA, 0 = V
};

// Span and zero corrections of one output, in counts.
struct Correction {
    int span = 0;
    int zero = 0;
    bool operator==(const Correction&) const = default;
};

// One complete request and what the device does about it.
struct Exchange {
    std::vector<byte> request;
    std::vector<byte> reply;  // may be empty (silent)
    int delayMs = 0;          // send the reply this long after the request arrived
};

// Corrections model (per output, channel 1 = output 2, channel 2 = output 1):
//  - `stored` is what the device keeps permanently; `live` is what it applies now.
//  - 'G' with store 1 sets both stored and live to the values sent.
//  - 'G' with store 0 sets live, except that span 0 and zero 0 with store 0 is the
//    host's read-back request and changes nothing (so a live correction of exactly 0/0
//    can only be reached by storing it or by ending the adjustment).
//  - 's' (end of simulation) drops every live correction back to the stored one, ends
//    every simulated output and releases the relay.
//  - every 'g' reply carries the live span and zero of the channel addressed.
// The relay: 'L' forces it on or off until 's' releases it.
class Device {
public:
    static constexpr int kChannels = 2;

    explicit Device(DeviceOptions options = {});

    // Feeds bytes as they arrive; returns one entry per request completed by them.
    std::vector<Exchange> Feed(std::span<const byte> bytes);
    // Forgets a partly received request (the host reopened the port, or went quiet).
    void DropPartial();
    bool HasPartial() const { return !pending_.empty(); }

    void SetFault(Fault fault) { options_.fault = fault; }
    Fault GetFault() const { return options_.fault; }
    void SetSlowMs(int ms) { options_.slowMs = ms; }
    const DeviceOptions& Options() const { return options_; }

    // The configuration image the upload returns now (options().imageSize bytes).
    std::vector<byte> Image() const;
    // The last 'D' frame stored, if any since start.
    std::optional<link::DownloadFrame> StoredFrame() const { return stored_; }
    bool RelayForced() const { return relayForced_; }
    bool RelayOn() const { return relayOn_; }
    // channel 1 = output 2, channel 2 = output 1.
    SimulatedOutput Output(int channel) const;
    Correction Live(int channel) const;
    Correction Stored(int channel) const;

    std::size_t RequestsSeen() const { return requests_; }
    std::size_t BytesDropped() const { return dropped_; }

    // The configuration a device of this model holds before its first write.
    static link::ConfigRecord FactoryRecord(Model model);
    // The image a device of this model builds from a stored 'D' frame (at least 41 bytes).
    static std::vector<byte> ImageFromFrame(const link::DownloadFrame& frame, Model model, std::size_t size);

private:
    std::size_t ExpectedLength() const;  // 0: not known yet; SIZE_MAX: not a request
    Exchange Handle(std::vector<byte> request);
    std::vector<byte> Answer(const std::vector<byte>& request);
    std::vector<byte> UploadReply() const;
    std::vector<byte> ServiceReply(byte letter, int d1 = 0, int d2 = 0) const;
    static int ChannelIndex(int channel);

    DeviceOptions options_;
    std::vector<byte> pending_;
    link::DownloadFrame frame_{};  // the configuration the device answers with
    std::optional<link::DownloadFrame> stored_;
    bool relayForced_ = false;
    bool relayOn_ = false;
    std::array<SimulatedOutput, kChannels> outputs_{};
    std::array<Correction, kChannels> live_{};
    std::array<Correction, kChannels> storedCorr_{};
    std::size_t requests_ = 0;
    std::size_t dropped_ = 0;
    std::uint32_t noise_ = 0x2468ACE1u;
};

}  // namespace q318::sim
