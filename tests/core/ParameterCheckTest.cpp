// The checks on OK of the parameter settings, as one table: every rule at its bound (a value
// equal to a bound passes) and just beyond it, with the exact text, caption and icon.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "settings/Catalogue.h"
#include "settings/Texts.h"
#include "settings/Validation.h"

using namespace q318;
using namespace q318::settings;

namespace {

// Values for ParameterFields::DeviceType as the checks read them; the row UnknownDevice uses 3,
// one past kKvt, as a device the catalogue does not hold.
constexpr int kHx = 0, kQ318 = 1, kKvt = 2;

// Builds a Q318 setting that passes every check except the one a row aims at. Output 2 gets a 4 to
// 20 range, a span of 16, which sits inside both the output current limits and the output current
// span bounds of the table. Each temperature variable also gets a sensor and a reference inside
// the ranges its rows accept.
ParameterFields Q318(int measuredVariable, float lower, float upper)
{
    ParameterFields f;
    f.DeviceType = kQ318;
    f.MeasuredVariable = measuredVariable;
    f.Lower = lower;
    f.Upper = upper;
    f.Out2Min = 4.0f;
    f.Out2Max = 20.0f;
    // The reference of 23 lies inside the 0 to 70 range the Reference rows probe, so temperature
    // rows fail only on the field they change.
    if (measuredVariable == kTemperature) {  // type K, external compensation
        f.ConnectionIndex = 1;
        f.SensorIndex = 3;
        f.Reference = 23.0f;
    }
    // The average uses Fourth as its sensor count: 2 passes where AverageOneSensor's 1 fails; the
    // connection is left as the struct gives it.
    if (measuredVariable == kAverageTemperature) {
        f.SensorIndex = 3;
        f.Reference = 23.0f;
        f.Fourth = 2.0f;
    }
    return f;
}

// Base for the HX-40B and KVT rows: a Q318 resistance setting with the device swapped. Output 1 is
// set to 4 to 20 so the output-1 checks the KVT runs (Out1CurrentSpanOnKvt fails on 0 to 4) pass
// unless a row changes them.
ParameterFields Wide(int device, float lower, float upper)
{
    ParameterFields f = Q318(kResistance, lower, upper);
    f.DeviceType = device;
    f.Out1Min = 4.0f;
    f.Out1Max = 20.0f;
    return f;
}

// Takes the base by value, lets the lambda alter that copy and returns it, so each row states its
// one change inline and no two rows share fields.
template <typename Change>
ParameterFields With(ParameterFields f, Change change)
{
    change(f);
    return f;
}

// One case of the table: the first failure expected for one set of fields, or none when text is
// empty.
struct Row {
    // Becomes the test name through the generator in INSTANTIATE_TEST_SUITE_P, so it must be
    // unique and use only letters, digits and underscores.
    const char* name;
    ParameterFields fields;
    std::string_view text;  // empty: valid
    // Left empty by rows that expect no caption, as the tap rows do; for valid rows it is never
    // compared.
    std::string_view caption = {};
    // Stop unless a row names another; the tap rows expect None.
    ui::Icon icon = ui::Icon::Stop;
};

// Lets gtest print a failing parameter by its name instead of a byte dump of the struct.
std::ostream& operator<<(std::ostream& os, const Row& row)
{
    return os << row.name;
}

using namespace texts;
// A readable marker for valid rows; the test treats any empty text as expecting no failure and
// then skips caption and icon.
constexpr std::string_view kValid{};
// The text of the type K range failure, written out because it is compared character for
// character, double blank included. Row keeps only a view, so the string lives at namespace scope
// and is defined before kRows, which makes its initialization run first in this file.
const std::string kTypeKRange = "Allowed temperature range  -270 to 1372  o C";

// Each row moves one field to a bound, where it passes, or just past it, where the first failing
// check must match; lower -1 on the HX-40B, for one, is reported by the ratio check. Millivolt
// records are read in volts: 300 mV passes as the 0.3 V millivolt maximum span, 5 mV fails as
// 0.005 V under the 0.006 V minimum, and 100 read as volts fails the 40 V limit. Type B below 499
// needs a 1000 span, so 499 to 1498 fails by one degree.
const Row kRows[] = {
    // Limits in order, on every device.
    {"EqualLimits", Q318(kVoltage, 5, 5), kLimitsOrder, kLimitsOrderCaption},
    {"LowerAboveUpperOnKvt", Wide(kKvt, 900, 800), kLimitsOrder, kLimitsOrderCaption},
    {"LimitsNotComparable", Q318(kCurrent, NAN, 20), kLimitsOrder, kLimitsOrderCaption},

    // Taps: the tap-position transducer only; no icon, the application's caption.
    {"TapsFromOneAt101", With(Wide(kKvt, 0, 1000), [](auto& f) { f.HighestTap = 101; }), kValid},
    {"TapsFromOneAbove101", With(Wide(kKvt, 0, 1000), [](auto& f) { f.HighestTap = 102; }), kTapsFromOne, "",
     ui::Icon::None},
    {"TapsFromOneAt2", With(Wide(kKvt, 0, 1000), [](auto& f) { f.HighestTap = 2; }), kValid},
    {"TapsFromOneAt1", With(Wide(kKvt, 0, 1000), [](auto& f) { f.HighestTap = 1; }), kTapsFromOne, "",
     ui::Icon::None},
    {"TapsFromZeroAt100", With(Wide(kKvt, 0, 1000), [](auto& f) { f.LowestTapOne = false; f.HighestTap = 100; }),
     kValid},
    {"TapsFromZeroAt101", With(Wide(kKvt, 0, 1000), [](auto& f) { f.LowestTapOne = false; f.HighestTap = 101; }),
     kTapsFromZero, "", ui::Icon::None},
    {"TapsFromZeroAt1", With(Wide(kKvt, 0, 1000), [](auto& f) { f.LowestTapOne = false; f.HighestTap = 1; }), kValid},
    {"TapsFromZeroAt0", With(Wide(kKvt, 0, 1000), [](auto& f) { f.LowestTapOne = false; f.HighestTap = 0; }),
     kTapsFromZero, "", ui::Icon::None},
    {"TapsNotCheckedOnHx40b", With(Wide(kHx, 0, 1000), [](auto& f) { f.LowestTapOne = false; f.HighestTap = 0; }),
     kValid},
    {"TapsNotCheckedOnQ318", With(Q318(kResistance, 0, 1000), [](auto& f) { f.HighestTap = 0; }), kValid},

    // HX-40B and KVT: ratio, limits, span, lead resistance.
    {"RatioBelow", Wide(kKvt, 300, 500), kResistanceRatio, kResistanceLimitsCaption},
    {"RatioAbove", Wide(kKvt, 300, 800), kValid},
    {"RatioSkippedAtZero", Wide(kHx, 0, 500), kValid},
    {"NegativeLowerFailsTheRatio", Wide(kHx, -1, 800), kResistanceRatio, kResistanceLimitsCaption},
    {"WideUpperAtBound", Wide(kHx, 0, 25000), kValid},
    {"WideUpperAbove", Wide(kHx, 0, 25001), kWideResistanceLimits, kResistanceLimitsCaption},
    {"WideSpanAtBound", Wide(kKvt, 0, 500), kValid},
    {"WideSpanBelow", Wide(kKvt, 0, 499.9f), kWideResistanceSpan, kResistanceSpanCaption},
    {"WideLeadAtBound", With(Wide(kHx, 0, 1000), [](auto& f) { f.ConnectionIndex = 2; f.Fourth = 60; }), kValid},
    {"WideLeadAbove", With(Wide(kHx, 0, 1000), [](auto& f) { f.ConnectionIndex = 2; f.Fourth = 60.1f; }),
     kLeadRange60, kLeadRange60Caption},
    {"WideLeadNegative", With(Wide(kKvt, 0, 1000), [](auto& f) { f.ConnectionIndex = 2; f.Fourth = -0.1f; }),
     kLeadRange60, kLeadRange60Caption},
    {"WideLeadNotInUse", With(Wide(kHx, 0, 1000), [](auto& f) { f.ConnectionIndex = 0; f.Fourth = 99; }), kValid},
    {"WideUnknownConnection", With(Wide(kHx, 0, 1000), [](auto& f) { f.ConnectionIndex = 5; }), kUnknownChoice,
     kUnknownChoiceCaption},

    // Start-up values: output 1 on the KVT only, then output 2.
    {"Out1StartupAtBound", With(Wide(kKvt, 0, 1000), [](auto& f) { f.Out1Startup = 110; }), kValid},
    {"Out1StartupAbove", With(Wide(kKvt, 0, 1000), [](auto& f) { f.Out1Startup = 110.1f; }), kStartupRange,
     kStartupCaption},
    {"Out1StartupLowAtBound", With(Wide(kKvt, 0, 1000), [](auto& f) { f.Out1Startup = -10; }), kValid},
    {"Out1StartupBelow", With(Wide(kKvt, 0, 1000), [](auto& f) { f.Out1Startup = -10.1f; }), kStartupRange,
     kStartupCaption},
    {"Out1StartupNotCheckedOnHx40b", With(Wide(kHx, 0, 1000), [](auto& f) { f.Out1Startup = 500; }), kValid},
    {"Out2StartupAbove", With(Wide(kHx, 0, 1000), [](auto& f) { f.Out2Startup = 110.5f; }), kStartupRange,
     kStartupCaption},
    {"Out2StartupOnQ318AtBound", With(Q318(kCurrent, 4, 20), [](auto& f) { f.Out2Startup = -10; }), kValid},
    {"Out2StartupOnQ318Below", With(Q318(kCurrent, 4, 20), [](auto& f) { f.Out2Startup = -10.5f; }), kStartupRange,
     kStartupCaption},

    // Output 2 as current, then as voltage.
    {"OutCurrentMaxAtBound", With(Wide(kHx, 0, 1000), [](auto& f) { f.Out2Min = -18; f.Out2Max = 22; }), kValid},
    {"OutCurrentMaxAbove", With(Wide(kHx, 0, 1000), [](auto& f) { f.Out2Min = 0; f.Out2Max = 22.01f; }),
     kOutputCurrentLimits, kOutputCurrentLimitsCaption},
    {"OutCurrentMinBelow", With(Q318(kCurrent, 4, 20), [](auto& f) { f.Out2Min = -22.01f; f.Out2Max = 0; }),
     kOutputCurrentLimits, kOutputCurrentLimitsCaption},
    {"OutCurrentSpanAtMax", With(Q318(kCurrent, 4, 20), [](auto& f) { f.Out2Min = -20; f.Out2Max = 20; }), kValid},
    {"OutCurrentSpanAboveMax", With(Q318(kCurrent, 4, 20), [](auto& f) { f.Out2Min = -22; f.Out2Max = 22; }),
     kOutputCurrentMaxSpan, kOutputCurrentMaxSpanCaption},
    {"OutCurrentSpanAtMin", With(Q318(kCurrent, 4, 20), [](auto& f) { f.Out2Min = 0; f.Out2Max = 5; }), kValid},
    {"OutCurrentSpanBelowMin", With(Q318(kCurrent, 4, 20), [](auto& f) { f.Out2Min = 0; f.Out2Max = 4.99f; }),
     kOutputCurrentMinSpan, kOutputCurrentMinSpanCaption},
    {"OutVoltageAtBounds",
     With(Q318(kCurrent, 4, 20), [](auto& f) { f.Out2Current = false; f.Out2Min = -12; f.Out2Max = 15; }), kValid},
    {"OutVoltageAbove",
     With(Q318(kCurrent, 4, 20), [](auto& f) { f.Out2Current = false; f.Out2Min = 0; f.Out2Max = 15.01f; }),
     kOutputVoltageLimits, kOutputVoltageLimitsCaption},
    {"OutVoltageBelow",
     With(Wide(kKvt, 0, 1000), [](auto& f) { f.Out2Current = false; f.Out2Min = -12.01f; f.Out2Max = 0; }),
     kOutputVoltageLimits, kOutputVoltageLimitsCaption},
    {"OutVoltageSpanAtMin",
     With(Q318(kCurrent, 4, 20), [](auto& f) { f.Out2Current = false; f.Out2Min = 0; f.Out2Max = 4; }), kValid},
    {"OutVoltageSpanBelowMin",
     With(Q318(kCurrent, 4, 20), [](auto& f) { f.Out2Current = false; f.Out2Min = 0; f.Out2Max = 3.99f; }),
     kOutputVoltageMinSpan, kOutputVoltageMinSpanCaption},
    // Output 1: checked on the KVT, not on the Q318.
    {"Out1VoltageBelowOnKvt",
     With(Wide(kKvt, 0, 1000), [](auto& f) { f.Out1Current = false; f.Out1Min = -12.5f; f.Out1Max = 10; }),
     kOutputVoltageLimits, kOutputVoltageLimitsCaption},
    {"Out1CurrentSpanOnKvt", With(Wide(kKvt, 0, 1000), [](auto& f) { f.Out1Min = 0; f.Out1Max = 4; }),
     kOutputCurrentMinSpan, kOutputCurrentMinSpanCaption},
    {"Out1NotCheckedOnQ318", With(Q318(kCurrent, 4, 20), [](auto& f) { f.Out1Min = -50; }), kValid},

    // Voltage.
    {"VoltSpanAtBound", Q318(kVoltage, 0, 0.7999f), kValid},
    {"VoltSpanOfEightTenths", Q318(kVoltage, 0, 0.8f), kValid},
    {"VoltSpanBelow", Q318(kVoltage, 0, 0.7998f), kVoltageMinSpan, kVoltageMinSpanCaption},
    {"VoltUpperAtBound", Q318(kVoltage, 0, 40), kValid},
    {"VoltUpperAbove", Q318(kVoltage, 0, 40.1f), kVoltageLimits, kVoltageLimitsCaption},
    {"VoltLowerAtBound", Q318(kVoltage, -40, 0), kValid},
    {"VoltLowerBelow", Q318(kVoltage, -40.1f, 0), kVoltageLimits, kVoltageLimitsCaption},
    {"VoltSpanAtMax", Q318(kVoltage, -20, 20), kValid},
    {"VoltSpanAboveMax", Q318(kVoltage, -20, 20.1f), kVoltageMaxSpan, kVoltageMaxSpanCaption},
    {"MillivoltSpanAtMax", Q318(kVoltage, 0, 0.3f), kValid},
    {"MillivoltSpanAboveMax", Q318(kVoltage, -0.2f, 0.2f), kMillivoltMaxSpan, kMillivoltMaxSpanCaption},
    {"MillivoltSpanAtMin", Q318(kVoltage, 0, 0.006f), kValid},
    {"MillivoltSpanBelowMin", Q318(kVoltage, 0, 0.0059f), kMillivoltMinSpan, kMillivoltMinSpanCaption},
    // Limits held in millivolts are checked in volts, with the same messages.
    {"MillivoltRecordOf100", With(Q318(kVoltage, 0, 100), [](auto& f) { f.Millivolts = true; }), kValid},
    {"MillivoltRecordAtMax", With(Q318(kVoltage, 0, 300), [](auto& f) { f.Millivolts = true; }), kValid},
    {"MillivoltRecordBelowMin", With(Q318(kVoltage, 0, 5), [](auto& f) { f.Millivolts = true; }), kMillivoltMinSpan,
     kMillivoltMinSpanCaption},
    {"HundredAsVolts", Q318(kVoltage, 0, 100), kVoltageLimits, kVoltageLimitsCaption},

    // Current.
    {"CurrentFourToTwenty", Q318(kCurrent, 4, 20), kValid},
    {"CurrentNarrowSpanAtBound", Q318(kCurrent, 0, 0.19f), kValid},
    {"CurrentNarrowSpanBelow", Q318(kCurrent, 0, 0.18f), kCurrentMinSpanNarrow, kCurrentMinSpanCaption},
    {"CurrentNarrowNeedsLittleSpan", Q318(kCurrent, 0, 10), kValid},
    {"CurrentUpperAtBound", Q318(kCurrent, 0, 100), kValid},
    {"CurrentUpperAbove", Q318(kCurrent, 0, 100.1f), kCurrentLimits, kCurrentLimitsCaption},
    {"CurrentLowerAtBound", Q318(kCurrent, -50, -12.5f), kValid},
    {"CurrentLowerBelow", Q318(kCurrent, -50.1f, 0), kCurrentLimits, kCurrentLimitsCaption},
    {"CurrentWideSpanAtBound", Q318(kCurrent, 0, 12.5f), kValid},
    {"CurrentWideSpanBelow", Q318(kCurrent, 0.5f, 12.9f), kCurrentMinSpanWide, kCurrentMinSpanCaption},
    {"CurrentSpanAtMax", Q318(kCurrent, -50, 50), kValid},
    {"CurrentSpanAboveMax", Q318(kCurrent, -50, 50.5f), kCurrentMaxSpan, kCurrentMaxSpanCaption},

    // Resistance on the Q318.
    {"ResistanceUpperAtBound", Q318(kResistance, 0, 5000), kValid},
    {"ResistanceUpperAbove", Q318(kResistance, 0, 5001), kResistanceLimits, kResistanceLimitsCaption},
    {"ResistanceLowerBelow", Q318(kResistance, -1, 100), kResistanceLimits, kResistanceLimitsCaption},
    {"ResistanceWideSpanAtBound", Q318(kResistance, 700, 800), kValid},
    {"ResistanceWideSpanBelow", Q318(kResistance, 701, 800), kResistanceSpanWide, kResistanceSpanCaption},
    {"ResistanceNarrowSpanAtBound", Q318(kResistance, 0, 15), kValid},
    {"ResistanceNarrowSpanBelow", Q318(kResistance, 0, 14.9f), kResistanceSpanNarrow, kResistanceSpanCaption},
    {"ResistanceLeadAtBound", With(Q318(kResistance, 0, 100), [](auto& f) { f.ConnectionIndex = 2; f.Fourth = 60; }),
     kValid},
    {"ResistanceLeadAbove",
     With(Q318(kResistance, 0, 100), [](auto& f) { f.ConnectionIndex = 2; f.Fourth = 60.5f; }), kLeadRange60,
     kLeadRange60Caption},
    {"ResistanceLeadNotInUse",
     With(Q318(kResistance, 0, 100), [](auto& f) { f.ConnectionIndex = 3; f.Fourth = 99; }), kValid},

    // Temperature.
    {"TemperatureAtRange", Q318(kTemperature, -270, 1372), kValid},
    {"TemperatureAboveRange", Q318(kTemperature, 0, 1373), kTypeKRange, kTemperatureCaption},
    {"TemperatureBelowRange", Q318(kTemperature, -271, 0), kTypeKRange, kTemperatureCaption},
    {"ReferenceAtBounds", With(Q318(kTemperature, 0, 400), [](auto& f) { f.Reference = 70; }), kValid},
    {"ReferenceZero", With(Q318(kTemperature, 0, 400), [](auto& f) { f.Reference = 0; }), kValid},
    {"ReferenceAbove", With(Q318(kTemperature, 0, 400), [](auto& f) { f.Reference = 70.5f; }), kReferenceRange,
     kReferenceRangeCaption},
    {"ReferenceNegative", With(Q318(kTemperature, 0, 400), [](auto& f) { f.Reference = -0.5f; }), kReferenceRange,
     kReferenceRangeCaption},
    {"ReferenceNotInUse",
     With(Q318(kTemperature, 0, 400), [](auto& f) { f.ConnectionIndex = 0; f.Reference = 99; }), kValid},
    {"RtdLeadAtBound",
     With(Q318(kTemperature, 0, 250), [](auto& f) { f.ConnectionIndex = 2; f.SensorIndex = 0; f.Fourth = 30; }),
     kValid},
    {"RtdLeadAbove",
     With(Q318(kTemperature, 0, 250), [](auto& f) { f.ConnectionIndex = 2; f.SensorIndex = 0; f.Fourth = 30.5f; }),
     kLeadRange30, kLeadRange30Caption},
    {"RtdLeadNotInUse",
     With(Q318(kTemperature, 0, 250), [](auto& f) { f.ConnectionIndex = 3; f.SensorIndex = 0; f.Fourth = 99; }),
     kValid},
    {"TypeKSpanAtBound", Q318(kTemperature, 0, 130), kValid},
    {"TypeKSpanBelow", Q318(kTemperature, 0, 100), "Minimum span allowed is 130.000", kSpanCaption},
    {"Pt500SpanBelow",
     With(Q318(kTemperature, 0, 129), [](auto& f) { f.ConnectionIndex = 2; f.SensorIndex = 1; }),
     "Minimum span allowed is 130.000", kSpanCaption},
    {"NickelUpTo250", With(Q318(kTemperature, 0, 250), [](auto& f) { f.ConnectionIndex = 3; f.SensorIndex = 3; }),
     kValid},
    {"TypeBAt499NeedsThousand",
     With(Q318(kTemperature, 499, 1498), [](auto& f) { f.SensorIndex = 0; }), "Minimum span allowed is 1000.000",
     kSpanCaption},
    {"TypeBAt499Thousand", With(Q318(kTemperature, 499, 1499), [](auto& f) { f.SensorIndex = 0; }), kValid},
    {"TypeBAbove499NeedsFiveHundred",
     With(Q318(kTemperature, 499.5f, 999.5f), [](auto& f) { f.SensorIndex = 0; }), kValid},
    {"TypeBAt600", With(Q318(kTemperature, 600, 1100), [](auto& f) { f.SensorIndex = 0; }), kValid},
    {"UnknownSensor", With(Q318(kTemperature, 0, 400), [](auto& f) { f.SensorIndex = 10; }), kUnknownChoice,
     kUnknownChoiceCaption},
    {"UnknownRtd", With(Q318(kTemperature, 0, 400), [](auto& f) { f.ConnectionIndex = 2; f.SensorIndex = 6; }),
     kUnknownChoice, kUnknownChoiceCaption},
    {"UnknownConnection", With(Q318(kTemperature, 0, 400), [](auto& f) { f.ConnectionIndex = 5; }), kUnknownChoice,
     kUnknownChoiceCaption},

    // Average temperature.
    {"AverageValid", Q318(kAverageTemperature, 0, 400), kValid},
    {"AverageAboveRange", Q318(kAverageTemperature, 0, 1373), kTypeKRange, kAverageTemperatureCaption},
    {"AverageReferenceAbove", With(Q318(kAverageTemperature, 0, 400), [](auto& f) { f.Reference = 71; }),
     kReferenceRange, kAverageTemperatureCaption},
    {"AverageSensorsAtBounds", With(Q318(kAverageTemperature, 0, 400), [](auto& f) { f.Fourth = 63; }), kValid},
    {"AverageOneSensor", With(Q318(kAverageTemperature, 0, 400), [](auto& f) { f.Fourth = 1; }), kSensorCount,
     kSensorCountCaption},
    {"AverageTooManySensors", With(Q318(kAverageTemperature, 0, 400), [](auto& f) { f.Fourth = 63.5f; }),
     kSensorCount, kSensorCountCaption},
    {"AverageSpan", Q318(kAverageTemperature, 0, 129), "Minimum span allowed is 130.000", kSpanCaption},

    // Choices the catalogue does not hold.
    {"UnknownMeasuredVariable", Q318(7, 0, 10), kUnknownChoice, kUnknownChoiceCaption},
    {"UnknownDevice", With(Q318(kCurrent, 4, 20), [](auto& f) { f.DeviceType = 3; }), kUnknownChoice,
     kUnknownChoiceCaption},
};

// Empty fixture that only carries one Row per test instance.
class ParameterCheckTable : public ::testing::TestWithParam<Row> {};

// Runs the checks on a row's fields and compares the reported failure's text, caption, icon and
// buttons, or expects no failure.
TEST_P(ParameterCheckTable, FirstFailingCheckOrValid)
{
    const Row& row = GetParam();
    // The result carries a single failure, the first refused check, so further broken rules in the
    // same fields go unreported.
    const ParameterCheck check = CheckParameters(row.fields);
    if (row.text.empty()) {
        // gtest streams the message only when the expectation fails, so failure is read just for a
        // result that came back invalid, and the report then shows the unexpected text.
        EXPECT_TRUE(check.Valid()) << check.failure->text;
        return;
    }
    // ASSERT stops the test here on a valid result, before the lines below dereference failure.
    ASSERT_FALSE(check.Valid());
    EXPECT_EQ(check.failure->text, row.text);
    EXPECT_EQ(check.failure->caption, row.caption);
    EXPECT_EQ(check.failure->icon, row.icon);
    // Each failure in the table offers OK alone, whatever its icon.
    EXPECT_EQ(check.failure->buttons, ui::Buttons::Ok);
}

// Names each instance after its row; gtest refuses duplicate or non-identifier names, so a new row
// needs a fresh name.
INSTANTIATE_TEST_SUITE_P(Rules, ParameterCheckTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Type B on internal compensation is let through with a note; the note and the failure are
// separate parts of one result.
TEST(ParameterCheck, TypeBWithInternalCompensationIsANoteNotAFailure)
{
    // Lower 0 is below 499, so type B needs a span of 1000, and 0 to 1000 meets it exactly,
    // leaving the note as the only finding.
    ParameterFields f = Q318(kTemperature, 0, 1000);
    // Connection 0 and sensor 0 replace the builder's connection 1 and sensor 3, the pair this
    // test names type B with internal compensation.
    f.ConnectionIndex = 0;
    f.SensorIndex = 0;
    ParameterCheck check = CheckParameters(f);
    EXPECT_TRUE(check.Valid());
    ASSERT_TRUE(check.typeBNote);
    // Compared exactly, line breaks and blanks included.
    EXPECT_EQ(check.typeBNote->text,
              "Thermocouple Type B internal compensated \nwill be treated as external compensated \nwith reference 0 "
              "Deg C");
    EXPECT_EQ(check.typeBNote->caption, "Thermocouple Type B (internal)");
    // The note uses the Stop icon like the failures.
    EXPECT_EQ(check.typeBNote->icon, ui::Icon::Stop);

    // A later check may still fail: the note stays.
    f.Out2Startup = 200;
    check = CheckParameters(f);
    // The note survives a later failure, so a caller must look at both parts of the result.
    EXPECT_TRUE(check.typeBNote);
    ASSERT_FALSE(check.Valid());
    EXPECT_EQ(check.failure->caption, kStartupCaption);

    // External compensation and the average temperature have no note.
    f = Q318(kTemperature, 0, 1000);
    f.SensorIndex = 0;
    EXPECT_FALSE(CheckParameters(f).typeBNote);
    // Sensor 0 on the average temperature gives no note either.
    f = Q318(kAverageTemperature, 0, 1000);
    f.SensorIndex = 0;
    EXPECT_FALSE(CheckParameters(f).typeBNote);
}

// Pins message and caption strings character for character, blanks and spelling as written, since
// the table's rows compare them whole.
TEST(ParameterCheck, MessagesKeepTheirBlanks)
{
    // 46 blanks plus the five letters of Error make the 51 characters taken.
    EXPECT_EQ(kLimitsOrder.substr(0, 51), std::string(46, ' ') + "Error");
    // A blank line, then 9 blanks before the range.
    EXPECT_EQ(kStartupRange, "Allowed Range for Startup value\n\n" + std::string(9, ' ') + "-10 to 110 [%]");
    // The sensor-count message ends in a blank.
    EXPECT_EQ(kSensorCount.back(), ' ');
    // The caption is compared exactly as written.
    EXPECT_EQ(kLeadRange30Caption, "Lead resistance ragne");
}

}  // namespace
