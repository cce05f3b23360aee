/*
 * Checks the parameter fields before OK is accepted. CheckParameters first requires Lower < Upper,
 * then dispatches by device type: link::kHx40b and link::kKvt go to WideResistance, and
 * link::kQ318 goes to Universal, which branches on the measured variable. Every check tests in a
 * fixed order and returns the first failing message box, or nullopt when all tests pass. The
 * catalogue lookups decide which optional fields are tested, and an empty lookup becomes the
 * Unknown message. Temperature can also leave a note in ParameterCheck without failing.
 */
#include "settings/Validation.h"

#include <charconv>
#include <string>

#include "link/ConfigRecord.h"
#include "settings/Catalogue.h"
#include "settings/Texts.h"
#include "ui/Format.h"

namespace q318::settings {

namespace {

using namespace texts;

// Bounds are 32-bit floats like the fields, so a value typed equal to a bound passes.
constexpr float kVoltRangeAbove = 0.3f;
constexpr float kVoltLimit = 40.0f;
// This bound sits just under the 0.8 V the message names, so a span that subtraction leaves a
// rounding step below 0.8 still passes.
constexpr float kVoltMinSpan = 0.7999f;
constexpr float kVoltMaxSpan = 40.0f;
constexpr float kMillivoltMinSpanBound = 0.006f;
constexpr float kMillivoltMaxSpanBound = 0.3f;
constexpr float kCurrentWideAbove = 12.0f;
constexpr float kCurrentHigh = 100.0f;
constexpr float kCurrentLow = -50.0f;
constexpr float kCurrentWideMinSpan = 12.5f;
constexpr float kCurrentMaxSpanBound = 100.0f;
constexpr float kCurrentNarrowMinSpan = 0.19f;
constexpr float kResistanceWideAbove = 740.0f;
constexpr float kResistanceHigh = 5000.0f;
constexpr float kResistanceWideMinSpan = 100.0f;
constexpr float kResistanceNarrowMinSpan = 15.0f;
constexpr float kLeadMax = 60.0f;
constexpr float kLeadPerWireMax = 30.0f;
constexpr float kReferenceMax = 70.0f;
constexpr float kSensorsMin = 2.0f;
constexpr float kSensorsMax = 63.0f;
// The ratio bound for the wide-resistance devices; the failure example is given at
// kResistanceRatio in the texts.
constexpr float kWideRatio = 1.66667f;
constexpr float kWideHigh = 25000.0f;
constexpr float kWideMinSpan = 500.0f;
constexpr float kStartupLow = -10.0f;
constexpr float kStartupHigh = 110.0f;
constexpr float kOutCurrentLimit = 22.0f;
constexpr float kOutCurrentMaxSpan = 40.0f;
constexpr float kOutCurrentMinSpan = 5.0f;
constexpr float kOutVoltageLow = -12.0f;
constexpr float kOutVoltageHigh = 15.0f;
constexpr float kOutVoltageMinSpan = 4.0f;

// Every box built here has the stop icon and a single OK button. The last field is left
// default-initialised.
ui::MessageBox Stop(std::string_view text, std::string_view caption)
{
    return ui::MessageBox{std::string(text), ui::Icon::Stop, ui::Buttons::Ok, std::string(caption), {}};
}

using Failure = std::optional<ui::MessageBox>;

Failure Unknown()
{
    return Stop(kUnknownChoice, kUnknownChoiceCaption);
}

// Both bounds are inclusive, so exactly -10 and exactly 110 pass.
Failure Startup(float value)
{
    if (value < kStartupLow || value > kStartupHigh)
        return Stop(kStartupRange, kStartupCaption);
    return std::nullopt;
}

// One analogue output's signal range and span.
Failure Output(float min, float max, bool current)
{
    // Current outputs are tested for range, maximum span and minimum span; voltage outputs only
    // for range and minimum span. For example, a current output of 4 to 20 has a span of 16 and
    // passes. A voltage output of 0 to 3 is inside the range but fails the 4 V minimum span.
    const float span = max - min;
    if (current) {
        if (min < -kOutCurrentLimit || max > kOutCurrentLimit)
            return Stop(kOutputCurrentLimits, kOutputCurrentLimitsCaption);
        if (span > kOutCurrentMaxSpan)
            return Stop(kOutputCurrentMaxSpan, kOutputCurrentMaxSpanCaption);
        if (span < kOutCurrentMinSpan)
            return Stop(kOutputCurrentMinSpan, kOutputCurrentMinSpanCaption);
        return std::nullopt;
    }
    if (min < kOutVoltageLow || max > kOutVoltageHigh)
        return Stop(kOutputVoltageLimits, kOutputVoltageLimitsCaption);
    if (span < kOutVoltageMinSpan)
        return Stop(kOutputVoltageMinSpan, kOutputVoltageMinSpanCaption);
    return std::nullopt;
}

// Returns one of three states: nullopt when the catalogue has no fields for this pair, which
// callers turn into Unknown; otherwise whether the fourth (lead) field is editable.
std::optional<bool> FourthInUse(int measuredVariable, int connectionIndex)
{
    const auto fields = RangeFieldsFor(measuredVariable, connectionIndex);
    if (!fields)
        return std::nullopt;
    return fields->lead.editable;
}

// Same three states as FourthInUse, but for the reference field.
std::optional<bool> ReferenceInUse(int measuredVariable, int connectionIndex)
{
    const auto fields = RangeFieldsFor(measuredVariable, connectionIndex);
    if (!fields)
        return std::nullopt;
    return fields->reference.editable;
}

// link::kKvt adds a tap test first, and also tests output 1 with its start-up value. Output 2 and
// its start-up value are tested for both devices.
Failure WideResistance(const ParameterFields& f)
{
    const bool kvt = f.DeviceType == link::kKvt;
    if (kvt) {
        if (f.LowestTapOne && (f.HighestTap < 2 || f.HighestTap > 101))
            return ui::MessageBox{std::string(kTapsFromOne), ui::Icon::None, ui::Buttons::Ok, {}, {}};
        if (!f.LowestTapOne && (f.HighestTap < 1 || f.HighestTap > 100))
            return ui::MessageBox{std::string(kTapsFromZero), ui::Icon::None, ui::Buttons::Ok, {}, {}};
    }
    // The ratio test is skipped when Lower is 0, which also keeps the division from dividing by
    // zero.
    if (f.Lower != 0.0f && f.Upper / f.Lower < kWideRatio)
        return Stop(kResistanceRatio, kResistanceLimitsCaption);
    if (f.Upper > kWideHigh || f.Lower < 0.0f)
        return Stop(kWideResistanceLimits, kResistanceLimitsCaption);
    if (f.Upper - f.Lower < kWideMinSpan)
        return Stop(kWideResistanceSpan, kResistanceSpanCaption);
    const auto lead = FourthInUse(kResistance, f.ConnectionIndex);
    if (!lead)
        return Unknown();
    if (*lead && (f.Fourth < 0.0f || f.Fourth > kLeadMax))
        return Stop(kLeadRange60, kLeadRange60Caption);
    if (kvt)
        if (auto failed = Startup(f.Out1Startup))
            return failed;
    if (auto failed = Startup(f.Out2Startup))
        return failed;
    if (auto failed = Output(f.Out2Min, f.Out2Max, f.Out2Current))
        return failed;
    if (kvt)
        if (auto failed = Output(f.Out1Min, f.Out1Max, f.Out1Current))
            return failed;
    return std::nullopt;
}

// Picks volt or millivolt rules by whether either limit lies beyond ±0.3. In the millivolt branch,
// both limits are already within ±0.3, so only the span is tested. For example, 0 to 1 uses the
// volt rules with span 1, which passes.
Failure Voltage(float lower, float upper)
{
    const float span = upper - lower;
    if (upper > kVoltRangeAbove || lower < -kVoltRangeAbove) {
        if (upper > kVoltLimit || lower < -kVoltLimit)
            return Stop(kVoltageLimits, kVoltageLimitsCaption);
        if (span < kVoltMinSpan)
            return Stop(kVoltageMinSpan, kVoltageMinSpanCaption);
        if (span > kVoltMaxSpan)
            return Stop(kVoltageMaxSpan, kVoltageMaxSpanCaption);
        return std::nullopt;
    }
    if (span < kMillivoltMinSpanBound)
        return Stop(kMillivoltMinSpan, kMillivoltMinSpanCaption);
    if (span > kMillivoltMaxSpanBound)
        return Stop(kMillivoltMaxSpan, kMillivoltMaxSpanCaption);
    return std::nullopt;
}

// For example, 4 to 20 mA stays in the narrow band, and its span of 16 passes the 0.19 minimum. 0
// to 30 takes the wide rules with span 30 and passes.
Failure Current(float lower, float upper)
{
    const float span = upper - lower;
    if (upper > kCurrentWideAbove || lower < -kCurrentWideAbove) {
        if (upper > kCurrentHigh || lower < kCurrentLow)
            return Stop(kCurrentLimits, kCurrentLimitsCaption);
        if (span < kCurrentWideMinSpan)
            return Stop(kCurrentMinSpanWide, kCurrentMinSpanCaption);
        if (span > kCurrentMaxSpanBound)
            return Stop(kCurrentMaxSpan, kCurrentMaxSpanCaption);
        return std::nullopt;
    }
    if (span < kCurrentNarrowMinSpan)
        return Stop(kCurrentMinSpanNarrow, kCurrentMinSpanCaption);
    return std::nullopt;
}

// The range is tested before the span, so an upper limit of 6000 reports the limits and not the
// span.
Failure Resistance(const ParameterFields& f)
{
    if (f.Upper > kResistanceHigh || f.Lower < 0.0f)
        return Stop(kResistanceLimits, kResistanceLimitsCaption);
    const float span = f.Upper - f.Lower;
    if (f.Upper > kResistanceWideAbove) {
        if (span < kResistanceWideMinSpan)
            return Stop(kResistanceSpanWide, kResistanceSpanCaption);
    } else if (span < kResistanceNarrowMinSpan) {
        return Stop(kResistanceSpanNarrow, kResistanceSpanCaption);
    }
    const auto lead = FourthInUse(kResistance, f.ConnectionIndex);
    if (!lead)
        return Unknown();
    if (*lead && (f.Fourth < 0.0f || f.Fourth > kLeadMax))
        return Stop(kLeadRange60, kLeadRange60Caption);
    return std::nullopt;
}

// All four catalogue lookups, plus the sensor index bound, must succeed before any value is
// tested. Otherwise the result is Unknown. The fourth field is the sensor count for an average
// temperature and the per-lead resistance otherwise.
Failure Temperature(const ParameterFields& f, bool average, ParameterCheck& check)
{
    const auto range = AllowedRange(f.ConnectionIndex, f.SensorIndex);
    const auto minSpan = MinimumSpan(f.ConnectionIndex, f.SensorIndex, f.Lower);
    const int variable = average ? kAverageTemperature : kTemperature;
    const auto reference = ReferenceInUse(variable, f.ConnectionIndex);
    const auto fourth = FourthInUse(variable, f.ConnectionIndex);
    if (!range || !minSpan || !reference || !fourth ||
        f.SensorIndex >= static_cast<int>(SensorList(variable, f.ConnectionIndex).size()))
        return Unknown();

    if (f.Upper > range->max || f.Lower < range->min)
        return Stop(ui::Format(kTemperatureRangeFrom, range->min) + ui::Format(kTemperatureRangeTo, range->max),
                    average ? kAverageTemperatureCaption : kTemperatureCaption);
    if (*reference && (f.Reference < 0.0f || f.Reference > kReferenceMax))
        return Stop(kReferenceRange, average ? kAverageTemperatureCaption : kReferenceRangeCaption);
    if (average) {
        if (f.Fourth < kSensorsMin || f.Fourth > kSensorsMax)
            return Stop(kSensorCount, kSensorCountCaption);
    } else if (*fourth && (f.Fourth < 0.0f || f.Fourth > kLeadPerWireMax)) {
        return Stop(kLeadRange30, kLeadRange30Caption);
    }
    if (f.Upper - f.Lower < *minSpan)
        return Stop(ui::Format(kMinimumSpan, *minSpan), kSpanCaption);
    if (!average && f.SensorIndex == 0 && f.ConnectionIndex == 0)
        check.typeBNote = Stop(kTypeBNote, kTypeBNoteCaption);
    return std::nullopt;
}

// Output 2 and its start-up value are tested only after the input passes, so a single OK shows at
// most one message.
Failure Universal(const ParameterFields& f, ParameterCheck& check)
{
    Failure failed;
    switch (f.MeasuredVariable) {
    case kVoltage:
        failed = f.Millivolts ? Voltage(f.Lower / 1000.0f, f.Upper / 1000.0f) : Voltage(f.Lower, f.Upper);
        break;
    case kCurrent: failed = Current(f.Lower, f.Upper); break;
    case kResistance: failed = Resistance(f); break;
    case kTemperature: failed = Temperature(f, false, check); break;
    case kAverageTemperature: failed = Temperature(f, true, check); break;
    default: return Unknown();
    }
    if (failed)
        return failed;
    if (auto output = Output(f.Out2Min, f.Out2Max, f.Out2Current))
        return output;
    return Startup(f.Out2Startup);
}

}  // namespace

// Written as !(Lower < Upper), so equal limits and a NaN in either field both fail here before any
// dispatch.
ParameterCheck CheckParameters(const ParameterFields& f)
{
    ParameterCheck check;
    if (!(f.Lower < f.Upper)) {
        check.failure = Stop(kLimitsOrder, kLimitsOrderCaption);
        return check;
    }
    switch (f.DeviceType) {
    case link::kHx40b:
    case link::kKvt: check.failure = WideResistance(f); break;
    case link::kQ318: check.failure = Universal(f, check); break;
    default: check.failure = Unknown(); break;
    }
    return check;
}

}  // namespace q318::settings
