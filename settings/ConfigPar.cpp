/*
 * Runs the parameter dialog for a transducer configuration, editing a ParameterCopy of the
 * record's fields that the dialog itself derives from. TakeRecord and StoreInto move more or fewer
 * fields depending on the copy point, and Normalised makes the input and sensor code bytes match
 * the measured variable before they are stored. On opening, the copy is snapshotted into opening_,
 * and the list positions, box flags and field activation are rebuilt from the code bytes
 * (OpenUniversal for the universal device, OpenWideResistance for the others). ShowChoices then
 * pushes that state to the controls. Each list choice or box click changes the code bytes through
 * the Set helpers, which keep bits and box fields in step, and then shows the state again. OnOK
 * takes the fields over and checks them, and only then normalises the code bytes and closes the
 * dialog.
 */
#include "settings/ConfigPar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "settings/Texts.h"
#include "ui/Format.h"
#include "settings/Validation.h"

namespace q318::settings {

using namespace configpar;

namespace {

// Turns a catalogue or text constant into an owned string, because controls and bound text fields
// hold std::string.
std::string T(std::string_view text)
{
    return std::string(text);
}

namespace input_config = link::input_config;
namespace sensor_config = link::sensor_config;
namespace alarm_config = link::alarm_config;
namespace out2_flags = link::out2_flags;
// A stored lead resistance above this opens as 0 wherever the lead field is in use, so an
// implausible stored value is not offered for editing.
constexpr float kLeadOpenMax = 60.0f;
// Percent range for the two open-circuit values; OnOK enforces it only on fields that are editable
// at the time.
constexpr float kOpenCircuitLowest = -10.0f;
constexpr float kOpenCircuitHighest = 110.0f;

// The limits as the opening shows them: the float's own shortest decimal, cut after the
// first decimal, so a stored 0.7 opens as 0.7 and -12.34 as -12.3.
float CutToOneDecimal(float value)
{
    char buf[64];
    // Without a precision, fixed-format to_chars writes the shortest decimal that reads back as
    // the same float, e.g. 0.7f gives "0.7" rather than its binary expansion; 64 bytes hold the
    // widest fixed float.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    // If formatting fails, the value comes back untouched.
    if (ec != std::errc{})
        return value;
    std::string text(buf, end);
    // This truncates and does not round: "-12.34" has its dot at 3, size 6, so it is cut to
    // "-12.3"; "12.39" also becomes "12.3". A text without a dot, or with only one decimal, is
    // kept as it is.
    if (const auto dot = text.find('.'); dot != std::string::npos && dot + 2 < text.size())
        text.resize(dot + 2);
    // Seeded with the input, so a parse that fails leaves the value as it came in.
    float cut = value;
    std::from_chars(text.data(), text.data() + text.size(), cut);
    return cut;
}

// Truncates toward zero: 12.9 gives 12 and -3.7 gives -3. NaN and infinities give 0.
int WholeNumber(float value)
{
    if (!std::isfinite(value))
        return 0;
    // The clamp to ±1e9 keeps the float-to-int cast within int range for huge values.
    return static_cast<int>(std::clamp(std::trunc(value), -1.0e9f, 1.0e9f));
}

// Linear search of any catalogue table whose rows have a code. The first matching row wins, and
// kNone means the code is not in the table.
template <typename Table>
int PositionOfCode(const Table& list, int code)
{
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (list[i].code == code)
            return i;
    return kNone;
}

}  // namespace

// Builds the dialog layout. Each control row gives the id, kind, caption, four geometry numbers
// and optional style flags.
ui::DialogTemplate CConfigPar::MakeTemplate()
{
    using namespace ui;
    // Controls marked kOff exist in the template but stay hidden and disabled: special
    // characteristics 4 and 5, the table button, the reference min/max fields and the response
    // time.
    constexpr unsigned kOff = kHidden | kDisabled;
    DialogTemplate t;
    t.id = kConfigParTemplate;
    t.caption = T(texts::kConfigParCaption);
    t.width = 476;
    t.height = 290;
    t.controls = {
        {kIdOk, ControlKind::Button, T(texts::kOk), 387, 19, 74, 22},
        {kIdCancel, ControlKind::Button, T(texts::kCancel), 387, 54, 74, 22},

        {kIdStatic, ControlKind::GroupBox, T(texts::kMeasuringTaskGroup), 15, 6, 152, 123},
        {kMeasuredVariableList, ControlKind::ComboBox, "", 22, 22, 137, 64},
        {kIdStatic, ControlKind::Static, T(texts::kConnectionTypeLabel), 23, 43, 80, 8},
        {kConnectionList, ControlKind::ComboBox, "", 22, 59, 137, 75},
        {kIdStatic, ControlKind::Static, T(texts::kSensorTypeLabel), 23, 82, 80, 8},
        {kSensorList, ControlKind::ComboBox, "", 22, 98, 138, 123},

        {kIdStatic, ControlKind::GroupBox, T(texts::kMeasuringRangeGroup), 172, 6, 207, 123},
        {kIdStatic, ControlKind::Static, T(texts::kLowerLimitLabel), 211, 20, 50, 8},
        {kIdStatic, ControlKind::Static, T(texts::kUpperLimitLabel), 211, 36, 50, 8},
        {kLowerLimit, ControlKind::Edit, "", 271, 17, 40, 12},
        {kUpperLimit, ControlKind::Edit, "", 271, 35, 40, 12},
        {kLimitUnit, ControlKind::Edit, "", 321, 26, 23, 12, kReadOnly | kCentered},
        {kThirdLabel, ControlKind::Static, "", 178, 53, 85, 8},
        {kThirdValue, ControlKind::Edit, "", 271, 53, 40, 12},
        {kThirdUnit, ControlKind::Edit, "", 321, 53, 24, 12, kReadOnly},
        {kFourthLabel, ControlKind::Static, "", 179, 70, 86, 9},
        {kFourthValue, ControlKind::Edit, "", 271, 70, 40, 16},
        {kFourthUnit, ControlKind::Edit, "", 321, 71, 24, 14, kReadOnly},
        {kReferenceMax, ControlKind::Edit, "", 271, 92, 40, 12, kOff},
        {kReferenceMin, ControlKind::Edit, "", 271, 108, 40, 12, kOff},
        {kReferenceMaxLabel, ControlKind::Static, T(texts::kReferenceMaxLabel), 211, 94, 55, 8, kOff},
        {kReferenceMinLabel, ControlKind::Static, T(texts::kReferenceMinLabel), 211, 110, 55, 8, kOff},

        {kIdStatic, ControlKind::GroupBox, T(texts::kCharacteristicsGroup), 15, 131, 109, 96},
        {kLinearized, ControlKind::CheckBox, T(texts::kLinearizedBox), 30, 142, 88, 10},
        {kNonLinear, ControlKind::CheckBox, T(texts::kNonLinearBox), 30, 155, 88, 10},
        {kSquareRoot, ControlKind::CheckBox, T(texts::kSquareRootBox), 30, 168, 88, 10},
        {kPowerThreeHalves, ControlKind::CheckBox, T(texts::kPowerThreeHalvesBox), 30, 181, 88, 10},
        {kSpecialLinear, ControlKind::CheckBox, T(texts::kSpecialLinearBox), 30, 194, 88, 10, kOff},
        {kSpecialSquared, ControlKind::CheckBox, T(texts::kSpecialSquaredBox), 30, 207, 88, 10, kOff},
        {kChangeTable, ControlKind::Button, T(texts::kChangeTable), 90, 194, 28, 12, kOff},

        {kIdStatic, ControlKind::GroupBox, T(texts::kAnalogOutputGroup), 130, 131, 250, 96},
        {kIdStatic, ControlKind::Static, T(texts::kMinimumLabel), 135, 155, 45, 8},
        {kIdStatic, ControlKind::Static, T(texts::kMaximumLabel), 135, 172, 45, 8},
        {kIdStatic, ControlKind::Static, T(texts::kStartupLabel), 135, 191, 50, 8},
        {kIdStatic, ControlKind::Static, T(texts::kOutputTypeLabel), 135, 210, 50, 8},
        {kIdStatic, ControlKind::Static, T(texts::kOutput2Column), 218, 141, 35, 8},
        {kOut2Min, ControlKind::Edit, "", 214, 152, 40, 12},
        {kOut2Max, ControlKind::Edit, "", 214, 170, 40, 12},
        {kOut2Startup, ControlKind::Edit, "", 214, 189, 40, 12},
        {kOut2Unit, ControlKind::Edit, T(texts::kMilliampereUnit), 266, 160, 23, 14, kReadOnly},
        {kOut2Current, ControlKind::CheckBox, T(texts::kCurrentBox), 212, 210, 38, 10},
        {kOut2Voltage, ControlKind::CheckBox, T(texts::kVoltageBox), 251, 210, 38, 10},
        {kIdStatic, ControlKind::Static, T(texts::kOutput1Column), 306, 141, 35, 8},
        {kOut1Min, ControlKind::Edit, "", 302, 152, 40, 12},
        {kOut1Max, ControlKind::Edit, "", 302, 170, 40, 12},
        {kOut1Startup, ControlKind::Edit, "", 302, 189, 40, 12},
        {kOut1Unit, ControlKind::Edit, "", 350, 160, 25, 14, kReadOnly},
        {kOut1Current, ControlKind::CheckBox, T(texts::kCurrentBox), 300, 210, 38, 10},
        {kOut1Voltage, ControlKind::CheckBox, T(texts::kVoltageBox), 339, 210, 38, 10},
        {kIdStatic, ControlKind::Static, T(texts::kPercentUnit), 258, 193, 14, 8},
        {kIdStatic, ControlKind::Static, T(texts::kPercentUnit), 348, 192, 14, 8},
        {kIdStatic, ControlKind::GroupBox, "", 205, 131, 89, 96},
        {kIdStatic, ControlKind::GroupBox, "", 293, 131, 87, 96},

        {kIdStatic, ControlKind::GroupBox, "", 386, 181, 74, 45},
        {kDirect, ControlKind::CheckBox, T(texts::kDirectBox), 392, 191, 60, 10},
        {kInverse, ControlKind::CheckBox, T(texts::kInverseBox), 392, 207, 60, 10},
        {kIdStatic, ControlKind::GroupBox, "", 383, 90, 78, 40},
        {kIdStatic, ControlKind::Static, T(texts::kMinimumTapLabel), 397, 98, 50, 8},
        {kLowestTapZero, ControlKind::CheckBox, T(texts::kTapZeroBox), 399, 114, 20, 10},
        {kLowestTapOne, ControlKind::CheckBox, T(texts::kTapOneBox), 429, 113, 20, 10},
        {kIdStatic, ControlKind::GroupBox, "", 387, 132, 74, 45},
        {kIdStatic, ControlKind::Static, T(texts::kMaximumTapLabel), 398, 143, 50, 8},
        {kHighestTap, ControlKind::Edit, "", 404, 158, 40, 14},

        {kIdStatic, ControlKind::GroupBox, T(texts::kMainsGroup), 15, 229, 152, 50},
        {kFrequency50, ControlKind::CheckBox, T(texts::kFrequency50Box), 30, 246, 80, 10},
        {kFrequency60, ControlKind::CheckBox, T(texts::kFrequency60Box), 30, 263, 80, 10},

        {kIdStatic, ControlKind::GroupBox, T(texts::kOpenCircuitGroup), 172, 229, 289, 50},
        {kOutputToValue, ControlKind::CheckBox, T(texts::kOutputToValueBox), 179, 245, 70, 10},
        {kOutputHold, ControlKind::CheckBox, T(texts::kOutputHoldBox), 179, 263, 70, 10},
        {kIdStatic, ControlKind::Static, T(texts::kOutput2Short), 267, 236, 25, 8},
        {kIdStatic, ControlKind::Static, T(texts::kOutput1Short), 310, 235, 25, 8},
        {kOut2OpenCircuit, ControlKind::Edit, "", 256, 248, 40, 12},
        {kOut1OpenCircuit, ControlKind::Edit, "", 302, 248, 40, 12},
        {kIdStatic, ControlKind::Static, T(texts::kPercentUnit), 350, 251, 14, 8},
        {kRelayDisabled, ControlKind::CheckBox, T(texts::kRelayDisabledBox), 377, 237, 80, 10},
        {kRelayEnergized, ControlKind::CheckBox, T(texts::kRelayEnergizedBox), 377, 251, 80, 10},
        {kRelayDeenergized, ControlKind::CheckBox, T(texts::kRelayDeenergizedBox), 377, 265, 80, 10},

        {kIdStatic, ControlKind::Static, T(texts::kResponseTimeLabel), 397, 80, 50, 8, kOff},
        {kResponseTime, ControlKind::Edit, "", 404, 78, 30, 12, kOff},
        {kResponseTimeUnit, ControlKind::Edit, "", 436, 78, 14, 12, kOff},
        {kIdStatic, ControlKind::Static, T(texts::kSecondsUnit), 452, 80, 10, 8, kOff},
    };
    // Units that sit between rows or beside a column, where no label points at them.
    t.SetAccessibleName(kLimitUnit, "Limits unit");
    // Their labels change with the task and are blank while the fields are not in use.
    t.SetAccessibleName(kThirdValue, "Reference temperature");
    t.SetAccessibleName(kFourthValue, "Lead resistance or number of sensors");
    t.SetAccessibleName(kOut2Unit, "Output 2 unit");
    t.SetAccessibleName(kOut1Unit, "Output 1 unit");
    return t;
}

// Binds working fields to controls, so UpdateData(false) shows them and UpdateData(true) reads
// them back. Most option boxes are not bound; ShowChoices sets them from their int flags instead.
CConfigPar::CConfigPar() : ui::Dialog(MakeTemplate())
{
    BindFloat(kLowerLimit, &InputLow);
    BindFloat(kUpperLimit, &InputHigh);
    BindFloat(kThirdValue, &ReferenceTemperature);
    BindFloat(kFourthValue, &LeadResistance);
    BindFloat(kOut2Min, &Out2Min);
    BindFloat(kOut2Max, &Out2Max);
    BindFloat(kOut2Startup, &Out2StartupValue);
    BindFloat(kOut2OpenCircuit, &Out2OpenCircuitValue);  // range: see OnOK
    BindFloat(kOut1Min, &Out1Min);
    BindFloat(kOut1Max, &Out1Max);
    BindFloat(kOut1Startup, &Out1StartupValue);
    BindFloat(kOut1OpenCircuit, &Out1OpenCircuitValue);
    BindFloat(kResponseTime, &ResponseTime);
    BindInt(kHighestTap, &HighestTap);
    BindCheck(kLowestTapOne, &LowestTapOne);
    BindCheck(kLowestTapZero, &LowestTapZero);
    BindCheck(kFrequency50, &Frequency50);
    BindCheck(kFrequency60, &Frequency60);
    BindText(kOut2Unit, &Out2Unit);
    BindText(kOut1Unit, &Out1Unit);
    BindText(kThirdLabel, &ThirdValueLabel);
    BindText(kFourthLabel, &FourthValueLabel);
}


// ---- the parameter editing copy ----------------------------------------------------------

ParameterCopy::ParameterCopy()
{
    // Same table as a fresh document's, so taking the working fields over before any load
    // does not wipe the record's table.
    for (int i = 0; i < link::kTableSize; ++i)
        CharacteristicTable[i] = 500 * i - 1000;
}

// How far the copy goes depends on the point. FileLoad takes only the common fields. ReadBack also
// takes the output 1 limits. Every other point also takes the tap range and the remaining output 1
// fields.
void ParameterCopy::TakeRecord(const link::ConfigRecord& r, CopyIn point)
{
    InputLow = r.InputLow;
    InputHigh = r.InputHigh;
    Out2Min = r.Out2Min;
    Out2Max = r.Out2Max;
    ReferenceTemperature = r.ReferenceTemperature;
    Out2StartupValue = r.Out2StartupValue;
    Out2Flags = r.Out2Flags;
    Out2Type = r.Out2Type;
    InputConfig = r.InputConfig;
    SensorConfig = r.SensorConfig;
    ResponseTime = r.ResponseTime;
    SensorMaxTemp = r.SensorMaxTemp;
    LeadResistance = r.LeadResistance;
    Out2OpenCircuitValue = r.Out2OpenCircuitValue;
    AlarmConfig = r.AlarmConfig;
    MeasuredVariable = r.MeasuredVariable;
    CharacteristicTable = r.CharacteristicTable;
    // A file load leaves the output 1 and tap fields as they are in the copy.
    if (point == CopyIn::FileLoad)
        return;
    Out1Min = r.Out1Min;
    Out1Max = r.Out1Max;
    if (point == CopyIn::ReadBack)
        return;
    // With the lowest tap at one, the record's MaxTap carries kLowestTapOneOffset, which is taken
    // off here and added back in StoreInto. The two box flags are always opposite.
    const bool one = link::LowestTapIsOne(r);
    LowestTapOne = one ? 1 : 0;
    LowestTapZero = one ? 0 : 1;
    // A MaxTap below the offset gives a negative HighestTap; StoreInto clamps it to 0.
    HighestTap = one ? r.MaxTap - link::max_tap::kLowestTapOneOffset : r.MaxTap;
    Out1Type = r.Out1Type;
    Out1OpenCircuitValue = r.Out1OpenCircuitValue;
    Out1StartupValue = r.Out1StartupValue;
    MeasuredVariableCopy = r.MeasuredVariableCopy;
}

// Returns a copy whose input code follows MeasuredVariable; an unknown variable keeps the stored
// input code. Voltage and current clear the whole SensorConfig. Resistance clears only the sensor
// code bits and keeps the connection. The temperatures are left as they are.
ParameterCopy ParameterCopy::Normalised() const
{
    ParameterCopy p = *this;
    if (const int code = InputCodeOf(MeasuredVariable); code != kNone)
        p.InputConfig = input_config::kInputCode.Set(p.InputConfig, code);
    if (MeasuredVariable == kVoltage || MeasuredVariable == kCurrent)
        p.SensorConfig = 0;
    else if (MeasuredVariable == kResistance)
        p.SensorConfig = sensor_config::kSensorCode.Set(p.SensorConfig, 0);
    return p;
}

// The stored code bytes come from Normalised, while the float fields are written as they are.
void ParameterCopy::StoreInto(link::ConfigRecord& r, CopyOut point) const
{
    const ParameterCopy codes = Normalised();
    r.InputLow = InputLow;
    r.InputHigh = InputHigh;
    r.Out2Min = Out2Min;
    r.Out2Max = Out2Max;
    r.ReferenceTemperature = ReferenceTemperature;
    r.Out2StartupValue = Out2StartupValue;
    // The spare word is always written as 0.
    r.SpareWord = 0;
    // Both copies of the measured variable get the same value; OpenUniversal uses the copy when
    // the input code maps to no variable.
    r.MeasuredVariableCopy = MeasuredVariable;
    r.MeasuredVariable = MeasuredVariable;
    // The device bits of Out2Flags are kept from the record, and every other bit comes from the
    // working copy.
    r.Out2Flags = out2_flags::kDeviceBits.Set(Out2Flags, out2_flags::kDeviceBits.Get(r.Out2Flags));
    r.Out2Type = Out2Type;
    r.InputConfig = codes.InputConfig;
    r.SensorConfig = codes.SensorConfig;
    r.ResponseTime = ResponseTime;
    r.SensorMaxTemp = SensorMaxTemp;
    r.LeadResistance = LeadResistance;
    r.Out2OpenCircuitValue = Out2OpenCircuitValue;
    r.AlarmConfig = AlarmConfig;
    // On cancel, only the common fields are written back; the taps and the output 1 fields in the
    // record stay untouched.
    if (point == CopyOut::KeptOnCancel)
        return;
    constexpr int kOffset = link::max_tap::kLowestTapOneOffset;
    // HighestTap is clamped to 0..255-offset in both cases, so neither MaxTap result can pass 255.
    // With the lowest tap at one, the offset is added back, mirroring TakeRecord.
    const int highest = std::clamp(HighestTap, 0, 255 - kOffset);
    r.MaxTap = static_cast<link::byte>(LowestTapOne ? highest + kOffset : std::min(highest, 255));
    r.MinTapIsOne = LowestTapOne ? 1 : 0;
    r.Out1Min = Out1Min;
    r.Out1Max = Out1Max;
    r.Out1Type = Out1Type;
    r.Out1OpenCircuitValue = Out1OpenCircuitValue;
    r.Out1StartupValue = Out1StartupValue;
}

// ---- code bytes -------------------------------------------------------------------------

void CConfigPar::SetInputCode(int code)
{
    InputConfig = input_config::kInputCode.Set(InputConfig, code);
}

void CConfigPar::SetConnectionCode(int code)
{
    SensorConfig = sensor_config::kConnectionCode.Set(SensorConfig, code);
}

void CConfigPar::SetSensorCode(int code)
{
    SensorConfig = sensor_config::kSensorCode.Set(SensorConfig, code);
}

// The relay is taken for open-circuit signalling when its mode is energized (1) or de-energized
// (2) and the measured variable is resistance or one of the temperatures.
bool CConfigPar::RelayTaken() const
{
    const int mode = RelayMode();
    return (mode == 1 || mode == 2) && MeasuredVariable >= kResistance && MeasuredVariable <= kAverageTemperature;
}

// ---- option groups ----------------------------------------------------------------------

void CConfigPar::SetRelay(int mode)
{
    // Writes the mode bits and the three box flags together. Mode 3 stores 3 and checks none of
    // the boxes.
    AlarmConfig = alarm_config::kRelayMode.Set(AlarmConfig, mode);
    RelayDisabled = mode == 0;
    RelayEnergized = mode == 1;
    RelayDeenergized = mode == 2;
}

void CConfigPar::SetOpenCircuit(int mode)
{
    // Any nonzero mode means hold, which sets the bit and checks Output hold.
    AlarmConfig = alarm_config::kOpenCircuitMode.Switch(AlarmConfig, mode != 0);
    OutputToValue = mode == 0;
    OutputHold = mode != 0;
}

void CConfigPar::SetCharacteristic(int code)
{
    // One box per code 0..5; a code outside that range is stored but leaves every box unchecked.
    InputConfig = input_config::kCharacteristicCode.Set(InputConfig, code);
    Linearized = code == 0;
    NonLinear = code == 1;
    SquareRoot = code == 2;
    PowerThreeHalves = code == 3;
    SpecialLinear = code == 4;
    SpecialSquared = code == 5;
}

void CConfigPar::SetOut2Signal(bool current)
{
    Out2Flags = out2_flags::kOut2Current.Switch(Out2Flags, current);
    // The output type is the full scale: 20 for current and 15 for voltage. The box pair and the
    // unit shown follow the same choice.
    Out2Type = current ? kFullScaleCurrent : kFullScaleVoltage;
    Out2Current = current;
    Out2Voltage = !current;
    Out2Unit = T(current ? texts::kMilliampereUnit : texts::kVoltUnit);
}

void CConfigPar::SetOut1Signal(bool current)
{
    // The output 1 current bit also lives in Out2Flags. Out1Type takes the same 20/15 full-scale
    // code as output 2.
    Out2Flags = out2_flags::kOut1Current.Switch(Out2Flags, current);
    Out1Type = current ? kFullScaleCurrent : kFullScaleVoltage;
    Out1Current = current;
    Out1Voltage = !current;
    Out1Unit = T(current ? texts::kMilliampereUnit : texts::kVoltUnit);
}

void CConfigPar::SetDirection(bool inverse)
{
    // Direct and inverse are one bit; the two box flags are kept opposite.
    Out2Flags = out2_flags::kOut2Inverse.Switch(Out2Flags, inverse);
    Out2Inverse = inverse;
    Out2Direct = !inverse;
}

void CConfigPar::SetLowestTap(bool one)
{
    // Only the box flags change here; StoreInto turns them into MinTapIsOne and the MaxTap offset.
    LowestTapOne = one;
    LowestTapZero = !one;
}

void CConfigPar::SetFrequency(bool sixty)
{
    InputConfig = input_config::kSixtyHertz.Switch(InputConfig, sixty);
    Frequency50 = !sixty;
    Frequency60 = sixty;
}

void CConfigPar::ApplySensorDefaults(int sensorIndex)
{
    // The list depends on MeasuredVariable and ConnectionIndex, so both must be set before this
    // call. An index outside the list changes nothing.
    const auto list = SensorList(MeasuredVariable, ConnectionIndex);
    if (sensorIndex < 0 || sensorIndex >= static_cast<int>(list.size()))
        return;
    const SensorEntry& sensor = list[sensorIndex];
    SensorIndex = sensorIndex;
    SetSensorCode(sensor.code);
    // Choosing a sensor resets the limits to 0..its upper preset and stores its full scale. For
    // example, Type K gives 0..400.
    SensorMaxTemp = sensor.maxTemp;
    InputLow = 0.0f;
    InputHigh = sensor.upperPreset;
}

void CConfigPar::ApplyRangeFields(const RangeFields& f, bool withPresets)
{
    // Labels, units and read-only states always follow the fields. Presets are applied only when
    // asked for, and only where the entry has one, so an empty preset keeps the typed value.
    ThirdValueReadOnly = !f.reference.editable;
    ThirdValueLabel = T(f.reference.label);
    ThirdValueUnit = T(f.reference.unit);
    FourthValueReadOnly = !f.lead.editable;
    FourthValueLabel = T(f.lead.label);
    FourthValueUnit = T(f.lead.unit);
    if (withPresets) {
        if (f.reference.preset)
            ReferenceTemperature = *f.reference.preset;
        if (f.lead.preset)
            LeadResistance = *f.lead.preset;
    }
}

void CConfigPar::ApplyOptions(const OptionActivation& a)
{
    using ui::ButtonStyle;
    // An active box is an auto check box; an inactive one is Inert, which BoxAccepted treats as
    // refusing clicks.
    auto style = [](bool active) { return active ? ButtonStyle::AutoCheckBox : ButtonStyle::Inert; };
    LinearizedStyle = style(a.characteristics[0]);
    NonLinearStyle = style(a.characteristics[1]);
    SquareRootStyle = style(a.characteristics[2]);
    PowerThreeHalvesStyle = style(a.characteristics[3]);
    OutputToValueStyle = OutputHoldStyle = style(a.openCircuitModes);
    RelayDisabledStyle = style(a.relayDisabled);
    // One activation flag governs both the energized and the de-energized box. The special
    // characteristics 4 and 5 are not touched here.
    RelayEnergizedStyle = RelayDeenergizedStyle = style(a.relayEnergized);
    InverseStyle = style(a.inverse);
    Out2OpenCircuitReadOnly = !a.out2OpenCircuitEditable;
}

// ---- showing the state --------------------------------------------------------------------

template <typename Entries>
void CConfigPar::ShowList(int id, const Entries& entries, int selection)
{
    // The list is compared by its texts, so a table with the same texts counts as unchanged.
    std::vector<std::string> items;
    for (const auto& entry : entries)
        items.push_back(T(entry.text));
    // Refilled only when the entries change, so a choice does not rebuild the other lists.
    if (GetControls().Items(id) != items) {
        ResetContent(id);
        for (const auto& item : items)
            AddString(id, item);
    }
    // An empty list, such as the connections for voltage, shows no selection (-1) whatever the
    // index says.
    SetCurSel(id, items.empty() ? -1 : selection);
}

void CConfigPar::ShowChoices()
{
    // Only the KVT has output 1 and tap fields; on other devices they are inert or read-only.
    const bool kvt = DeviceType == link::kKvt;

    // On non-universal devices the list holds only the Resistance row at position 0, so the
    // position is 0 and not MeasuredVariable (2).
    ShowList(kMeasuredVariableList, MeasuredVariableList(DeviceType),
             DeviceType == link::kQ318 ? MeasuredVariable : 0);
    ShowList(kConnectionList, ConnectionList(MeasuredVariable), ConnectionIndex);
    ShowList(kSensorList, SensorList(MeasuredVariable, ConnectionIndex), SensorIndex);

    struct Box {
        int id;
        int value;
    };
    // Each box is checked from its own int flag. This is what undoes the toggle of a click that
    // ClickBox refused.
    for (const Box& b : {Box{kOut2Current, Out2Current}, Box{kOut2Voltage, Out2Voltage}, Box{kDirect, Out2Direct},
                         Box{kInverse, Out2Inverse}, Box{kOut1Current, Out1Current}, Box{kOut1Voltage, Out1Voltage},
                         Box{kLinearized, Linearized}, Box{kNonLinear, NonLinear}, Box{kSquareRoot, SquareRoot},
                         Box{kPowerThreeHalves, PowerThreeHalves}, Box{kSpecialLinear, SpecialLinear},
                         Box{kSpecialSquared, SpecialSquared}, Box{kOutputToValue, OutputToValue},
                         Box{kOutputHold, OutputHold}, Box{kRelayDisabled, RelayDisabled},
                         Box{kRelayEnergized, RelayEnergized}, Box{kRelayDeenergized, RelayDeenergized},
                         Box{kLowestTapOne, LowestTapOne}, Box{kLowestTapZero, LowestTapZero},
                         Box{kFrequency50, Frequency50}, Box{kFrequency60, Frequency60}})
        CheckDlgButton(b.id, b.value != 0);

    using ui::ButtonStyle;
    SetButtonStyle(kLinearized, LinearizedStyle);
    SetButtonStyle(kNonLinear, NonLinearStyle);
    SetButtonStyle(kSquareRoot, SquareRootStyle);
    SetButtonStyle(kPowerThreeHalves, PowerThreeHalvesStyle);
    SetButtonStyle(kSpecialLinear, SpecialLinearStyle);
    SetButtonStyle(kSpecialSquared, SpecialSquaredStyle);
    SetButtonStyle(kInverse, InverseStyle);
    SetButtonStyle(kOutputToValue, OutputToValueStyle);
    SetButtonStyle(kOutputHold, OutputHoldStyle);
    SetButtonStyle(kRelayDisabled, RelayDisabledStyle);
    SetButtonStyle(kRelayEnergized, RelayEnergizedStyle);
    SetButtonStyle(kRelayDeenergized, RelayDeenergizedStyle);
    // The output 1 signal boxes and the tap boxes can be clicked only on the KVT.
    const ButtonStyle output1 = kvt ? ButtonStyle::AutoCheckBox : ButtonStyle::Inert;
    for (int id : {kOut1Current, kOut1Voltage, kLowestTapOne, kLowestTapZero})
        SetButtonStyle(id, output1);

    SetReadOnly(kThirdValue, ThirdValueReadOnly);
    SetReadOnly(kFourthValue, FourthValueReadOnly);
    // The open-circuit values mean nothing while the outputs hold.
    SetReadOnly(kOut2OpenCircuit, Out2OpenCircuitReadOnly || OutputHold);
    for (int id : {kHighestTap, kOut1Min, kOut1Max, kOut1Startup})
        SetReadOnly(id, !kvt);
    SetReadOnly(kOut1OpenCircuit, !kvt || OutputHold);

    // Changes the working field itself, so the blank unit is what UpdateData later keeps on
    // non-KVT devices.
    if (!kvt)
        Out1Unit = T(kBlankLabel);
    SetDlgItemText(kLimitUnit, LimitUnit);
    SetDlgItemText(kThirdUnit, ThirdValueUnit);
    SetDlgItemText(kFourthUnit, FourthValueUnit);
    SetDlgItemText(kOut2Unit, Out2Unit);
    SetDlgItemText(kOut1Unit, Out1Unit);
    SetDlgItemText(kThirdLabel, ThirdValueLabel);
    SetDlgItemText(kFourthLabel, FourthValueLabel);
}

// ---- opening ------------------------------------------------------------------------------

bool CConfigPar::OnInitDialog()
{
    // The choices are rebuilt from the copy as filled, while the working fields change.
    opening_ = static_cast<const ParameterCopy&>(*this);
    // Cleared before opening, so the Set calls in the opening paths start from no open-circuit
    // relay.
    RelayForOpenCircuit = 0;

    if (DeviceType == link::kQ318)
        OpenUniversal();
    else
        OpenWideResistance();

    // After opening, the relay counts for open-circuit only when RelayTaken holds and no trip
    // point is in use.
    RelayForOpenCircuit = RelayTaken() && !TripPointInUse ? 1 : 0;
    ShowChoices();
    UpdateData(false);
    // Keeps the normalised state exactly as it was shown when the dialog opened.
    OpenedWith = Normalised();
    return true;
}

void CConfigPar::OpenUniversal()
{
    // The response time always opens as 0.7, whatever the record holds.
    ResponseTime = 0.7f;
    SetFrequency(input_config::kSixtyHertz.IsSet(InputConfig));
    // A relay mode of 3 leaves the relay box flags as they were.
    if (RelayMode() != 3)
        SetRelay(RelayMode());
    SetOpenCircuit(alarm_config::kOpenCircuitMode.IsSet(AlarmConfig));

    // The measured variable: from the input code; a code without one keeps the list at the
    // stored copy (or, when that is no list position either, the first entry).
    int copy = opening_.MeasuredVariableCopy;
    // The input code wins whenever it maps to a variable. Otherwise the stored copy is used if it
    // lies in 0..4, else Voltage. For example, input code 4 with copy 3 opens as Temperature, and
    // code 7 with copy 9 opens as Voltage.
    const int fromCode = MeasuredVariableOfInputCode(input_config::kInputCode.Get(InputConfig));
    if (copy < kVoltage || copy > kAverageTemperature)
        copy = fromCode != kNone ? fromCode : kVoltage;
    MeasuredVariable = fromCode != kNone ? fromCode : copy;
    const int inputCode = InputCodeOf(MeasuredVariable);
    const bool rangeFlag = input_config::kRangeFlag.IsSet(InputConfig);
    // A code with no known limit unit shows a blank unit.
    LimitUnit = T(LimitUnitOnOpening(inputCode, rangeFlag).value_or(kBlankLabel));
    ApplyOptions(*OptionsFor(MeasuredVariable, DeviceType, TripTypeAtOpening()));
    if (MeasuredVariable == kVoltage || MeasuredVariable == kCurrent)
        SensorConfig = 0;
    else
        Out2OpenCircuitValue = static_cast<float>(WholeNumber(opening_.Out2OpenCircuitValue));
    if (MeasuredVariable == kAverageTemperature)
        LeadResistance = opening_.LeadResistance;

    // Cut from the snapshot, not from the working field, so the stored values decide what is
    // shown.
    InputLow = CutToOneDecimal(opening_.InputLow);
    InputHigh = CutToOneDecimal(opening_.InputHigh);

    // The connection: a code that is not in the variable's list opens as its first entry.
    ConnectionIndex = 0;
    const auto connections = ConnectionList(MeasuredVariable);
    if (!connections.empty()) {
        // The stored connection code is rewritten to the listed code. For example, Temperature
        // with a stored code of 6 is not in its list, so it opens at index 0 with code 7.
        const int stored = PositionOfCode(connections, sensor_config::kConnectionCode.Get(opening_.SensorConfig));
        ConnectionIndex = stored != kNone ? stored : 0;
        SetConnectionCode(connections[ConnectionIndex].code);
    }
    // Only labels, units and read-only states are set here; the restores that follow decide the
    // values.
    ApplyRangeFields(*RangeFieldsOnOpening(MeasuredVariable, ConnectionIndex), false);
    const int connectionCode = sensor_config::kConnectionCode.Get(SensorConfig);
    // Code 1, external compensation, uses the reference temperature, so the stored value comes
    // back.
    if (connectionCode == 1)
        ReferenceTemperature = opening_.ReferenceTemperature;
    // Code 2 uses the lead resistance, except for the average temperature, where the fourth field
    // counts sensors. A lead over 60 opens as 0.
    if (connectionCode == 2 && MeasuredVariable != kAverageTemperature) {
        LeadResistance = opening_.LeadResistance;
        if (LeadResistance > kLeadOpenMax)
            LeadResistance = 0.0f;
    }

    // The sensor: one the list shown does not hold opens as its first entry.
    SensorIndex = 0;
    const auto sensors = SensorList(MeasuredVariable, ConnectionIndex);
    if (!sensors.empty()) {
        // A stored sensor keeps the record's SensorMaxTemp. Only a replacement sensor takes the
        // first entry's code and full scale.
        const int stored = PositionOfCode(sensors, sensor_config::kSensorCode.Get(opening_.SensorConfig));
        if (stored != kNone) {
            SensorIndex = stored;
        } else {
            SetSensorCode(sensors[0].code);
            SensorMaxTemp = sensors[0].maxTemp;
        }
        // Type B is always measured against an external reference.
        if (sensor_config::kSensorCode.Get(SensorConfig) == kThermocouples[0].code)
            SetConnectionCode(1);
    }

    // Rebuilt from the snapshot, which also resets the unit and Out2Type to match the stored
    // current bit.
    SetOut2Signal(out2_flags::kOut2Current.IsSet(opening_.Out2Flags));
    SetDirection(out2_flags::kOut2Inverse.IsSet(opening_.Out2Flags));
    Out2Min = opening_.Out2Min;
    Out2Max = opening_.Out2Max;

    const int characteristic = input_config::kCharacteristicCode.Get(InputConfig);
    // Only codes 1..3 open as chosen. Codes 0, 4, 5 and any other value open as linearized (0),
    // since 4 and 5 are never shown.
    SetCharacteristic(characteristic >= 1 && characteristic <= 3 ? characteristic : 0);
    Out2StartupValue = opening_.Out2StartupValue;
}

void CConfigPar::OpenWideResistance()
{
    const bool kvt = DeviceType == link::kKvt;
    if (kvt) {
        // Out1Type 20 opens as current; any other value opens as voltage with type 15.
        SetOut1Signal(Out1Type == kFullScaleCurrent);
        SetLowestTap(LowestTapOne != 0);
    }
    MeasuredVariable = kResistance;

    // Always a resistance input; right after the device was chosen, on the WF transmitter.
    int connection = sensor_config::kConnectionCode.Get(SensorConfig);
    // Only codes 2..6 are resistance connections. Any other code, or a freshly changed device,
    // opens on code 5, the first resistance entry. For example, a stored 7 becomes 5.
    if (DeviceChanged || connection < 2 || connection > 6)
        connection = kResistanceConnections[0].code;
    // Cleared, so the next opening keeps the stored connection.
    DeviceChanged = 0;
    SetInputCode(InputCodeOf(kResistance));
    // Clearing first leaves the sensor code bits at 0 and keeps only the connection bits.
    SensorConfig = 0;
    SetConnectionCode(connection);
    // With codes limited to 2..6, the lookup always finds a position: 5→0, 6→1, 2→2, 3→3, 4→4.
    ConnectionIndex = ConnectionIndexOf(connection, kResistance);
    SensorIndex = 0;

    ApplyWideResistanceOptions();
    LimitUnit = T(texts::kOhmUnit);
    ThirdValueReadOnly = true;
    ThirdValueLabel = ThirdValueUnit = T(kBlankLabel);
    // The lead resistance is editable where the connection uses it (the 2-wire one).
    const RangeFields fields = *RangeFieldsOnOpening(kResistance, ConnectionIndex);
    FourthValueReadOnly = !fields.lead.editable;
    FourthValueLabel = T(fields.lead.label);
    // The lead unit is shown only where the lead is editable; otherwise it is blank.
    FourthValueUnit = T(fields.lead.editable ? fields.lead.unit : kBlankLabel);
    if (fields.lead.editable && LeadResistance > kLeadOpenMax)
        LeadResistance = 0.0f;

    SetOut2Signal(out2_flags::kOut2Current.IsSet(Out2Flags));
    SetDirection(out2_flags::kOut2Inverse.IsSet(Out2Flags));
    SetCharacteristic(0);
    // Every other AlarmConfig bit is dropped; only the relay mode and the open-circuit mode are
    // rebuilt from the snapshot.
    AlarmConfig = 0;
    const int relay = alarm_config::kRelayMode.Get(opening_.AlarmConfig);
    SetRelay(relay);  // an unknown mode (3) checks no box
    SetOpenCircuit(alarm_config::kOpenCircuitMode.IsSet(opening_.AlarmConfig));

    // Here the current fields are cut, since this path does not read the limits from opening_.
    InputLow = CutToOneDecimal(InputLow);
    InputHigh = CutToOneDecimal(InputHigh);
}

// The HX-40B and the KVT measure a linearized resistance; the KVT has no relay and no
// inverse output. Opening and choosing "Resistance" again both leave these boxes open.
void CConfigPar::ApplyWideResistanceOptions()
{
    using ui::ButtonStyle;
    // Sets the styles directly, replacing whatever OptionsFor gave for Resistance on these
    // devices.
    const bool kvt = DeviceType == link::kKvt;
    LinearizedStyle = ButtonStyle::AutoCheckBox;
    NonLinearStyle = SquareRootStyle = PowerThreeHalvesStyle = ButtonStyle::Inert;
    InverseStyle = ButtonStyle::Inert;
    OutputToValueStyle = OutputHoldStyle = ButtonStyle::AutoCheckBox;
    RelayDisabledStyle = kvt ? ButtonStyle::Inert : ButtonStyle::AutoCheckBox;
    // The energized and de-energized boxes are inert on the KVT, and also whenever
    // TripTypeAtOpening() is true.
    RelayEnergizedStyle = RelayDeenergizedStyle =
        kvt || TripTypeAtOpening() ? ButtonStyle::Inert : ButtonStyle::AutoCheckBox;
    // The output 2 open-circuit value stays editable on these devices; ShowChoices still locks it
    // while Output hold is set.
    Out2OpenCircuitReadOnly = false;
}

// ---- reactions ----------------------------------------------------------------------------

void CConfigPar::OnCommand(int id, ui::Notification notification)
{
    if (notification == ui::Notification::SelectionChange) {
        const int position = GetCurSel(id);
        // A selection change that leaves no selection is ignored.
        if (position < 0)
            return;
        switch (id) {
        case kMeasuredVariableList: ChooseMeasuredVariable(position); break;
        case kConnectionList: ChooseConnection(position); break;
        case kSensorList: ChooseSensor(position); break;
        default: break;
        }
        return;
    }
    // Every click goes through ClickBox, which ignores ids it does not know.
    if (notification == ui::Notification::Clicked)
        ClickBox(id);
}

void CConfigPar::ChooseMeasuredVariable(int position)
{
    // On other devices, any position means Resistance, since it is their only row.
    MeasuredVariable = DeviceType == link::kQ318 ? position : kResistance;
    const MeasuredVariableEntry* entry = FindMeasuredVariable(MeasuredVariable);
    // A position with no catalogue row returns before anything changes.
    if (!entry)
        return;
    InputLow = entry->presetLow;
    InputHigh = entry->presetHigh;
    SetInputCode(entry->inputCode);
    if (MeasuredVariable == kVoltage)
        InputConfig = input_config::kRangeFlag.Switch(InputConfig, true);
    LimitUnit = T(entry->unit);
    ConnectionIndex = 0;
    SensorIndex = 0;
    // Presets apply for the first connection, because ConnectionIndex was just reset to 0.
    ApplyRangeFields(*RangeFieldsFor(MeasuredVariable, 0), true);
    const OptionActivation options = *OptionsFor(MeasuredVariable, DeviceType, TripTypeAtOpening());
    ApplyOptions(options);
    // These devices keep their own box styles after the general activation.
    if (DeviceType != link::kQ318)
        ApplyWideResistanceOptions();
    // The open-circuit value is preset from the activation for the new variable.
    Out2OpenCircuitValue = options.out2OpenCircuitPreset;

    switch (MeasuredVariable) {
    case kVoltage:
    case kCurrent: SensorConfig = 0; break;
    case kResistance:
        // Resistance starts on the first resistance connection, code 5, with sensor code 0.
        SetConnectionCode(kResistanceConnections[0].code);
        SetSensorCode(0);
        break;
    case kTemperature:
    case kAverageTemperature:
        SetConnectionCode(ConnectionList(MeasuredVariable)[0].code);
        // The first connection and first sensor give the limits, replacing the entry's 0..1000.
        // For Temperature that is connection code 7 and Type B, 0..1000.
        ApplySensorDefaults(0);
        break;
    default: break;
    }
    // Choosing resistance or a temperature disables the relay, so a previous energized or
    // de-energized mode cannot stay in force.
    if (MeasuredVariable >= kResistance)
        SetRelay(0);
    RelayForOpenCircuit = 0;
    SetCharacteristic(0);
    ShowChoices();
    UpdateData(false);
}

void CConfigPar::ChooseConnection(int position)
{
    // For voltage and current the code is 0 but the list is empty, so the choice is ignored.
    const int code = ConnectionCodeOf(MeasuredVariable, position);
    if (code == kNone || ConnectionList(MeasuredVariable).empty())
        return;
    ConnectionIndex = position;
    SensorIndex = 0;
    SetConnectionCode(code);
    // Keeps the fourth value, because the presets below would overwrite it.
    const float sensors = LeadResistance;
    ApplyRangeFields(*RangeFieldsFor(MeasuredVariable, position), true);
    if (MeasuredVariable == kAverageTemperature)
        LeadResistance = sensors;  // only the reference is preset again
    // Resistance has no sensors and no reference, so only its third label is blanked. Any other
    // connection change picks the new list's first sensor and resets the limits.
    if (MeasuredVariable == kResistance) {
        ThirdValueLabel = T(kBlankLabel);
    } else {
        // The first sensor of the new list becomes the chosen one, with its defaults.
        ApplySensorDefaults(0);
    }
    ShowChoices();
    UpdateData(false);
}

void CConfigPar::ChooseSensor(int position)
{
    if (MeasuredVariable != kTemperature && MeasuredVariable != kAverageTemperature)
        return;
    // The position is checked against the list for the current connection; OnCommand has already
    // refused negative positions.
    if (position >= static_cast<int>(SensorList(MeasuredVariable, ConnectionIndex).size()))
        return;
    // For Temperature, labels, units and the degree limit unit are refreshed without presets, so
    // typed reference and lead values survive.
    if (MeasuredVariable == kTemperature) {
        const RangeFields fields = *RangeFieldsFor(MeasuredVariable, ConnectionIndex);
        ThirdValueLabel = T(fields.reference.label);
        ThirdValueUnit = T(fields.reference.unit);
        FourthValueLabel = T(fields.lead.label);
        FourthValueUnit = T(fields.lead.unit);
        LimitUnit = T(texts::kDegreeChosenUnit);
    }
    ApplySensorDefaults(position);
    ShowChoices();
    UpdateData(false);
}

bool CConfigPar::BoxAccepted(int id) const
{
    // An inactive box ignores clicks whatever its own rule says.
    if (GetControls().Style(id) == ui::ButtonStyle::Inert)
        return false;
    const bool kvt = DeviceType == link::kKvt;
    switch (id) {
    // Only the KVT lacks the inverse output, and only the KVT has output 1.
    case kInverse: return !kvt;
    case kOut1Current:
    case kOut1Voltage: return kvt;
    // Characteristics 1..3 follow the catalogue's rule for this device and variable; Linearized is
    // never refused here.
    case kNonLinear: return CharacteristicSelectable(1, DeviceType, MeasuredVariable);
    case kSquareRoot: return CharacteristicSelectable(2, DeviceType, MeasuredVariable);
    case kPowerThreeHalves: return CharacteristicSelectable(3, DeviceType, MeasuredVariable);
    case kRelayEnergized:
    // The relay can serve the open circuit only for resistance or temperatures, and only while no
    // trip point uses it.
    case kRelayDeenergized: return MeasuredVariable >= kResistance && !TripPointInUse;
    default: return true;
    }
}

void CConfigPar::ClickBox(int id)
{
    // Non-null only for the output signal and direction boxes listed in the catalogue.
    const OutputSignalEntry* signal = FindOutputSignal(id);
    const bool known = signal || id == kFrequency50 || id == kFrequency60 || id == kLinearized ||
                       id == kNonLinear || id == kSquareRoot || id == kPowerThreeHalves || id == kOutputToValue ||
                       id == kOutputHold || id == kRelayDisabled || id == kRelayEnergized ||
                       id == kRelayDeenergized || id == kLowestTapOne || id == kLowestTapZero;
    // An unknown id returns even before ShowChoices, so the controls are not refreshed.
    if (!known)
        return;
    if (BoxAccepted(id)) {
        switch (id) {
        case kOut2Current:
        case kOut2Voltage:
            SetOut2Signal(id == kOut2Current);
            // The limits are preset from the table row: 0..20 for current and 0..10 for voltage.
            Out2Min = signal->presetMin;
            Out2Max = signal->presetMax;
            // Only these two edits are rewritten, because there is no UpdateData(false); the other
            // fields keep what has been typed.
            SetDlgItemText(kOut2Min, ui::FormatFieldFloat(Out2Min));
            SetDlgItemText(kOut2Max, ui::FormatFieldFloat(Out2Max));
            break;
        case kOut1Current:
        case kOut1Voltage:
            SetOut1Signal(id == kOut1Current);
            Out1Min = signal->presetMin;
            Out1Max = signal->presetMax;
            SetDlgItemText(kOut1Min, ui::FormatFieldFloat(Out1Min));
            SetDlgItemText(kOut1Max, ui::FormatFieldFloat(Out1Max));
            break;
        case kDirect:
        case kInverse: SetDirection(id == kInverse); break;
        case kFrequency50:
        case kFrequency60: SetFrequency(id == kFrequency60); break;
        case kLinearized: SetCharacteristic(0); break;
        case kNonLinear: SetCharacteristic(1); break;
        case kSquareRoot: SetCharacteristic(2); break;
        case kPowerThreeHalves: SetCharacteristic(3); break;
        case kOutputToValue:
        case kOutputHold: SetOpenCircuit(id == kOutputHold); break;
        case kRelayDisabled:
            SetRelay(0);
            // A disabled relay no longer counts as used for open-circuit signalling.
            RelayForOpenCircuit = 0;
            break;
        case kRelayEnergized:
        case kRelayDeenergized:
            SetRelay(id == kRelayEnergized ? 1 : 2);
            // Energized or de-energized both mark the relay as taken.
            RelayForOpenCircuit = 1;
            break;
        case kLowestTapOne:
        case kLowestTapZero: SetLowestTap(id == kLowestTapOne); break;
        default: break;
        }
    }
    // Accepted or not, the boxes show the flags (a refused click undoes its own toggle).
    ShowChoices();
}

// ---- OK -----------------------------------------------------------------------------------

void CConfigPar::OnOK()
{
    // A field that cannot be taken over has said so; nothing is checked or stored.
    if (!UpdateData(true))
        return;
    // The open-circuit values take -10 to 110 %, where the person can type them: a value the
    // record brought into a field that is not open now must not make OK impossible.
    for (const auto& [id, value] : {std::pair{kOut2OpenCircuit, Out2OpenCircuitValue},
                                    std::pair{kOut1OpenCircuit, Out1OpenCircuitValue}}) {
        // Read-only fields are skipped. For example, an editable 120 shows the -10..110 message
        // and puts the focus on that field.
        if (!GetControls().ReadOnly(id) && (value < kOpenCircuitLowest || value > kOpenCircuitHighest)) {
            Prompt().Message(ui::Format(ui::exchange_texts::kNumberOutOfRange,
                                        ui::FormatFieldFloat(kOpenCircuitLowest).c_str(),
                                        ui::FormatFieldFloat(kOpenCircuitHighest).c_str()),
                             ui::Icon::Exclamation);
            GotoDlgCtrl(id);
            return;
        }
    }

    // The check works on this snapshot of the fields and does not change the working copy.
    ParameterFields f;
    f.DeviceType = DeviceType;
    f.MeasuredVariable = MeasuredVariable;
    f.ConnectionIndex = ConnectionIndex;
    f.SensorIndex = SensorIndex;
    // Voltage without the range flag counts as millivolts.
    f.Millivolts = MeasuredVariable == kVoltage && !input_config::kRangeFlag.IsSet(InputConfig);
    f.Lower = InputLow;
    f.Upper = InputHigh;
    f.Reference = ReferenceTemperature;
    f.Fourth = LeadResistance;
    f.Out2Min = Out2Min;
    f.Out2Max = Out2Max;
    f.Out2Startup = Out2StartupValue;
    f.Out2Current = out2_flags::kOut2Current.IsSet(Out2Flags);
    f.Out1Min = Out1Min;
    f.Out1Max = Out1Max;
    f.Out1Startup = Out1StartupValue;
    f.Out1Current = out2_flags::kOut1Current.IsSet(Out2Flags);
    f.HighestTap = HighestTap;
    f.LowestTapOne = LowestTapOne != 0;

    const ParameterCheck check = CheckParameters(f);
    // The Type B note forces connection code 1 before the failure test, so the change stays even
    // when the dialog stays open.
    if (check.typeBNote) {
        Prompt().Show(*check.typeBNote);
        SetConnectionCode(1);
    }
    if (check.failure) {
        Prompt().Show(*check.failure);
        return;
    }
    // The code bytes are normalised only once every check has passed.
    const ParameterCopy stored = Normalised();
    InputConfig = stored.InputConfig;
    SensorConfig = stored.SensorConfig;
    // Unlike at opening, the trip point use is not considered here.
    RelayForOpenCircuit = RelayTaken() ? 1 : 0;
    EndDialog(ui::kIdOk);
}

}  // namespace q318::settings
