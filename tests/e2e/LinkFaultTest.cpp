// Every device command of the link against every fault of the simulated device: the boxes
// shown, the result, the time the link waited, and a record (and span/zero read-back) left as
// it was. The table runs on an in-memory line on the fake clock; one case of each read
// time-out (nothing comes; part of a reply comes) also runs on a pseudo-terminal against the
// real termios backend.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "link/Messages.h"
#include "support/MemorySerialPort.h"
#include "support/ResultPrint.h"
#include "support/SimFixture.h"

using namespace q318;

using namespace link;
using enum link::Result;
using sim::Fault;
using ui::Icon;

namespace {

enum class Cmd { Version, Check, Download, Upload, Probe, Simulate, End, Relay, Adjust };

const char* CmdName(Cmd c)
{
    switch (c) {
    case Cmd::Version: return "ReadFirmwareVersion";
    case Cmd::Check: return "CheckConnection";
    case Cmd::Download: return "DownloadConfiguration";
    case Cmd::Upload: return "UploadConfiguration";
    case Cmd::Probe: return "ProbeDeviceType";
    case Cmd::Simulate: return "SimulateOutput";
    case Cmd::End: return "EndSimulation";
    case Cmd::Relay: return "SetRelay";
    case Cmd::Adjust: return "AdjustSpanZero";
    }
    return "?";
}

ConfigRecord Before();

// The probe's device type lands in `probed`, the upload's image in `image`.
Result RunCommand(Cmd c, CComm& l, int& probed, std::vector<byte>& image)
{
    switch (c) {
    case Cmd::Version: return l.ReadFirmwareVersion();
    case Cmd::Check: return l.CheckConnection();
    case Cmd::Download: return l.DownloadConfiguration(DownloadFrameFor(Before()));
    case Cmd::Upload: return l.UploadConfiguration(image);
    case Cmd::Probe: return l.ProbeDeviceType(probed);
    case Cmd::Simulate: return l.SimulateOutput(20.0f, 1, 1);
    case Cmd::End: return l.EndSimulation();
    case Cmd::Relay: return l.SetRelay(1);
    case Cmd::Adjust: return l.AdjustSpanZero(-500, 500, 0, 1);
    }
    return Result::UnexpectedReply;
}

struct Box {
    std::string text;
    Icon icon;
    bool operator==(const Box&) const = default;
};

void PrintTo(const Box& b, std::ostream* os)
{
    *os << "{\"" << b.text << "\", icon " << static_cast<int>(b.icon) << "}";
}

using Boxes = std::vector<Box>;

const Box kCommErr{msg::kCommError, Icon::None};
const Box kNoReplyService{msg::kTransducerNoReply, Icon::Stop};
const Box kNoReplyUpload{msg::kUploadNoReply, Icon::Stop};
const Box kNoReplyDownload{msg::kDownloadNoReply, Icon::Stop};
const Box kNoReplyVersion{msg::kVersionNoReply, Icon::Stop};
const Boxes kNoReplyEnd{{msg::kEndSimulationNoReply, Icon::Stop}, {msg::kStillSimulating, Icon::None}};
const Box kServiceCal{msg::kServiceCalibration, Icon::None};

struct FaultCase {
    Fault fault;
    Cmd cmd;
    Boxes boxes;
    Result result;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << sim::FaultName(c.fault) << " on " << CmdName(c.cmd);
}

// The command's delay before its read, and the length of the reply it reads.
struct Timing {
    int delayMs;
    std::size_t replySize;
};

Timing TimingOf(Cmd c)
{
    switch (c) {
    case Cmd::Version:
    case Cmd::Check: return {kVersionDelayMs, kVersionReplySize};
    case Cmd::Download: return {kDownloadDelayMs, kDownloadReplySize};
    case Cmd::Upload:
    case Cmd::Probe: return {kUploadDelayMs, kUploadReplySize};
    default: return {kServiceDelayMs, kServiceReplySize};
    }
}

// What each command makes of a device that does not answer at all (or answers only after the
// link has given up): the link waits out its whole read time-out, 100 ms x n + 100 ms.
std::vector<FaultCase> NoAnswerRows(Fault f, bool withUpload)
{
    std::vector<FaultCase> rows = {
        {f, Cmd::Version, {kNoReplyVersion}, NoReply},
        {f, Cmd::Check, {{msg::kTransducerNoReply, Icon::Stop}}, NoReply},
        {f, Cmd::Download, {kNoReplyDownload}, NoReply},
        {f, Cmd::Simulate, {kNoReplyService}, NoReply},
        {f, Cmd::End, kNoReplyEnd, NoReply},
        {f, Cmd::Relay, {kNoReplyService}, NoReply},
        {f, Cmd::Adjust, {kNoReplyService}, NoReply},
    };
    if (withUpload) {
        rows.push_back({f, Cmd::Upload, {kNoReplyUpload}, NoReply});
        rows.push_back({f, Cmd::Probe, {kNoReplyUpload}, NoReply});
    }
    return rows;
}

std::vector<FaultCase> AllCases()
{
    std::vector<FaultCase> t = {
        // A healthy device, for contrast.
        {Fault::None, Cmd::Version, {{"EPROM(S/W) Version 3.2", Icon::None}}, Ok},
        {Fault::None, Cmd::Check, {}, Ok},
        {Fault::None, Cmd::Download, {{msg::kConfigured, Icon::None}}, Ok},
        {Fault::None, Cmd::Upload, {}, Ok},
        {Fault::None, Cmd::Probe, {}, Ok},
        {Fault::None, Cmd::Simulate, {}, Ok},
        {Fault::None, Cmd::End, {}, Ok},
        {Fault::None, Cmd::Relay, {}, Ok},
        {Fault::None, Cmd::Adjust, {}, Ok},

        // 'F': the device rejects the request. The version query and the connection check
        // show nothing for it.
        {Fault::Fail, Cmd::Version, {}, Refused},
        {Fault::Fail, Cmd::Check, {}, Refused},
        {Fault::Fail, Cmd::Download, {{msg::kDownloadCommError, Icon::None}}, Refused},
        {Fault::Fail, Cmd::Upload, {kCommErr}, Refused},
        {Fault::Fail, Cmd::Probe, {kCommErr}, Refused},
        {Fault::Fail, Cmd::Simulate, {kCommErr}, Refused},
        {Fault::Fail, Cmd::End, {kCommErr}, Refused},
        {Fault::Fail, Cmd::Relay, {kCommErr}, Refused},
        {Fault::Fail, Cmd::Adjust, {kCommErr}, Refused},

        // Calibration mode: 'e' to 'R' and 'D', 'i' to the service commands. The download
        // knows no 'e' and takes it for a missing device.
        {Fault::Calibration, Cmd::Version, {}, CalibrationMode},
        {Fault::Calibration, Cmd::Check, {}, CalibrationMode},
        {Fault::Calibration, Cmd::Download, {kNoReplyDownload}, UnexpectedReply},
        {Fault::Calibration, Cmd::Upload, {{msg::kUploadCalibration, Icon::None}}, CalibrationMode},
        {Fault::Calibration, Cmd::Probe, {{msg::kProbeCalibration, Icon::None}}, CalibrationMode},
        {Fault::Calibration, Cmd::Simulate, {kServiceCal}, CalibrationMode},
        {Fault::Calibration, Cmd::End, {kServiceCal}, CalibrationMode},
        {Fault::Calibration, Cmd::Relay, {kServiceCal}, CalibrationMode},
        {Fault::Calibration, Cmd::Adjust, {{msg::kAdjustCalibration, Icon::None}}, CalibrationMode},

        // A wrong upload CRC; the other replies carry none that the link checks.
        {Fault::BadCrc, Cmd::Version, {{"EPROM(S/W) Version 3.2", Icon::None}}, Ok},
        {Fault::BadCrc, Cmd::Check, {}, Ok},
        {Fault::BadCrc, Cmd::Download, {{msg::kConfigured, Icon::None}}, Ok},
        {Fault::BadCrc, Cmd::Upload, {kCommErr}, CorruptReply},
        {Fault::BadCrc, Cmd::Probe, {kCommErr}, CorruptReply},
        {Fault::BadCrc, Cmd::Simulate, {}, Ok},
        {Fault::BadCrc, Cmd::End, {}, Ok},
        {Fault::BadCrc, Cmd::Relay, {}, Ok},
        {Fault::BadCrc, Cmd::Adjust, {}, Ok},

        // Half a reply. Commands judged by the first byte alone still succeed (the device did
        // act); the upload misses its CRC; the version and the span/zero read-back miss their
        // values and count as no answer.
        {Fault::Short, Cmd::Version, {kNoReplyVersion}, CorruptReply},
        {Fault::Short, Cmd::Check, {}, Ok},
        {Fault::Short, Cmd::Download, {{msg::kConfigured, Icon::None}}, Ok},
        {Fault::Short, Cmd::Upload, {kCommErr}, CorruptReply},
        {Fault::Short, Cmd::Probe, {kCommErr}, CorruptReply},
        {Fault::Short, Cmd::Simulate, {}, Ok},
        {Fault::Short, Cmd::End, {}, Ok},
        {Fault::Short, Cmd::Relay, {}, Ok},
        {Fault::Short, Cmd::Adjust, {kNoReplyService}, CorruptReply},

        // Noise: no reply letter, so the no-answer texts (the version query and the
        // connection check show nothing: something is connected).
        {Fault::Garbage, Cmd::Version, {}, UnexpectedReply},
        {Fault::Garbage, Cmd::Check, {}, UnexpectedReply},
        {Fault::Garbage, Cmd::Download, {kNoReplyDownload}, UnexpectedReply},
        {Fault::Garbage, Cmd::Upload, {kNoReplyUpload}, UnexpectedReply},
        {Fault::Garbage, Cmd::Probe, {kNoReplyUpload}, UnexpectedReply},
        {Fault::Garbage, Cmd::Simulate, {kNoReplyService}, UnexpectedReply},
        {Fault::Garbage, Cmd::End, kNoReplyEnd, UnexpectedReply},
        {Fault::Garbage, Cmd::Relay, {kNoReplyService}, UnexpectedReply},
        {Fault::Garbage, Cmd::Adjust, {kNoReplyService}, UnexpectedReply},
    };
    const auto silent = NoAnswerRows(Fault::Silent, true);
    // A reply just past the time-out looks like none.
    const auto slow = NoAnswerRows(Fault::Slow, true);
    t.insert(t.end(), silent.begin(), silent.end());
    t.insert(t.end(), slow.begin(), slow.end());
    return t;
}

// A record unlike the device's own, so that any decode into it would show.
ConfigRecord Before()
{
    ConfigRecord r;
    ApplyDocumentDefaults(r);
    r.InputLow = -2.5f;
    r.InputHigh = 7.5f;
    r.TripPointType = 5;
    r.TripPoint = 33.0f;
    r.Out2Min = 4.0f;
    r.ReferenceTemperature = 21.0f;
    r.LeadResistance = 3.0f;
    r.AlarmConfig = 2;
    return r;
}

// The fake time a command takes on the in-memory line: the settle time and the command's
// delay, then the read, which ends at once on a whole reply, 100 ms after the last byte of a
// partial one, and after 100 ms x n + 100 ms when nothing (in time) comes.
std::int64_t ExpectedFakeMs(const FaultCase& c)
{
    const Timing t = TimingOf(c.cmd);
    const std::int64_t before = kSettleMs + t.delayMs;
    switch (c.fault) {
    case Fault::Silent:
    case Fault::Slow: return before + ReadTotalTimeoutMs(t.replySize);
    case Fault::Short: return before + kReadIntervalMs;
    default: return before;
    }
}

template <typename Host>
void ExpectAsSpecified(const FaultCase& c, Host& host, Result result, int probed, const std::vector<byte>& image)
{
    Boxes shown;
    for (const auto& b : host.prompter.Boxes())
        shown.push_back({b.text, b.icon});
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(result, c.result);
    if (c.cmd == Cmd::Probe) {
        EXPECT_EQ(probed, result == Ok ? kQ318 : -1);
    }
    if (c.cmd == Cmd::Check) {
        // Whatever the device said, it is there; only silence (or an answer too late) is not.
        EXPECT_EQ(DeviceAnswered(result), c.fault != Fault::Silent && c.fault != Fault::Slow);
    }

    const bool healthy = c.fault == Fault::None || c.fault == Fault::BadCrc;
    if (c.fault == Fault::None && c.cmd == Cmd::Upload) {
        // The one success that reads a configuration: the image of the device's own.
        ConfigRecord read = Before();
        DecodeConfiguration(image, read);
        EXPECT_NE(read, Before());
    } else {
        EXPECT_TRUE(image.empty());
    }
    if (healthy && c.cmd == Cmd::Adjust) {
        EXPECT_EQ(host.link.SpanReadback, -500);
        EXPECT_EQ(host.link.ZeroReadback, 500);
    } else {
        EXPECT_EQ(host.link.SpanReadback, 123);
        EXPECT_EQ(host.link.ZeroReadback, -45);
    }
}

template <typename Host>
void PrepareHost(Host& host)
{
    host.link.SpanReadback = 123;
    host.link.ZeroReadback = -45;
}

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info)
{
    return std::string(sim::FaultName(info.param.fault)) + "_" + CmdName(info.param.cmd);
}

class LinkFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LinkFault, ShowsTheSpecifiedBoxesAndKeepsTheRecord)
{
    const FaultCase& c = GetParam();
    test::MemoryLink host({.fault = c.fault});
    PrepareHost(host);
    ASSERT_EQ(host.Open(), Ok);
    int probed = -1;
    std::vector<byte> image;
    const Result result = RunCommand(c.cmd, host.link, probed, image);
    host.link.ClosePort();

    ExpectAsSpecified(c, host, result, probed, image);
    EXPECT_EQ(host.clock.TotalMs(), ExpectedFakeMs(c));
}

INSTANTIATE_TEST_SUITE_P(Table, LinkFault, ::testing::ValuesIn(AllCases()), CaseName);

// The same rows through the termios backend and a simulator on a pseudo-terminal, where the
// read time-outs are real time.
class LinkFaultOnPty : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LinkFaultOnPty, ShowsTheSpecifiedBoxesAndKeepsTheRecord)
{
    const FaultCase& c = GetParam();
    test::ScopedSimulator sim({.device = {.fault = c.fault}});
    ASSERT_TRUE(sim.Ok()) << sim.Error();

    test::Link host;
    PrepareHost(host);
    ASSERT_EQ(host.Open(sim.Path()), Ok);
    int probed = -1;
    std::vector<byte> image;
    const auto start = std::chrono::steady_clock::now();
    const Result result = RunCommand(c.cmd, host.link, probed, image);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    host.link.ClosePort();

    ExpectAsSpecified(c, host, result, probed, image);
    // The read gave up no earlier than the rule allows (a loaded machine may make it later).
    EXPECT_GE(waited, ExpectedFakeMs(c) - kSettleMs - TimingOf(c.cmd).delayMs);
}

// One row per kind of read time-out: nothing comes at all; half a reply comes, then nothing.
std::vector<FaultCase> PtyCases()
{
    std::vector<FaultCase> rows;
    for (const FaultCase& c : AllCases())
        if ((c.fault == Fault::Silent && c.cmd == Cmd::Check) || (c.fault == Fault::Short && c.cmd == Cmd::Version))
            rows.push_back(c);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, LinkFaultOnPty, ::testing::ValuesIn(PtyCases()), CaseName);

}  // namespace
