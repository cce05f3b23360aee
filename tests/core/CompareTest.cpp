// Comparing configurations by what the device holds: after a write and a read-back through
// the simulated device every configuration compares equal; real differences show, with the
// view's units.
#include <gtest/gtest.h>

#include <functional>

#include "document/Compare.h"
#include "document/Q318conDoc.h"
#include "link/Protocol.h"
#include "support/FakeClock.h"
#include "support/MemorySerialPort.h"
#include "support/ScriptedPrompter.h"

using namespace q318;
using document::Difference;
using link::ConfigRecord;

namespace {

ConfigRecord Fresh(int deviceType = link::kQ318)
{
    // Starts from the document defaults with the chosen device type, so any difference comes only
    // from the changes a test makes.
    ConfigRecord r;
    link::ApplyDocumentDefaults(r);
    r.DeviceType = deviceType;
    return r;
}

struct Config {
    const char* name;
    int deviceType;
    // Applied to a fresh record of deviceType, which also chooses the simulated model.
    std::function<void(ConfigRecord&)> set;
};

// Lets gtest print the configuration's name instead of a byte dump when a parameterised test
// fails.
void PrintTo(const Config& c, std::ostream* os)
{
    *os << c.name;
}

// Configurations whose values the device's integers cannot all hold exactly.
const Config kConfigs[] = {
    {"FreshQ318", link::kQ318, [](ConfigRecord&) {}},
    {"VoltageMillivoltRange", link::kQ318,
     [](ConfigRecord& r) {
         r.InputLow = 0.0f;
         r.InputHigh = 0.1f;
     }},
    {"NegativeVoltage", link::kQ318,
     [](ConfigRecord& r) {
         r.InputLow = -5.0f;
         r.InputHigh = 7.777f;
     }},
    {"Current4to20", link::kQ318,
     [](ConfigRecord& r) {
         r.InputConfig = 0x41;
         r.MeasuredVariable = 1;
         r.InputLow = 4.0f;
         r.InputHigh = 20.0f;
         r.Out2Min = 4.003f;
         r.ResponseTime = 1.3f;
     }},
    {"ResistanceHighRange", link::kQ318,
     [](ConfigRecord& r) {
         r.InputConfig = 0x45;
         r.MeasuredVariable = 2;
         r.InputLow = 0.0f;
         r.InputHigh = 741.0f;
     }},
    {"Pt100ThreeWireQuantised", link::kQ318,
     [](ConfigRecord& r) {
         r.InputConfig = 0x02;
         r.MeasuredVariable = 3;
         // SensorConfig packs one value shifted left by five bits with another in the low bits,
         // here 3 and 17, which gives 113.
         r.SensorConfig = (3 << 5) | 17;
         r.InputLow = -50.123f;
         r.InputHigh = 150.456f;
         r.ReferenceTemperature = 23.456f;
         r.TripPointType = 9;
         r.TripPoint = 33.333f;
         r.Hysteresis = 0.125f;
         r.EnergizingDelay = 2.55f;
         r.DeenergizingDelay = 0.05f;
     }},
    {"ThermocoupleTwoWireLead", link::kQ318,
     [](ConfigRecord& r) {
         r.InputConfig = 0x02;
         r.MeasuredVariable = 3;
         r.SensorConfig = (2 << 5) | 4;
         r.InputHigh = 1234.5f;
         r.LeadResistance = 12.34f;
         r.AlarmConfig = 0x06;
         r.Out2OpenCircuitValue = 101.5f;
         r.Out2Flags = 0x60;  // current, inverse
     }},
    {"VoltageOutput", link::kQ318,
     [](ConfigRecord& r) {
         r.Out2Flags = 0x00;
         r.Out2Type = 15;
         r.Out2Min = 0.0f;
         r.Out2Max = 10.0f;
         r.Out2StartupValue = 12.345f;
     }},
    {"KvtTapsAndVoltageOutput1", link::kKvt,
     [](ConfigRecord& r) {
         r.InputConfig = 0x45;
         r.MeasuredVariable = 2;
         r.SensorConfig = 5 << 5;
         r.InputLow = 0.0f;
         r.InputHigh = 25000.0f;
         r.MaxTap = 152;
         r.Out2Flags = 0x20;  // output 1 in volts
         r.Out1Type = 15;
         r.Out1Min = 2.0f;
         r.Out1Max = 10.0f;
         r.Out1StartupValue = 3.5f;
         r.Out1OpenCircuitValue = 7.77f;
     }},
};

class CompareAfterWrite : public ::testing::TestWithParam<Config> {};

TEST_P(CompareAfterWrite, WrittenAndReadBackCompareEqual)
{
    // VerifyAfterWrite makes the write read back and compare, so LastDifferences must be empty.
    // OnCompareWithDevice then reads again and may show only the "holds this configuration"
    // message, and must leave the record untouched.
    const Config& c = GetParam();
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    test::MemoryLine line(clock, {.model = c.deviceType == link::kKvt ? sim::Model::Kvt : sim::Model::Q318});
    document::CQ318conDoc doc{prompter, clock, line.Factory()};
    ConfigRecord r = Fresh(c.deviceType);
    c.set(r);
    doc.Record = r;
    doc.VerifyAfterWrite = true;

    ASSERT_EQ(doc.OnWriteConfiguration(), document::Outcome::Done) << testing::PrintToString(prompter.Texts());
    EXPECT_TRUE(doc.LastDifferences.empty()) << document::FormatDifferences(doc.LastDifferences);

    prompter.Clear();
    const ConfigRecord written = doc.Record;  // the download also notes the sensor's maximum
    EXPECT_EQ(doc.OnCompareWithDevice(), document::Outcome::Done) << document::FormatDifferences(doc.LastDifferences);
    ASSERT_EQ(prompter.Texts().size(), 1u);
    EXPECT_EQ(prompter.Texts()[0], "The device holds this configuration.");
    // Comparing leaves the document as it was.
    EXPECT_EQ(doc.Record, written);

    // The same record against itself as a file compares equal too.
    EXPECT_TRUE(document::CompareFiles(r, r).empty());
}

// The generator makes each config's name the test's suffix, so the names must stay unique and
// valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Configs, CompareAfterWrite, ::testing::ValuesIn(kConfigs),
                         [](const auto& info) { return std::string(info.param.name); });

struct RealDifference {
    const char* name;
    std::function<void(ConfigRecord&)> change;  // applied to the second record only
    // Holds the member name and both values, formatted with the view's units, first record before
    // second.
    Difference expected;
};

void PrintTo(const RealDifference& c, std::ostream* os)
{
    *os << c.name;
}

// Each change moves one member from its default (5 V, 50 %, 0.5 %, 20 mA, 1 s) by at least one
// device step. 50.00 to 50.01 is one hundredth, the smallest difference that shows, and flag
// members print in hex.
const RealDifference kDifferences[] = {
    {"UpperVoltageLimit", [](ConfigRecord& r) { r.InputHigh = 5.5f; }, {"InputHigh", "5.00 V", "5.50 V"}},
    {"OneHundredthOfTripPoint", [](ConfigRecord& r) { r.TripPoint = 50.01f; },
     {"TripPoint", "50.00 %", "50.01 %"}},
    {"Hysteresis", [](ConfigRecord& r) { r.Hysteresis = 1.0f; }, {"Hysteresis", "0.50 %", "1.00 %"}},
    {"OutputDirection", [](ConfigRecord& r) { r.Out2Flags = 0x60; }, {"Out2Flags", "0x20", "0x60"}},
    {"OutputMaximum", [](ConfigRecord& r) { r.Out2Max = 16.0f; }, {"Out2Max", "20.00 mA", "16.00 mA"}},
    {"EnergizingDelay", [](ConfigRecord& r) { r.EnergizingDelay = 1.5f; },
     {"EnergizingDelay", "1.00 s", "1.50 s"}},
    {"Mains60Hz", [](ConfigRecord& r) { r.InputConfig = 0xC0; }, {"InputConfig", "0x40", "0xC0"}},
    {"AlarmHold", [](ConfigRecord& r) { r.AlarmConfig = 0x04; }, {"AlarmConfig", "0x00", "0x04"}},
};

class CompareRealDifference : public ::testing::TestWithParam<RealDifference> {};

TEST_P(CompareRealDifference, ShowsExactlyThatMember)
{
    const RealDifference& c = GetParam();
    const ConfigRecord a = Fresh();
    ConfigRecord b = a;
    c.change(b);
    const auto diffs = document::CompareFiles(a, b);
    ASSERT_EQ(diffs.size(), 1u) << document::FormatDifferences(diffs);
    EXPECT_EQ(diffs[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Members, CompareRealDifference, ::testing::ValuesIn(kDifferences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Compare, QuantisationWithinOneDeviceStepIsNoDifference)
{
    // Only device steps count. 10.0 and 10.009 also fall within one hundredth of each other, so no
    // member differs.
    ConfigRecord a = Fresh();
    ConfigRecord b = a;
    a.TripPoint = 50.001f;
    b.TripPoint = 50.004f;  // both 5000 hundredths in the device
    a.Out2StartupValue = 10.0f;
    b.Out2StartupValue = 10.009f;
    EXPECT_TRUE(document::CompareFiles(a, b).empty());
}

TEST(Compare, TheViewsUnitsFollowEachRecord)
{
    // Both limits select the millivolt range, so each side is formatted in mV (100.00 and 200.00)
    // from its own record rather than from a shared view.
    ConfigRecord a = Fresh();
    a.InputHigh = 0.1f;  // the low range: the device holds millivolts
    ConfigRecord b = Fresh();
    b.InputHigh = 0.2f;
    const auto diffs = document::CompareFiles(a, b);
    ASSERT_EQ(diffs.size(), 1u) << document::FormatDifferences(diffs);
    EXPECT_EQ(diffs[0], (Difference{"InputHigh", "100.00 mV", "200.00 mV"}));
}

TEST(Compare, ADifferentDeviceTypeShows)
{
    // The device type difference comes first and is named Q318 and KVT rather than shown as
    // numbers.
    const auto diffs = document::CompareFiles(Fresh(link::kQ318), Fresh(link::kKvt));
    ASSERT_FALSE(diffs.empty());
    EXPECT_EQ(diffs[0], (Difference{"DeviceType", "Q318", "KVT"}));
}

TEST(Compare, FormatsLinesAndJson)
{
    // FormatDifferences writes one "member: a -> b" line per difference. The JSON output carries
    // the keys member and b, and an empty list gives "[]" and a newline.
    const std::vector<Difference> diffs = {{"InputHigh", "5.00 V", "5.50 V"}, {"TripPoint", "1.00 %", "2.00 %"}};
    EXPECT_EQ(document::FormatDifferences(diffs), "InputHigh: 5.00 V -> 5.50 V\nTripPoint: 1.00 % -> 2.00 %\n");
    const std::string json = document::DifferencesJson(diffs);
    EXPECT_NE(json.find("\"member\": \"InputHigh\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"b\": \"2.00 %\""), std::string::npos) << json;
    EXPECT_EQ(document::DifferencesJson({}), "[]\n");
}

TEST(CompareWithDevice, AWriteThatDidNotStickIsReportedAndFailsTheWrite)
{
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    // The write itself reports success, and then the read-back finds the default 5.00 V instead of
    // 10. OnDifferences receives the title and list, the write fails as DeviceFailed, and the port
    // ends up closed.
    test::MemoryLine line(clock, {.fault = sim::Fault::Forgetful});
    document::CQ318conDoc doc{prompter, clock, line.Factory()};
    doc.Record.InputHigh = 10.0f;
    doc.VerifyAfterWrite = true;
    std::vector<Difference> shown;
    std::string what;
    doc.OnDifferences = [&](const std::string& w, const std::vector<Difference>& d) {
        what = w;
        shown = d;
    };

    EXPECT_EQ(doc.OnWriteConfiguration(), document::Outcome::DeviceFailed);
    ASSERT_EQ(prompter.Texts().size(), 1u);
    EXPECT_EQ(prompter.Texts()[0], "Device Configured Successfully");
    EXPECT_EQ(what, "The device does not hold what was written.");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (Difference{"InputHigh", "10.00 V", "5.00 V"}));
    EXPECT_FALSE(doc.Comm.IsOpen());
}

TEST(CompareWithDevice, WithoutVerifyTheWriteDoesNotReadBack)
{
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    test::MemoryLine line(clock, {.fault = sim::Fault::Forgetful});
    document::CQ318conDoc doc{prompter, clock, line.Factory()};
    doc.Record.InputHigh = 10.0f;
    // Without VerifyAfterWrite no read-back is requested, so the forgetful device goes unnoticed
    // and the write reports Done.
    EXPECT_EQ(doc.OnWriteConfiguration(), document::Outcome::Done);
    EXPECT_EQ(line.Device().RequestsSeen(), 2u);  // the probe and the write
}

TEST(CompareWithDevice, DifferencesWithoutAHostTableComeInOneBox)
{
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    test::MemoryLine line(clock);
    document::CQ318conDoc doc{prompter, clock, line.Factory()};
    // With no OnDifferences handler, the differences go into one box, the title as its text and
    // the formatted lines as its detail. The document's 60 comes before the device's default 50.
    doc.Record.TripPoint = 60.0f;
    EXPECT_EQ(doc.OnCompareWithDevice(), document::Outcome::DeviceFailed);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "The device holds a different configuration.");
    EXPECT_EQ(prompter.Boxes()[0].detail, "TripPoint: 60.00 % -> 50.00 %\n");
}

TEST(CompareWithDevice, NoDeviceLeavesTheDocumentAsItWas)
{
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    test::MemoryLine line(clock, {.fault = sim::Fault::Silent});
    document::CQ318conDoc doc{prompter, clock, line.Factory()};
    // A silent device gives one stop box and no differences, leaves the record as it was and ends
    // with the port closed.
    doc.Record.InputHigh = 7.0f;
    const ConfigRecord before = doc.Record;
    EXPECT_EQ(doc.OnCompareWithDevice(), document::Outcome::DeviceFailed);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].icon, ui::Icon::Stop);
    EXPECT_TRUE(doc.LastDifferences.empty());
    EXPECT_EQ(doc.Record, before);
    EXPECT_FALSE(doc.Comm.IsOpen());
}

}  // namespace
