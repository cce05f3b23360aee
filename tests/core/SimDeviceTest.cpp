#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "link/ConfigRecord.h"
#include "link/Protocol.h"
#include "link/RecordFields.h"
#include "sim/Device.h"
#include "support/Bytes.h"

using namespace q318;

using namespace link;
using testsupport::Bytes;
using testsupport::Hex;
using sim::Device;
using sim::Fault;
using sim::Model;

namespace {

// Feeds one request and expects exactly one reply.
sim::Exchange Ask(Device& d, const std::vector<byte>& request)
{
    auto done = d.Feed(request);
    EXPECT_EQ(done.size(), 1u);
    return done.empty() ? sim::Exchange{} : done.front();
}

template <typename C>
sim::Exchange Ask(Device& d, const C& request)
{
    return Ask(d, Bytes(request));
}

std::vector<byte> UploadReply(Device& d)
{
    return Ask(d, UploadRequest()).reply;
}

ConfigRecord FreshDocument()
{
    ConfigRecord r;
    ApplyDocumentDefaults(r);
    return r;
}

DownloadFrame FrameFor(const ConfigRecord& r)
{
    return BuildDownloadFrame(DownloadSnapshot(r), r.DeviceType, r.CharacteristicTable);
}

// A record whose decoded members all hold values no image decodes to, so that a member the
// image leaves out shows up.
ConfigRecord Poisoned(ConfigRecord r)
{
    r.ReadBackVariable = 77;
    r.InputLow = -777.0f;
    r.InputHigh = -777.0f;
    r.Out2Min = r.Out2Max = r.Out1Min = r.Out1Max = -777.0f;
    r.ReferenceTemperature = -777.0f;
    r.Out2StartupValue = r.Out1StartupValue = -777.0f;
    r.Out2OpenCircuitValue = r.Out1OpenCircuitValue = -777.0f;
    r.Out2Flags = r.TripPointType = r.SensorConfig = r.AlarmConfig = r.MaxTap = 0x5A;
    r.InputConfig = 0x04;  // input code 4: no measured variable, so MeasuredVariable must come from the image
    r.MeasuredVariable = 77;
    r.ResponseTime = -777.0f;
    r.TripPoint = r.Hysteresis = r.EnergizingDelay = r.DeenergizingDelay = r.LeadResistance = -777.0f;
    return r;
}

std::string Diff(const ConfigRecord& a, const ConfigRecord& b)
{
    std::ostringstream o;
    for (const link::RecordField& f : link::kRecordFields) {
        if (f.Same(a, b))
            continue;
        if (f.Table(a))
            o << f.name << " differs\n";
        else
            o << f.name << ": " << f.Number(a) << " vs " << f.Number(b) << "\n";
    }
    return o.str();
}

}  // namespace

// ---- golden requests ----

TEST(SimDevice, VersionQueryAnswersTheConfiguredVersion)
{
    Device d({.model = Model::Q318, .versionMajor = 4, .versionMinor = 17});
    const auto ex = Ask(d, Hex("52 07 08 10 2D 10 2E 91"));
    ASSERT_EQ(ex.reply.size(), kVersionReplySize);
    EXPECT_EQ(ex.reply[0], 'R');
    EXPECT_EQ(ex.reply[3], 4);
    EXPECT_EQ(ex.reply[4], 17);
    EXPECT_EQ(ex.delayMs, 0);
}

TEST(SimDevice, FreshQ318AnswersTheImageOfTheGoldenFreshDocumentFrame)
{
    Device d;
    const auto reply = UploadReply(d);
    ASSERT_EQ(reply.size(), kUploadReplySize);
    EXPECT_EQ(reply[0], 'r');
    EXPECT_EQ(reply[1], 44);
    EXPECT_EQ(reply[2], 0);
    const auto image = CheckUploadReply(std::span<const byte, kUploadReplySize>(reply));
    ASSERT_TRUE(image);
    const std::vector<byte> im(image->begin(), image->end());
    ASSERT_EQ(im.size(), 41u);
    // Values of the golden fresh-document frame, moved to their image places.
    EXPECT_EQ(Bytes(std::span(im).subspan(0, 10)), Hex("00 00 E2 04 00 00 10 27 00 00"));
    EXPECT_EQ(Bytes(std::span(im).subspan(12, 12)), Hex("00 00 88 13 32 00 0A 00 0A 00 00 00"));
    EXPECT_EQ(im[24], 0x20);  // Out2Flags
    EXPECT_EQ(im[26], 4);     // response byte
    EXPECT_EQ(im[28], 0x40);  // InputConfig
    EXPECT_EQ(Bytes(std::span(im).subspan(30, 2)), Hex("00 00"));
    EXPECT_EQ(im[40], 0xFF);
    // Nothing after the CRC.
    for (std::size_t i = 45; i < reply.size(); ++i)
        EXPECT_EQ(reply[i], 0) << i;
}

TEST(SimDevice, FreshKvtAnswersAKvtImage)
{
    Device d({.model = Model::Kvt});
    const auto reply = UploadReply(d);
    const auto image = CheckUploadReply(std::span<const byte, kUploadReplySize>(reply));
    ASSERT_TRUE(image);
    EXPECT_NE((*image)[40], 0xFF);
    EXPECT_TRUE((*image)[24] & 0x02);
    ConfigRecord r;
    DecodeConfiguration(*image, r);
    EXPECT_EQ(DeviceTypeFromFlags(r.Out2Flags), kKvt);
    EXPECT_FLOAT_EQ(r.Out1Min, 4.0f);
    EXPECT_FLOAT_EQ(r.Out1Max, 20.0f);
}

TEST(SimDevice, DownloadIsStoredAndAnsweredD)
{
    Device d;
    ConfigRecord r = FreshDocument();
    r.TripPoint = 75.0f;
    const DownloadFrame f = FrameFor(r);
    const auto ex = Ask(d, f);
    ASSERT_EQ(ex.reply.size(), kDownloadReplySize);
    EXPECT_EQ(ex.reply[0], 'D');
    ASSERT_TRUE(d.StoredFrame());
    EXPECT_EQ(*d.StoredFrame(), f);
    const auto image = d.Image();
    EXPECT_EQ(GetInt16(&image[14]), 7500);
}

TEST(SimDevice, DownloadWithBadCrcIsRefusedAndNotStored)
{
    Device d;
    const auto before = d.Image();
    DownloadFrame f = FrameFor(FreshDocument());
    f[93] ^= 0x01;
    const auto ex = Ask(d, f);
    ASSERT_EQ(ex.reply.size(), kDownloadReplySize);
    EXPECT_EQ(ex.reply[0], 'F');
    EXPECT_FALSE(d.StoredFrame());
    EXPECT_EQ(d.Image(), before);
}

TEST(SimDevice, ServiceGoldenFrames)
{
    Device d;
    auto ex = Ask(d, Hex("4C 09 01 02 01 00 00 00 00 D2"));
    EXPECT_EQ(ex.reply[0], 'l');
    EXPECT_TRUE(d.RelayForced());
    EXPECT_TRUE(d.RelayOn());
    ex = Ask(d, Hex("4C 09 01 02 00 00 00 00 00 1F"));
    EXPECT_EQ(ex.reply[0], 'l');
    EXPECT_FALSE(d.RelayOn());

    ex = Ask(d, Hex("53 09 01 02 03 04 10 27 01 54"));  // 20 mA on output 2
    EXPECT_EQ(ex.reply[0], 'S');
    EXPECT_TRUE(d.Output(1).active);
    EXPECT_EQ(d.Output(1).counts, 10000);
    EXPECT_TRUE(d.Output(1).current);
    ex = Ask(d, Hex("53 09 02 02 03 04 0A 1A 00 C9"));  // 10 V on output 1
    EXPECT_EQ(d.Output(2).counts, 6666);
    EXPECT_FALSE(d.Output(2).current);

    ex = Ask(d, Hex("73 09 01 02 03 04 05 06 07 9E"));
    ASSERT_EQ(ex.reply.size(), kServiceReplySize);
    EXPECT_EQ(ex.reply[0], 's');
    EXPECT_FALSE(d.Output(1).active);
    EXPECT_FALSE(d.Output(2).active);
    EXPECT_FALSE(d.RelayForced());
}

TEST(SimDevice, ServiceFrameWithBadCrcIsRefused)
{
    Device d;
    const auto ex = Ask(d, Hex("4C 09 01 02 01 00 00 00 00 D3"));
    EXPECT_EQ(ex.reply[0], 'F');
    EXPECT_FALSE(d.RelayForced());
}

// Live corrections, stored corrections, and the read-back that must not wipe them.
TEST(SimDevice, SpanZeroCorrections)
{
    Device d;
    auto g = [&](int span, int zero, byte store, byte channel) {
        const auto ex = Ask(d, AdjustSpanZeroFrame(span, zero, store, channel));
        EXPECT_EQ(ex.reply[0], 'g');
        return std::pair(GetInt16(&ex.reply[1]), GetInt16(&ex.reply[3]));
    };
    EXPECT_EQ(g(-500, 500, 0, 1), std::pair(-500, 500));
    // The golden read-back request of output 2 reports the live values and keeps them.
    const auto ex = Ask(d, Hex("47 09 01 01 00 00 00 00 00 EE"));
    EXPECT_EQ(Bytes(std::span(ex.reply).first(5)), Hex("67 0C FE F4 01"));
    EXPECT_EQ(d.Live(1), (sim::Correction{-500, 500}));
    // Output 1 is separate.
    EXPECT_EQ(g(0, 0, 0, 2), std::pair(0, 0));
    // Ending the adjustment without storing returns to the stored (none).
    Ask(d, EndSimulationFrame());
    EXPECT_EQ(g(0, 0, 0, 1), std::pair(0, 0));
    // Stored corrections survive the end of the adjustment.
    EXPECT_EQ(g(250, -100, 1, 1), std::pair(250, -100));
    EXPECT_EQ(g(10, 20, 0, 1), std::pair(10, 20));
    Ask(d, EndSimulationFrame());
    EXPECT_EQ(g(0, 0, 0, 1), std::pair(250, -100));
    EXPECT_EQ(d.Stored(1), (sim::Correction{250, -100}));
}

// ---- frame -> image -> record ----

struct RoundTripCase {
    const char* name;
    ConfigRecord record;
    // What the decode gives back where it differs from the record (applied to a copy).
    void (*expect)(ConfigRecord&);
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

ConfigRecord Current420()
{
    ConfigRecord r = FreshDocument();
    r.MeasuredVariable = r.MeasuredVariableCopy = 1;
    r.InputConfig = 0x40 | 0x80 | 1;  // current, high range, 60 Hz
    r.InputLow = 4.0f;
    r.InputHigh = 20.0f;
    r.Out2Min = 4.0f;
    r.Out2Max = 20.0f;
    r.ReferenceTemperature = 25.0f;
    r.Out2StartupValue = 10.0f;
    r.Out2OpenCircuitValue = 105.0f;
    r.AlarmConfig = 0x05;
    r.TripPointType = 9;
    r.TripPoint = 75.5f;
    r.Hysteresis = 1.25f;
    r.EnergizingDelay = 2.5f;
    r.DeenergizingDelay = 3.0f;
    r.ResponseTime = 0.5f;  // byte 1 for current, which decodes to 0.5
    return r;
}

ConfigRecord Pt100()
{
    ConfigRecord r = FreshDocument();
    r.MeasuredVariable = r.MeasuredVariableCopy = 3;
    r.InputConfig = 2;          // temperature, linearized
    r.SensorConfig = (3 << 5) | 17;  // Pt 100, 3-wire
    r.InputLow = -50.0f;
    r.InputHigh = 400.0f;
    r.LeadResistance = 12.5f;
    r.ResponseTime = 2.0f;
    r.SensorMaxTemp = 850;  // what the download's lookup stores
    r.Out2Flags = 0x60;     // current, inverse
    return r;
}

ConfigRecord LowVoltage()
{
    ConfigRecord r = FreshDocument();
    r.InputLow = 0.0f;
    r.InputHigh = 0.1f;
    return r;
}

ConfigRecord Resistance2Wire()
{
    ConfigRecord r = FreshDocument();
    r.MeasuredVariable = r.MeasuredVariableCopy = 2;
    r.InputConfig = 0x40 | 5;
    r.SensorConfig = 2 << 5;
    r.InputLow = 0.0f;
    r.InputHigh = 2000.0f;
    r.LeadResistance = 65.0f;
    r.ResponseTime = 1.0f;
    return r;
}

ConfigRecord Kvt()
{
    ConfigRecord r = FreshDocument();
    r.DeviceType = kKvt;
    r.MeasuredVariable = r.MeasuredVariableCopy = 2;
    r.InputConfig = 0x40 | 5;
    r.InputLow = 0.0f;
    r.InputHigh = 4000.0f;  // 800 on the wire
    r.Out2Flags = 0x80 | 0x40;  // output 2 voltage inverse, output 1 current
    r.Out2Type = 15;
    r.Out2Min = 0.0f;
    r.Out2Max = 10.0f;
    r.Out1Type = 20;
    r.Out1Min = 4.0f;
    r.Out1Max = 20.0f;
    r.Out1StartupValue = 12.5f;
    r.Out1OpenCircuitValue = 50.0f;
    r.MaxTap = 152;
    r.MinTapIsOne = 1;
    r.ResponseTime = 1.5f;
    return r;
}

// The decode differs from the record in these ways (everything else comes back as written):
//  - Out2Flags carries the device bits, ReadBackVariable the measured variable;
//  - a Q318 image has no output 1: Out1Min/Max, start-up and open-circuit values and MaxTap
//    read back as 0;
//  - the response time comes back as the smallest tenth that encodes to the same byte;
//  - a low voltage range comes back in millivolts with the range bit clear;
//  - a 2-wire lead resistance above 60 Ohm reads back as 0;
//  - HX-40B and KVT limits come back divided by 5 (the document multiplies them again).
// Members outside the image (DeviceType, DeviceChanged, MinTapIsOne, SpareWord,
// MeasuredVariableCopy, Out2Type, Out1Type, SensorMaxTemp, CharacteristicTable) are untouched.
const RoundTripCase kRoundTrips[] = {
    {"FreshDocument", FreshDocument(),
     [](ConfigRecord& e) {
         e.Out1Max = 0;
         e.MaxTap = 0;
     }},
    {"Current4to20", Current420(),
     [](ConfigRecord& e) {
         e.ReadBackVariable = 1;
         e.Out1Max = 0;
         e.MaxTap = 0;
     }},
    {"Pt100ThreeWire", Pt100(),
     [](ConfigRecord& e) {
         e.ReadBackVariable = 3;
         e.Out1Max = 0;
         e.MaxTap = 0;
         e.ResponseTime = 1.5f;
     }},
    {"LowVoltageInMillivolts", LowVoltage(),
     [](ConfigRecord& e) {
         e.Out1Max = 0;
         e.MaxTap = 0;
         e.InputHigh = 100.0f;
         e.InputConfig &= ~0x40;
     }},
    {"Resistance2WireLongLead", Resistance2Wire(),
     [](ConfigRecord& e) {
         e.ReadBackVariable = 2;
         e.Out1Max = 0;
         e.MaxTap = 0;
         e.LeadResistance = 0;
         e.ResponseTime = 0.8f;
     }},
    {"Kvt", Kvt(),
     [](ConfigRecord& e) {
         e.ReadBackVariable = 2;
         e.Out2Flags |= 0x02;
         e.InputHigh = 800.0f;
         e.ResponseTime = 1.5f;
     }},
};

class SimRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SimRoundTrip, WriteThenReadGivesTheRecord)
{
    const RoundTripCase& c = GetParam();
    Device d({.model = c.record.DeviceType == kKvt ? Model::Kvt : Model::Q318});
    ASSERT_EQ(Ask(d, FrameFor(c.record)).reply.at(0), 'D');
    const auto reply = UploadReply(d);
    const auto image = CheckUploadReply(std::span<const byte, kUploadReplySize>(reply));
    ASSERT_TRUE(image);

    ConfigRecord got = Poisoned(c.record);
    DecodeConfiguration(*image, got);
    ConfigRecord expected = c.record;
    c.expect(expected);
    EXPECT_EQ(got, expected) << Diff(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Records, SimRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimDevice, NegativeUpperHundredthsDoNotLeakIntoTheLowerLimit)
{
    ConfigRecord r = FreshDocument();
    r.InputLow = -5.0f;
    r.InputHigh = -1.001f;  // counts -250, hundredths -25; the lower limit has none
    const DownloadFrame f = FrameFor(r);
    ASSERT_EQ(f[20], 0xFF);  // the borrow in the frame's 16-bit pair
    const auto im = Device::ImageFromFrame(f, Model::Q318, 41);
    EXPECT_EQ(static_cast<std::int8_t>(im[10]), -25);
    EXPECT_EQ(im[11], 0);
}

TEST(SimDevice, ImageSizeSetsN)
{
    Device d({.imageSize = 60});
    const auto reply = UploadReply(d);
    EXPECT_EQ(reply[1], 63);
    EXPECT_TRUE(CheckUploadReply(std::span<const byte, kUploadReplySize>(reply)));
    // Larger than the 84 bytes Read Configuration hands over: refused there.
    Device big({.imageSize = 90});
    const auto bigReply = UploadReply(big);
    EXPECT_FALSE(CheckUploadReply(std::span<const byte, kUploadReplySize>(bigReply)));
    EXPECT_TRUE(CheckUploadReply(std::span<const byte, kUploadReplySize>(bigReply), kUploadReplySize));
}

// ---- framing ----

TEST(SimDevice, RequestsSplitAcrossFeedsAndBackToBack)
{
    Device d;
    const auto v = VersionRequest();
    const auto u = UploadRequest();
    EXPECT_TRUE(d.Feed(std::span(v).first(3)).empty());
    EXPECT_TRUE(d.HasPartial());
    std::vector<byte> rest(v.begin() + 3, v.end());
    rest.insert(rest.end(), u.begin(), u.end());
    const auto done = d.Feed(rest);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].reply[0], 'R');
    EXPECT_EQ(done[1].reply[0], 'r');
    EXPECT_FALSE(d.HasPartial());
}

TEST(SimDevice, ResyncsAfterGarbage)
{
    Device d;
    // Bytes that start no request, and an 'R' with an unknown length byte.
    auto bytes = Hex("00 FF 13 52 09 7A");
    const auto v = VersionRequest();
    bytes.insert(bytes.end(), v.begin(), v.end());
    const auto done = d.Feed(bytes);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(Bytes(done[0].request), Bytes(v));
    EXPECT_EQ(done[0].reply[0], 'R');
    EXPECT_EQ(d.BytesDropped(), 6u);
}

TEST(SimDevice, DropPartialForgetsAHalfRequest)
{
    Device d;
    const auto f = FrameFor(FreshDocument());
    d.Feed(std::span(f).first(40));
    d.DropPartial();
    EXPECT_FALSE(d.HasPartial());
    const auto ex = Ask(d, VersionRequest());
    EXPECT_EQ(ex.reply[0], 'R');
    EXPECT_FALSE(d.StoredFrame());
}

// ---- faults ----

struct FaultCase {
    Fault fault;
    // Expected reply to the version query, the upload, a service command.
    std::size_t versionLength, uploadLength, serviceLength;
    int versionLead, uploadLead, serviceLead;  // -1: no reply
    bool applied;                              // the request takes effect
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << sim::FaultName(c.fault);
}

const FaultCase kFaultCases[] = {
    {Fault::None, 6, 103, 6, 'R', 'r', 'l', true},
    {Fault::Silent, 0, 0, 0, -1, -1, -1, false},
    {Fault::Fail, 6, 103, 6, 'F', 'F', 'F', false},
    {Fault::Calibration, 6, 103, 6, 'e', 'e', 'i', false},
    {Fault::BadCrc, 6, 103, 6, 'R', 'r', 'l', true},
    {Fault::Short, 3, 22, 3, 'R', 'r', 'l', true},
    {Fault::Garbage, 6, 103, 6, sim::kGarbageLead, sim::kGarbageLead, sim::kGarbageLead, true},
    {Fault::Slow, 6, 103, 6, 'R', 'r', 'l', true},
    {Fault::Forgetful, 6, 103, 6, 'R', 'r', 'l', true},
};

class SimFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SimFault, RepliesAsTheFaultSays)
{
    const FaultCase& c = GetParam();
    Device d({.fault = c.fault});
    auto lead = [](const sim::Exchange& ex) { return ex.reply.empty() ? -1 : ex.reply[0]; };

    const auto v = Ask(d, VersionRequest());
    EXPECT_EQ(v.reply.size(), c.versionLength);
    EXPECT_EQ(lead(v), c.versionLead);
    const auto u = Ask(d, UploadRequest());
    EXPECT_EQ(u.reply.size(), c.uploadLength);
    EXPECT_EQ(lead(u), c.uploadLead);
    const auto s = Ask(d, SetRelayFrame(1));
    EXPECT_EQ(s.reply.size(), c.serviceLength);
    EXPECT_EQ(lead(s), c.serviceLead);
    EXPECT_EQ(d.RelayForced(), c.applied);

    if (c.uploadLength == kUploadReplySize) {
        std::array<byte, kUploadReplySize> reply{};
        std::copy(u.reply.begin(), u.reply.end(), reply.begin());
        EXPECT_EQ(CheckUploadReply(reply).has_value(), c.uploadLead == 'r' && c.fault != Fault::BadCrc);
    }
    if (c.fault == Fault::Short) {
        // The cut drops the upload's CRC; what arrived is the start of the true reply.
        Device healthy;
        const auto full = Ask(healthy, UploadRequest()).reply;
        EXPECT_TRUE(std::equal(u.reply.begin(), u.reply.end(), full.begin()));
    }
    if (c.fault == Fault::Slow) {
        // Clearly past the host's deadline: its wait before reading (150 ms, 350 ms for the
        // download), then its read time-out of the reply, then 400 ms more.
        EXPECT_EQ(v.delayMs, 150 + 100 * 6 + 100 + 400);
        EXPECT_EQ(u.delayMs, 150 + 100 * 103 + 100 + 400);
        EXPECT_EQ(s.delayMs, 150 + 100 * 6 + 100 + 400);
    } else {
        EXPECT_EQ(v.delayMs, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, SimFault, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(sim::FaultName(info.param.fault)); });

TEST(SimDevice, ForgetfulDeviceAcknowledgesAWriteButKeepsItsConfiguration)
{
    Device d({.fault = Fault::Forgetful});
    const auto before = d.Image();
    ConfigRecord r;
    ApplyDocumentDefaults(r);
    r.InputHigh = 10.0f;
    const auto frame = BuildDownloadFrame(DownloadSnapshot(r), r.DeviceType, r.CharacteristicTable);
    EXPECT_EQ(Ask(d, frame).reply[0], 'D');
    EXPECT_EQ(d.Image(), before);
    EXPECT_FALSE(d.StoredFrame().has_value());
}

TEST(SimDevice, FaultsChangeAtRunTimeAndSlowDelayIsConfigurable)
{
    Device d;
    EXPECT_EQ(Ask(d, VersionRequest()).reply[0], 'R');
    d.SetFault(Fault::Slow);
    d.SetSlowMs(1234);
    EXPECT_EQ(Ask(d, VersionRequest()).delayMs, 1234);
    d.SetFault(Fault::Fail);
    EXPECT_EQ(Ask(d, VersionRequest()).reply[0], 'F');
    d.SetFault(Fault::None);
    EXPECT_EQ(Ask(d, VersionRequest()).reply[0], 'R');
}

TEST(SimDevice, FaultNamesRoundTrip)
{
    for (const auto& c : kFaultCases) {
        const auto parsed = sim::ParseFault(sim::FaultName(c.fault));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, c.fault);
    }
    EXPECT_FALSE(sim::ParseFault("loud"));
}
