/*
 * Answers the settings dialog's questions about which measured variables, connections, sensors,
 * characteristics and options a device offers, from the constant tables it indexes. Most functions
 * translate between codes stored in the device and positions in those tables, both ways. Unknown
 * codes and out-of-range positions give kNone, an empty span, nullptr or nullopt rather than
 * failing. The field layouts come in two flavours: the one a choice shows, with presets, and the
 * one shown on opening, which has no presets and a few changed texts.
 */
#include "settings/Catalogue.h"

namespace q318::settings {

namespace {

constexpr int kKvtDevice = 2;
constexpr int kUniversalDevice = 1;

// Bounds-checked element access: a pointer into the table, or nullptr for a negative or too large
// index.
template <typename Table>
auto* At(const Table& table, int index)
{
    return index >= 0 && index < static_cast<int>(table.size()) ? &table[index] : nullptr;
}

// Neither field is editable and both have blank texts; the two differ only in that kInertZero
// presets 0.
constexpr AuxField kInert{false, kBlankLabel, kBlankLabel, std::nullopt};
constexpr AuxField kInertZero{false, kBlankLabel, kBlankLabel, 0.0f};

}  // namespace

std::span<const MeasuredVariableEntry> MeasuredVariableList(int deviceType)
{
    if (deviceType == kUniversalDevice)
        return kMeasuredVariables;
    // Any device type other than the universal one gets a one-entry list holding only the
    // resistance entry.
    return std::span<const MeasuredVariableEntry>(&kMeasuredVariables[kResistance], 1);
}

const MeasuredVariableEntry* FindMeasuredVariable(int measuredVariable)
{
    // The measured variable is used directly as a position in kMeasuredVariables.
    return At(kMeasuredVariables, measuredVariable);
}

int InputCodeOf(int measuredVariable)
{
    const auto* entry = FindMeasuredVariable(measuredVariable);
    return entry ? entry->inputCode : kNone;
}

int MeasuredVariableOfInputCode(int inputCode)
{
    // Linear search in which the first entry with the code wins.
    for (const auto& entry : kMeasuredVariables)
        if (entry.inputCode == inputCode)
            return entry.measuredVariable;
    return kNone;
}

std::optional<std::string_view> LimitUnitOnOpening(int inputCode, bool rangeFlag)
{
    // Code 0 picks volts or millivolts by the range flag; codes 2 and 3 share the degree unit;
    // code 4 and unknown codes have no unit.
    switch (inputCode) {
    case 0: return rangeFlag ? texts::kVoltUnit : texts::kMillivoltUnit;
    case 1: return texts::kMilliampereUnit;
    case 2:
    case 3: return texts::kDegreeOpenedUnit;
    case 5: return texts::kOhmUnit;
    default: return std::nullopt;
    }
}

std::span<const ConnectionEntry> ConnectionList(int measuredVariable)
{
    switch (measuredVariable) {
    case kResistance: return kResistanceConnections;
    case kTemperature: return kTemperatureConnections;
    case kAverageTemperature: return kAverageTemperatureConnections;
    default: return {};
    }
}

int ConnectionCodeOf(int measuredVariable, int connectionIndex)
{
    // Voltage and current have no connection list and always encode as 0, whatever the index.
    if (measuredVariable == kVoltage || measuredVariable == kCurrent)
        return 0;
    const auto list = ConnectionList(measuredVariable);
    if (connectionIndex < 0 || connectionIndex >= static_cast<int>(list.size()))
        return kNone;
    return list[connectionIndex].code;
}

int ConnectionIndexOf(int connectionCode, int measuredVariable)
{
    switch (connectionCode) {
    // Several codes share a position: code 1 gives 0 for average temperature and 1 otherwise,
    // codes 5 and 7 both give 0, and code 6 gives 1.
    case 1: return measuredVariable == kAverageTemperature ? 0 : 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    case 5: return 0;
    case 6: return 1;
    case 7: return 0;
    default: return kNone;
    }
}

std::span<const SensorEntry> SensorList(int measuredVariable, int connectionIndex)
{
    // Average temperature always offers thermocouples; temperature offers thermocouples for
    // connections 0 and 1 and resistance thermometers for 2 to 4.
    if (measuredVariable == kAverageTemperature)
        return kThermocouples;
    if (measuredVariable != kTemperature)
        return {};
    if (connectionIndex == 0 || connectionIndex == 1)
        return kThermocouples;
    if (connectionIndex >= 2 && connectionIndex <= 4)
        return kResistanceThermometers;
    return {};
}

const SensorEntry* FindSensor(int sensorCode)
{
    // Thermocouples are searched first, so a code present in both tables resolves to the
    // thermocouple.
    for (const auto& s : kThermocouples)
        if (s.code == sensorCode)
            return &s;
    for (const auto& s : kResistanceThermometers)
        if (s.code == sensorCode)
            return &s;
    return nullptr;
}

int SensorIndexOf(int sensorCode)
{
    // Codes 1 to 10 give positions 0 to 9, 17 to 19 give 0 to 2, and 21 to 23 give 3 to 5 (e.g. 21
    // gives 21 - 18 = 3); codes 11 to 16 and 20 give kNone.
    if (sensorCode >= 1 && sensorCode <= 10)
        return sensorCode - 1;
    if (sensorCode >= 17 && sensorCode <= 19)
        return sensorCode - 17;
    if (sensorCode >= 21 && sensorCode <= 23)
        return sensorCode - 18;
    return kNone;
}

namespace {

const SensorEntry* RangeRow(int connectionIndex, int sensorIndex)
{
    // The same connection split as SensorList, applied to a single row.
    if (connectionIndex == 0 || connectionIndex == 1)
        return At(kThermocouples, sensorIndex);
    if (connectionIndex >= 2 && connectionIndex <= 4)
        return At(kResistanceThermometers, sensorIndex);
    return nullptr;
}

}  // namespace

std::optional<TemperatureRange> AllowedRange(int connectionIndex, int sensorIndex)
{
    const SensorEntry* row = RangeRow(connectionIndex, sensorIndex);
    if (!row)
        return std::nullopt;
    return TemperatureRange{row->rangeMin, row->rangeMax};
}

std::optional<float> MinimumSpan(int connectionIndex, int sensorIndex, float lowerLimit)
{
    const SensorEntry* row = RangeRow(connectionIndex, sensorIndex);
    if (!row)
        return std::nullopt;
    // Only the first thermocouple row narrows its minimum span, and only once the lower limit
    // exceeds kTypeBReducedSpanAbove.
    if (row == &kThermocouples[0] && lowerLimit > kTypeBReducedSpanAbove)
        return kTypeBReducedSpan;
    return row->minSpan;
}

bool CharacteristicSelectable(int characteristicCode, int deviceType, int measuredVariable)
{
    const bool kvt = deviceType == kKvtDevice;
    switch (characteristicCode) {
    // Code 0 is always selectable. Code 1 needs a non-KVT temperature input, and codes 2 and 3 a
    // non-KVT voltage, current or resistance input. Every other code is refused.
    case 0: return true;
    case 1: return !kvt && measuredVariable == kTemperature;
    case 2:
    case 3:
        return !kvt && (measuredVariable == kVoltage || measuredVariable == kCurrent ||
                        measuredVariable == kResistance);
    default: return false;
    }
}

std::optional<RangeFields> RangeFieldsFor(int measuredVariable, int connectionIndex)
{
    // An editable lead-resistance field in ohms with no preset, used by temperature connection 2.
    const AuxField lead{true, kLeadLabel, texts::kOhmUnit, std::nullopt};
    switch (measuredVariable) {
    case kVoltage:
    case kCurrent:
        return RangeFields{kInert, kInert};
    case kResistance:
        switch (connectionIndex) {
        case 0:
        case 1:
        case 4: return RangeFields{kInert, kInertZero};
        case 2: return RangeFields{kInert, AuxField{true, kLeadLabel, texts::kOhmUnit, 0.0f}};
        // Connection 3 shows the three-wire unit on a field that cannot be edited, preset 0.
        case 3: return RangeFields{kInert, AuxField{false, kBlankLabel, texts::kThreeWireUnit, 0.0f}};
        default: return std::nullopt;
        }
    case kTemperature:
        switch (connectionIndex) {
        case 0: return RangeFields{kInertZero, kInert};
        // Connection 1 makes the reference editable with a preset of 23.
        case 1: return RangeFields{AuxField{true, kReferenceLabel, texts::kReferenceUnit, 23.0f}, kInert};
        case 2: return RangeFields{kInertZero, lead};
        case 3:
        case 4: return RangeFields{kInertZero, kInert};
        default: return std::nullopt;
        }
    case kAverageTemperature:
        // Average temperature only has connection 0; every other index gives no layout.
        if (connectionIndex != 0)
            return std::nullopt;
        return RangeFields{AuxField{true, kAverageReferenceLabel, texts::kDegreeChosenUnit, 23.0f},
                           AuxField{true, kSensorCountLabel, kBlankLabel, 2.0f}};
    default:
        return std::nullopt;
    }
}

std::optional<RangeFields> RangeFieldsOnOpening(int measuredVariable, int connectionIndex)
{
    auto fields = RangeFieldsFor(measuredVariable, connectionIndex);
    if (!fields)
        return std::nullopt;
    // Opening shows the record's values, so nothing is preset; a few texts differ from
    // the ones a choice shows.
    fields->reference.preset.reset();
    fields->lead.preset.reset();
    if (fields->reference.editable) {
        fields->reference.label = kAverageReferenceLabel;
        fields->reference.unit = texts::kReferenceUnit;
    }
    if (measuredVariable == kResistance)
        fields->lead.unit = texts::kOhmUnit;
    return fields;
}

std::optional<OptionActivation> OptionsFor(int measuredVariable, int deviceType,
                                           bool tripPointInUse)
{
    const bool kvt = deviceType == kKvtDevice;
    OptionActivation a{};
    // Inverse operation is offered only on non-KVT devices.
    a.inverse = !kvt;
    switch (measuredVariable) {
    case kVoltage:
    case kCurrent:
        a.characteristics = {true, false, true, true};
        a.openCircuitModes = false;
        a.relayDisabled = false;
        a.relayEnergized = false;
        a.out2OpenCircuitEditable = false;
        a.out2OpenCircuitPreset = 0.0f;
        // Voltage and current return here with a fixed open-circuit value of 0; the other
        // variables fall through to an editable one preset to 110.
        return a;
    case kResistance:
        a.characteristics = {true, false, !kvt, !kvt};
        a.openCircuitModes = true;
        a.relayDisabled = !kvt;
        // The relay can only be preset energized while no trip point is in use.
        a.relayEnergized = !kvt && !tripPointInUse;
        break;
    case kTemperature:
        a.characteristics = {true, true, false, false};
        a.openCircuitModes = true;
        a.relayDisabled = true;
        a.relayEnergized = !tripPointInUse;
        break;
    case kAverageTemperature:
        a.characteristics = {true, false, false, false};
        a.openCircuitModes = true;
        a.relayDisabled = true;
        a.relayEnergized = !tripPointInUse;
        break;
    default:
        return std::nullopt;
    }
    a.out2OpenCircuitEditable = true;
    a.out2OpenCircuitPreset = 110.0f;
    return a;
}

const OutputSignalEntry* FindOutputSignal(int checkBox)
{
    // The first entry with that check box wins; none gives nullptr.
    for (const auto& entry : kOutputSignals)
        if (entry.checkBox == checkBox)
            return &entry;
    return nullptr;
}

}  // namespace q318::settings
