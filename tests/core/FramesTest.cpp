/*
 * Pins the byte layout of the link's frames: the CRC-8 step, the download frame built from a
 * configuration record, and the short service frames. A test starts from a record with document
 * defaults and copies it with DownloadSnapshot. BuildDownloadFrame then encodes that copy together
 * with the live record's device type and characteristic table. Golden hex pins whole frames, while
 * parameterised cases read single fields through GetInt16 or single bytes. Extreme cases fix one
 * encoding for any finite float, computed in 64 bits with saturation, and check that the CRC still
 * holds. The encoder helpers and the output count rule are then checked directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "link/ConfigRecord.h"
#include "link/Protocol.h"
#include "support/Bytes.h"

using namespace q318;

using namespace link;
using testsupport::Bytes;
using testsupport::Hex;

namespace {

// A record as a new document holds it, the starting point that each test edits before building a
// frame.
ConfigRecord FreshDocument()
{
    ConfigRecord r;
    ApplyDocumentDefaults(r);
    return r;
}

// The frame encodes the snapshot copy, while the device type and characteristic table are read
// from r itself. The caller's record is only read, so a test can still inspect it afterwards.
DownloadFrame FrameFor(const ConfigRecord& r)
{
    const ConfigRecord s = DownloadSnapshot(r);
    return BuildDownloadFrame(s, r.DeviceType, r.CharacteristicTable);
}

}  // namespace

TEST(Crc8, VersionRequestIsGolden)
{
    EXPECT_EQ(Bytes(VersionRequest()), Hex("52 07 08 10 2D 10 2E 91"));
    EXPECT_EQ(Bytes(UploadRequest()), Hex("52 04 43 00 00"));
}

TEST(Crc8, StepMatchesWholeRange)
{
    // The version request minus its last byte. Folding Crc8 over these bytes from 0 must give that
    // last byte, 0x91, so the whole-frame CRC is the single step applied byte by byte.
    const auto req = Hex("52 07 08 10 2D 10 2E");
    int crc = 0;
    for (byte b : req)
        crc = Crc8(crc, b);
    EXPECT_EQ(crc, 0x91);
    EXPECT_EQ(Crc8(0, 0), 0);
}

TEST(DownloadFrame, FreshDocumentIsGolden)
{
    const auto expected = Hex(
        "44 5D 08 10 2D 10 2E 00 40 E2 04 00 00 00 00 10 27 00 00 00 00 20 00 00 00 88 13 32 00 0A 00 0A 00 04 00 00 "
        "18 FC 0C FE 30 F8 18 FC 00 00 E8 03 D0 07 B8 0B A0 0F 88 13 70 17 58 1B 40 1F 28 23 10 27 F8 2A E0 2E C8 32 "
        "B0 36 98 3A 80 3E 68 42 10 27 04 29 F8 2A 00 00 00 F4 01 00 00 0C 00 00 00 00 00 00 00 00 00");
    // An ASSERT, so a golden string of the wrong length stops the test before any bytes are
    // compared.
    ASSERT_EQ(expected.size(), kDownloadFrameSize);
    EXPECT_EQ(Bytes(FrameFor(FreshDocument())), expected);
}

struct FrameCase {
    const char* name;
    int measured;
    byte inputConfig;
    float low, high;
    // Expected frame fields
    int byte8RangeBit;
    int high16;  // bytes 9-10
    int low16;   // bytes 11-12
    // In every case below, m16 is 100 times the high limit. For example, 10 V gives 1000, and 0.1
    // V is counted as 100 mV and gives 10000, the same as the 100 mV record.
    int m16;     // bytes 89-90
};

// Lets gtest name a failing case instead of dumping its raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << c.name;
}

class DownloadInputScale : public ::testing::TestWithParam<FrameCase> {};

TEST_P(DownloadInputScale, EncodesLimits)
{
    const FrameCase& c = GetParam();
    // Only these four fields change, so the rest of the frame stays that of a fresh document.
    ConfigRecord r = FreshDocument();
    r.MeasuredVariable = c.measured;
    r.InputConfig = c.inputConfig;
    r.InputLow = c.low;
    r.InputHigh = c.high;
    const auto f = FrameFor(r);
    EXPECT_EQ((f[8] >> 6) & 1, c.byte8RangeBit);
    EXPECT_EQ(GetInt16(&f[9]), c.high16);
    EXPECT_EQ(GetInt16(&f[11]), c.low16);
    EXPECT_EQ(GetInt16(&f[89]), c.m16);
}

// 740 and 741 Ohm sit on either side of the point where byte 8's bit 6 turns from 0 to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadInputScale,
    ::testing::Values(FrameCase{"Volt0to10", 0, 0x40, 0.0f, 10.0f, 1, 2500, 0, 1000},
                      FrameCase{"Volt0to0_1", 0, 0x40, 0.0f, 0.1f, 0, 3703, 0, 10000},
                      FrameCase{"VoltMinus5", 0, 0x40, -5.0f, 5.0f, 1, 1250, -1250, 500},
                      // A record with the range bit clear already holds millivolts.
                      FrameCase{"MilliVoltRecord", 0, 0x00, 0.0f, 100.0f, 0, 3703, 0, 10000},
                      FrameCase{"Current4to20", 1, 0x41, 4.0f, 20.0f, 1, 2001, 400, 2000},
                      FrameCase{"Current0to10", 1, 0x41, 0.0f, 10.0f, 0, 9191, 0, 1000},
                      FrameCase{"Ohm0to740", 2, 0x45, 0.0f, 740.0f, 0, 10962, 0, 7400},
                      FrameCase{"Ohm0to741", 2, 0x05, 0.0f, 741.0f, 1, 1646, 0, 7410}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadFrame, CurrentOutputsScaleToTheirFullScale)
{
    ConfigRecord r = FreshDocument();
    r.MeasuredVariable = 1;
    r.InputConfig = 0x41;
    r.InputLow = 4;
    r.InputHigh = 20;
    r.Out2Type = 20;
    r.Out2Min = 4;
    r.Out2Max = 20;
    const auto f = FrameFor(r);
    // With Out2Type 20, the limits 4 and 20 become 2000 and 10000, that is 500 counts per unit.
    // This is the same rate OutputCounts uses in current mode.
    EXPECT_EQ(GetInt16(&f[13]), 2000);
    EXPECT_EQ(GetInt16(&f[15]), 10000);
}

TEST(DownloadFrame, KvtCarriesTapsAndCrcAtTheEnd)
{
    ConfigRecord r = FreshDocument();
    r.DeviceType = kKvt;
    r.InputLow = 0;
    r.InputHigh = 25000;
    r.MeasuredVariable = 2;
    r.InputConfig = 0x45;
    r.MaxTap = 152;
    r.Out1Type = 15;
    r.Out1Min = 0;
    r.Out1Max = 10;
    const auto f = FrameFor(r);
    // In a KVT frame, byte 1 holds 102, which is also the offset of the CRC byte.
    EXPECT_EQ(f[1], 102);
    EXPECT_EQ(f[21] & 0x03, 0x02);
    // Byte 93, which holds the CRC in a Q318 frame, carries MaxTap in a KVT frame.
    EXPECT_EQ(f[93], 152);
    // 10 / 15 × 10000 = 6666.67 here rounds up to 6667. OutputCounts truncates 10 V to 6666
    // instead.
    EXPECT_EQ(GetInt16(&f[96]), 6667);  // 10 V of 15 V
    EXPECT_EQ(f[102], Crc8Of(std::span(f).first(102)));
    // Limits go out as a fifth: 5000 Ohm of 4500 full scale.
    EXPECT_EQ(GetInt16(&f[9]), 11111);
    EXPECT_EQ(r.Out2Flags & 0x03, 0);  // the record itself keeps its byte
}

TEST(DownloadFrame, Q318HasCrcAt93AndZerosAfter)
{
    const auto f = FrameFor(FreshDocument());
    // The CRC covers only bytes 0 to 92, and every byte from 94 to the fixed frame size is zero.
    EXPECT_EQ(f[93], Crc8Of(std::span(f).first(93)));
    for (std::size_t i = 94; i < kDownloadFrameSize; ++i)
        EXPECT_EQ(f[i], 0) << i;
}

TEST(DownloadFrame, ResponseByteByVariable)
{
    // Each tuple holds the measured variable, the input config and the expected byte 33.
    // SensorConfig is fixed at 1 so that only the variable decides.
    for (auto [mv, ic, rb] : {std::tuple{0, 0x40, 4}, {1, 0x41, 1}, {2, 0x45, 0}, {3, 0x02, 0}}) {
        ConfigRecord r = FreshDocument();
        r.MeasuredVariable = mv;
        r.InputConfig = static_cast<byte>(ic);
        r.SensorConfig = 1;
        EXPECT_EQ(FrameFor(r)[33], rb) << mv;
    }
}

TEST(DownloadFrame, UnknownSensorOrZeroWidthRangeNeverDividesByZero)
{
    ConfigRecord r = FreshDocument();
    r.MeasuredVariable = 3;
    r.InputConfig = 0x02;
    r.SensorConfig = 31;  // no such sensor
    // Seeded with 123 so the test can see the build clear it, rather than merely leave an empty
    // value alone.
    std::optional<int> maxTemp = 123;
    // Built from the record directly, without a snapshot, so the maxTemp out-parameter can be
    // passed.
    const auto f = BuildDownloadFrame(r, r.DeviceType, r.CharacteristicTable, &maxTemp);
    EXPECT_FALSE(maxTemp.has_value());
    EXPECT_EQ(GetInt16(&f[9]), 0);

    ConfigRecord z = FreshDocument();
    // Equal limits make a zero-width range. The field at byte 40 then comes out 0 instead of
    // dividing by zero.
    z.InputLow = z.InputHigh = 5;
    const auto g = FrameFor(z);
    EXPECT_EQ(GetInt16(&g[40]), 0);
}

// Any finite value a file can hold has one defined encoding: computed in 64 bits with
// saturation, the field carrying the low 16 bits of that integer.
struct ExtremeCase {
    const char* name;
    void (*set)(ConfigRecord&);
    std::size_t at;
    int expected;  // the 16-bit field as a signed value, or the byte at `at` when oneByte
    bool oneByte = false;
};

void PrintTo(const ExtremeCase& c, std::ostream* os)
{
    *os << c.name;
}

class DownloadExtremes : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(DownloadExtremes, HaveDefinedFields)
{
    const ExtremeCase& c = GetParam();
    ConfigRecord r = FreshDocument();
    c.set(r);
    const auto f = FrameFor(r);
    // oneByte cases compare the raw byte, so 0xFF stays 255. All other cases compare the signed
    // 16-bit field.
    EXPECT_EQ(c.oneByte ? f[c.at] : GetInt16(&f[c.at]), c.expected);
    // Whatever field was pushed to an extreme, the CRC at the device's own offset must still match
    // the bytes before it.
    const int n = r.DeviceType == kKvt ? 102 : 93;
    EXPECT_EQ(f[n], Crc8Of(std::span(f).first(n)));
}

constexpr float kFltMax = std::numeric_limits<float>::max();

// 1e20 saturates to INT64_MAX, whose low 16 bits are all ones and read as -1. -1e20 saturates to
// INT64_MIN, whose low 16 bits are 0. Values past 16 bits but within 64 keep only their low bits,
// giving the negative KeepsLow16Bits fields. A zero Out2Type yields 0, and the one-byte response
// time clamps to 0xFF and 0x00.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadExtremes,
    ::testing::Values(
        ExtremeCase{"HighLimit1e20", [](ConfigRecord& r) { r.InputHigh = 1e20f; }, 9, -1},
        ExtremeCase{"HighLimit1e20Raw", [](ConfigRecord& r) { r.InputHigh = 1e20f; }, 89, -1},
        ExtremeCase{"HighLimit1e20Fraction", [](ConfigRecord& r) { r.InputHigh = 1e20f; }, 19, 0},
        ExtremeCase{"LowLimitMinus1e20", [](ConfigRecord& r) { r.InputLow = -1e20f; }, 11, 0},
        ExtremeCase{"LowLimitMinus1e20Raw", [](ConfigRecord& r) { r.InputLow = -1e20f; }, 91, 0},
        ExtremeCase{"LimitsAtFloatEndsPoints",
                    [](ConfigRecord& r) {
                        r.InputLow = -kFltMax;
                        r.InputHigh = kFltMax;
                    },
                    40, 0},
        ExtremeCase{"MilliVoltRecordAtFloatEnds",
                    [](ConfigRecord& r) {
                        r.InputConfig = 0x00;
                        r.InputLow = -3e38f;
                        r.InputHigh = 3e38f;
                    },
                    40, 0},
        ExtremeCase{"CurrentLimit1e20", [](ConfigRecord& r) {
                        r.MeasuredVariable = 1;
                        r.InputConfig = 0x41;
                        r.InputHigh = 1e20f;
                    }, 9, -1},
        ExtremeCase{"TripPoint1e6KeepsLow16Bits", [](ConfigRecord& r) { r.TripPoint = 1e6f; }, 25, -7936},
        ExtremeCase{"TripPoint1e20", [](ConfigRecord& r) { r.TripPoint = 1e20f; }, 25, -1},
        ExtremeCase{"HysteresisMinus1e20", [](ConfigRecord& r) { r.Hysteresis = -1e20f; }, 27, 0},
        ExtremeCase{"StartupValueFloatMax", [](ConfigRecord& r) { r.Out2StartupValue = kFltMax; }, 22, -1},
        ExtremeCase{"OpenCircuitMinusFloatMax", [](ConfigRecord& r) { r.Out2OpenCircuitValue = -kFltMax; }, 87, 0},
        ExtremeCase{"LeadResistance1e9", [](ConfigRecord& r) { r.LeadResistance = 1e9f; }, 34, -7168},
        ExtremeCase{"EnergizingDelay1e20", [](ConfigRecord& r) { r.EnergizingDelay = 1e20f; }, 29, -1},
        ExtremeCase{"Out2Min1000KeepsLow16Bits", [](ConfigRecord& r) { r.Out2Min = 1000; }, 13, -24288},
        ExtremeCase{"Out2Max1e20", [](ConfigRecord& r) { r.Out2Max = 1e20f; }, 15, -1},
        ExtremeCase{"Out2MaxFloatMax", [](ConfigRecord& r) { r.Out2Max = kFltMax; }, 15, -1},
        ExtremeCase{"Out2TypeZero", [](ConfigRecord& r) { r.Out2Type = 0; }, 15, 0},
        ExtremeCase{"ReferenceTemperature1e30", [](ConfigRecord& r) { r.ReferenceTemperature = 1e30f; }, 17, -1},
        ExtremeCase{"ResponseTime1e20", [](ConfigRecord& r) { r.ResponseTime = 1e20f; }, 33, 0xFF, true},
        ExtremeCase{"ResponseTimeMinus1e20", [](ConfigRecord& r) { r.ResponseTime = -1e20f; }, 33, 0x00, true},
        ExtremeCase{"KvtOut1Max1e20", [](ConfigRecord& r) {
                        r.DeviceType = kKvt;
                        r.Out1Type = 20;
                        r.Out1Max = 1e20f;
                    }, 96, -1},
        ExtremeCase{"KvtOut1StartupMinus1e20", [](ConfigRecord& r) {
                        r.DeviceType = kKvt;
                        r.Out1StartupValue = -1e20f;
                    }, 98, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Encoders, SaturateInSixtyFourBits)
{
    // Doubles beyond the int64 range, and infinity, clamp to the int64 ends. NaN gives 0, and
    // in-range values truncate toward zero, so -2.9 becomes -2.
    EXPECT_EQ(TruncWide(1e20), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(TruncWide(-1e20), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(TruncWide(std::numeric_limits<double>::infinity()), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(TruncWide(std::nan("")), 0);
    EXPECT_EQ(TruncWide(-2.9), -2);
    // The literal 2^53+1 cannot be held in a double and already rounds to 2^53 when parsed, so
    // 9007199254740992 comes back.
    EXPECT_EQ(TruncWide(9007199254740993.0), 9007199254740992);
    // Beyond the float range, ToFloat gives a signed infinity rather than FLT_MAX, while FLT_MAX
    // itself converts exactly.
    EXPECT_EQ(ToFloat(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ToFloat(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(ToFloat(static_cast<double>(kFltMax)), kFltMax);
    EXPECT_EQ(ToFloat(0.1), 0.1f);
    // A product past the int64 range saturates at INT64_MAX, and a zero second argument yields 0
    // instead of a division fault.
    EXPECT_EQ(EncodeTruncated(1e30, 40.0), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(EncodeTruncated(5.0, 0.0), 0);
    EXPECT_EQ(EncodeRounded(1e30, 20.0), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(EncodeRounded(4.0, 20.0), 2000);
    // The fraction of a value beyond any integer type is exactly nothing.
    EXPECT_EQ(EncodeFraction(99.94, 1e30), 0);
    EXPECT_EQ(EncodeFraction(99.94, -0.5), -50);
    // The expected value is INT64_MAX put through integer division, multiplication and division in
    // the order written, each step truncating.
    EXPECT_EQ(OutputCounts(1e30f, 1), std::numeric_limits<std::int64_t>::max() / 10000 * 10000 / 2000);
}

TEST(DownloadFrame, SensorLookupReportsMaxTemperature)
{
    ConfigRecord r = FreshDocument();
    r.MeasuredVariable = 3;
    r.InputConfig = 0x02;
    r.SensorConfig = 17;
    std::optional<int> maxTemp;
    BuildDownloadFrame(r, r.DeviceType, r.CharacteristicTable, &maxTemp);
    EXPECT_EQ(maxTemp, 850);
}

// A named service frame and the hex it must equal byte for byte.
struct ServiceCase {
    const char* name;
    ServiceFrame frame;
    const char* hex;
};

void PrintTo(const ServiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ServiceFrames : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(ServiceFrames, AreGolden)
{
    EXPECT_EQ(Bytes(GetParam().frame), Hex(GetParam().hex));
}

// In the SimulateOutputFrame rows, the third argument lands in byte 2 and the second in byte 8: 20
// mA gives 01 and 01, and 10 V gives 02 and 00.
INSTANTIATE_TEST_SUITE_P(
    Golden, ServiceFrames,
    ::testing::Values(ServiceCase{"EndSimulation", EndSimulationFrame(), "73 09 01 02 03 04 05 06 07 9E"},
                      ServiceCase{"RelayOff", SetRelayFrame(0), "4C 09 01 02 00 00 00 00 00 1F"},
                      ServiceCase{"RelayOn", SetRelayFrame(1), "4C 09 01 02 01 00 00 00 00 D2"},
                      ServiceCase{"Simulate20mA", SimulateOutputFrame(20.0f, 1, 1), "53 09 01 02 03 04 10 27 01 54"},
                      ServiceCase{"Simulate10V", SimulateOutputFrame(10.0f, 0, 2), "53 09 02 02 03 04 0A 1A 00 C9"},
                      ServiceCase{"ReadBackOut2", AdjustSpanZeroFrame(0, 0, 0, 1), "47 09 01 01 00 00 00 00 00 EE"},
                      ServiceCase{"ReadBackOut1", AdjustSpanZeroFrame(0, 0, 0, 2), "47 09 01 02 00 00 00 00 00 B7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceFrames, OutputCountsTruncateTowardZero)
{
    // Counts are 500 per mA and 2000/3 per V, truncated toward zero. So 10 V is 6666.67, giving
    // 6666, and -0.005 mA is -2.5, giving 0.
    EXPECT_EQ(OutputCounts(20.0f, 1), 10000);
    EXPECT_EQ(OutputCounts(10.0f, 0), 6666);
    EXPECT_EQ(OutputCounts(-35.0f, 1), -17500);
    EXPECT_EQ(OutputCounts(30.0f, 0), 20000);
    EXPECT_EQ(OutputCounts(-0.005f, 1), 0);
    // -5 V is -3333 counts, written low byte first in bytes 6 and 7 as two's complement 0xF2FB.
    const auto f = SimulateOutputFrame(-5.0f, 0, 1);
    EXPECT_EQ(f[6], 0xFB);
    EXPECT_EQ(f[7], 0xF2);
}
