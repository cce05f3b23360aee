// Every device command of the link against every fault of the simulated device: the boxes
// shown, the result, and a record (and span/zero read-back) left as it was.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "link/Messages.h"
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

// The probe's device type lands in `probed`.
Result RunCommand(Cmd c, CComm& l, int& probed)
{
    switch (c) {
    case Cmd::Version: return l.ReadFirmwareVersion();
    case Cmd::Check: return l.CheckConnection();
    case Cmd::Download: return l.DownloadConfiguration(DownloadSnapshot(l.Record()));
    case Cmd::Upload: {
        std::array<byte, kImageBufferSize> image{};
        return l.UploadConfiguration(image.data());
    }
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

// What each command makes of a device that does not answer at all: the link waits out its
// whole read time-out (100 ms x n + 100 ms), about 10 s for the 103-byte upload reply, so
// the two upload rows below are the slow ones of this table.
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
    // A reply just past the time-out looks like none; the upload rows would only repeat
    // the silent ones at twice their cost.
    const auto slow = NoAnswerRows(Fault::Slow, false);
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

class LinkFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LinkFault, ShowsTheSpecifiedBoxesAndKeepsTheRecord)
{
    const FaultCase& c = GetParam();
    test::ScopedSimulator sim({.device = {.fault = c.fault}});
    ASSERT_TRUE(sim.Ok()) << sim.Error();

    test::Link host;
    host.link.Record() = Before();
    host.link.SpanReadback = 123;
    host.link.ZeroReadback = -45;
    ASSERT_EQ(host.Open(sim.Path()), Ok);
    int probed = -1;
    const Result result = RunCommand(c.cmd, host.link, probed);
    host.link.ClosePort();

    Boxes shown;
    for (const auto& b : host.prompter.Boxes())
        shown.push_back({b.text, b.icon});
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(result, c.result);
    if (c.cmd == Cmd::Probe) {
        EXPECT_EQ(probed, result == Ok ? kQ318 : -1);
    }

    const bool healthy = c.fault == Fault::None || c.fault == Fault::BadCrc;
    if (c.fault == Fault::None && c.cmd == Cmd::Upload) {
        // The one success that changes the record: it now holds the device's configuration.
        EXPECT_NE(host.link.Record(), Before());
    } else {
        EXPECT_EQ(host.link.Record(), Before());
    }
    if (healthy && c.cmd == Cmd::Adjust) {
        EXPECT_EQ(host.link.SpanReadback, -500);
        EXPECT_EQ(host.link.ZeroReadback, 500);
    } else {
        EXPECT_EQ(host.link.SpanReadback, 123);
        EXPECT_EQ(host.link.ZeroReadback, -45);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LinkFault, ::testing::ValuesIn(AllCases()), [](const auto& info) {
    return std::string(sim::FaultName(info.param.fault)) + "_" + CmdName(info.param.cmd);
});

}  // namespace
