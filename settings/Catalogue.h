#pragma once
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "settings/Texts.h"
#include "link/ConfigRecord.h"
#include "link/SensorScales.h"

// The measuring tasks the transducers offer and how each choice is encoded in the record's
// code bytes. Constant data only; the parameter settings, the trip point dialog, the view and
// the report all read the same rows. Lookups take list positions or device codes and answer
// nullptr / -1 / nullopt for anything the tables do not hold, so callers can keep the previous
// choice instead of guessing.
namespace q318::settings {

inline constexpr int kNone = -1;

// Measured variables (the list position on the universal transducer).
enum MeasuredVariableIndex : int {
    kVoltage = 0,
    kCurrent = 1,
    kResistance = 2,
    kTemperature = 3,
    kAverageTemperature = 4,
};

struct MeasuredVariableEntry {
    int measuredVariable;
    std::string_view text;      // list text
    int inputCode;              // bits 0-2 of InputConfig
    std::string_view unit;      // unit of the limits when the entry is chosen
    float presetLow;
    float presetHigh;
};

inline constexpr std::array<MeasuredVariableEntry, 5> kMeasuredVariables{{
    {kVoltage, texts::kVoltageEntry, 0, texts::kVoltUnit, 0.0f, 10.0f},
    {kCurrent, texts::kCurrentEntry, 1, texts::kMilliampereUnit, 0.0f, 20.0f},
    {kResistance, texts::kResistanceEntry, 5, texts::kOhmUnit, 0.0f, 1000.0f},
    {kTemperature, texts::kTemperatureEntry, 2, texts::kDegreeChosenUnit, 0.0f, 1000.0f},
    {kAverageTemperature, texts::kAverageTemperatureEntry, 3, texts::kDegreeChosenUnit, 0.0f, 1000.0f},
}};

struct ConnectionEntry {
    std::string_view text;
    int code;  // ConnectionCode, bits 5-7 of SensorConfig
};

inline constexpr std::array<ConnectionEntry, 5> kResistanceConnections{{
    {texts::kWfEntry, 5},
    {texts::kWfDinEntry, 6},
    {texts::kTwoWireEntry, 2},
    {texts::kThreeWireEntry, 3},
    {texts::kFourWireEntry, 4},
}};

inline constexpr std::array<ConnectionEntry, 5> kTemperatureConnections{{
    {texts::kInternalCompEntry, 7},
    {texts::kExternalCompEntry, 1},
    {texts::kRtdTwoWireEntry, 2},
    {texts::kRtdThreeWireEntry, 3},
    {texts::kRtdFourWireEntry, 4},
}};

inline constexpr std::array<ConnectionEntry, 1> kAverageTemperatureConnections{{
    {texts::kExternalCompEntry, 1},
}};

struct SensorEntry {
    std::string_view text;      // list text
    std::string_view formText;  // short name on the form and the report
    int code;                   // SensorCode, bits 0-4 of SensorConfig
    int maxTemp;                // SensorMaxTemp written when the sensor is chosen: its full scale
    float upperPreset;          // the lower preset is 0 for every sensor
    float rangeMin;             // allowed range, deg C
    float rangeMax;
    float minSpan;              // type B: see MinimumSpan
};

inline constexpr std::array<SensorEntry, 10> kThermocouples{{
    {texts::kTypeBEntry, "Type B", 1, link::SensorFullScale(1), 1000.0f, 0.0f, 1820.0f, 1000.0f},
    {texts::kTypeEEntry, "Type E", 2, link::SensorFullScale(2), 400.0f, -270.0f, 1000.0f, 100.0f},
    {texts::kTypeJEntry, "Type J", 3, link::SensorFullScale(3), 400.0f, -210.0f, 1200.0f, 120.0f},
    {texts::kTypeKEntry, "Type K", 4, link::SensorFullScale(4), 400.0f, -270.0f, 1372.0f, 130.0f},
    {texts::kTypeLEntry, "Type L", 5, link::SensorFullScale(5), 400.0f, -200.0f, 900.0f, 100.0f},
    {texts::kTypeNEntry, "Type N", 6, link::SensorFullScale(6), 400.0f, -270.0f, 1300.0f, 180.0f},
    {texts::kTypeREntry, "Type R", 7, link::SensorFullScale(7), 600.0f, -50.0f, 1769.0f, 550.0f},
    {texts::kTypeSEntry, "Type S", 8, link::SensorFullScale(8), 600.0f, -50.0f, 1769.0f, 580.0f},
    {texts::kTypeTEntry, "Type T", 9, link::SensorFullScale(9), 400.0f, -270.0f, 400.0f, 120.0f},
    {texts::kTypeUEntry, "Type U", 10, link::SensorFullScale(10), 400.0f, -200.0f, 600.0f, 120.0f},
}};

// Nickel sensors store SensorMaxTemp 180 although their allowed range reaches 250.
inline constexpr std::array<SensorEntry, 6> kResistanceThermometers{{
    {texts::kPt100Entry, "Pt 100", 17, link::SensorFullScale(17), 250.0f, -200.0f, 850.0f, 100.0f},
    {texts::kPt500Entry, "Pt 500", 18, link::SensorFullScale(18), 250.0f, -200.0f, 850.0f, 130.0f},
    {texts::kPt1000Entry, "Pt 1000", 19, link::SensorFullScale(19), 250.0f, -200.0f, 850.0f, 130.0f},
    {texts::kNi100Entry, "Ni 100", 21, link::SensorFullScale(21), 150.0f, -60.0f, 250.0f, 100.0f},
    {texts::kNi500Entry, "Ni 500", 22, link::SensorFullScale(22), 150.0f, -60.0f, 250.0f, 100.0f},
    {texts::kNi1000Entry, "Ni 1000", 23, link::SensorFullScale(23), 150.0f, -60.0f, 250.0f, 100.0f},
}};

inline constexpr float kTypeBReducedSpan = 500.0f;
inline constexpr float kTypeBReducedSpanAbove = 499.0f;

// A check box of an option group with the code it stands for.
struct OptionEntry {
    int value;
    int checkBox;
    std::string_view text;
};

// CharacteristicCode, bits 3-5 of InputConfig. Codes 4 and 5 are hidden in the template.
inline constexpr std::array<OptionEntry, 6> kCharacteristics{{
    {0, 1088, texts::kLinearizedBox},
    {1, 1089, texts::kNonLinearBox},
    {2, 1090, texts::kSquareRootBox},
    {3, 1091, texts::kPowerThreeHalvesBox},
    {4, 1092, texts::kSpecialLinearBox},
    {5, 1093, texts::kSpecialSquaredBox},
}};

// OpenCircuitMode, bit 2 of AlarmConfig.
inline constexpr std::array<OptionEntry, 2> kOpenCircuitModes{{
    {0, 1094, texts::kOutputToValueBox},
    {1, 1095, texts::kOutputHoldBox},
}};

// RelayMode, bits 0-1 of AlarmConfig. 1 and 2 take the relay for open-circuit signalling.
inline constexpr std::array<OptionEntry, 3> kRelayModes{{
    {0, 1142, texts::kRelayDisabledBox},
    {1, 1143, texts::kRelayEnergizedBox},
    {2, 1144, texts::kRelayDeenergizedBox},
}};

// Bit 7 of InputConfig.
inline constexpr std::array<OptionEntry, 2> kMainsFrequencies{{
    {0, 1085, texts::kFrequency50Box},
    {1, 1086, texts::kFrequency60Box},
}};

inline constexpr int kFullScaleCurrent = 20;
inline constexpr int kFullScaleVoltage = 15;

struct OutputSignalEntry {
    int output;          // 2: every device; 1: the tap-position transducer only
    int checkBox;
    std::string_view text;
    int flagBit;         // bit of Out2Flags
    bool flagSet;        // the bit's value for this choice
    int fullScale;       // Out2Type / Out1Type; 0 for the direction boxes
    std::string_view unit;
    float presetMin;
    float presetMax;
};

inline constexpr std::array<OutputSignalEntry, 6> kOutputSignals{{
    {2, 1074, texts::kCurrentBox,
     link::out2_flags::kOut2Current.Mask(), true, kFullScaleCurrent, texts::kMilliampereUnit, 0.0f, 20.0f},
    {2, 1075, texts::kVoltageBox,
     link::out2_flags::kOut2Current.Mask(), false, kFullScaleVoltage, texts::kVoltUnit, 0.0f, 10.0f},
    {2, 1077, texts::kDirectBox, link::out2_flags::kOut2Inverse.Mask(), false, 0, "", 0.0f, 0.0f},
    {2, 1076, texts::kInverseBox, link::out2_flags::kOut2Inverse.Mask(), true, 0, "", 0.0f, 0.0f},
    {1, 1083, texts::kCurrentBox,
     link::out2_flags::kOut1Current.Mask(), true, kFullScaleCurrent, texts::kMilliampereUnit, 0.0f, 20.0f},
    {1, 1084, texts::kVoltageBox,
     link::out2_flags::kOut1Current.Mask(), false, kFullScaleVoltage, texts::kVoltUnit, 0.0f, 10.0f},
}};

// One of the two auxiliary values of the measuring range (edit 1006 with label 1154 and
// unit 1068; edit 1009 with label 1146 and unit 1010).
struct AuxField {
    bool editable;
    std::string_view label;
    std::string_view unit;
    std::optional<float> preset;  // empty: the field keeps its value
};

struct RangeFields {
    AuxField reference;  // third value: ReferenceTemperature
    AuxField lead;       // fourth value: LeadResistance, or the number of sensors
};


// Which check boxes and fields a measured variable leaves active.
struct OptionActivation {
    std::array<bool, 4> characteristics;  // codes 0..3; 4 and 5 are never shown
    bool openCircuitModes;                // "OutPut to Value " / "Output hold"
    bool relayDisabled;
    bool relayEnergized;                  // "Relay (K) energized" and "Relay (K) denergized"
    bool out2OpenCircuitEditable;         // edit 1064
    float out2OpenCircuitPreset;
    bool inverse;                         // "Inversly"
};

// Measured variables offered on a device type: all five on the universal transducer, the
// Resistance row alone (at list position 0) on the HX-40B and the tap-position transducer.
std::span<const MeasuredVariableEntry> MeasuredVariableList(int deviceType);

const MeasuredVariableEntry* FindMeasuredVariable(int measuredVariable);
int InputCodeOf(int measuredVariable);               // kNone for unknown
int MeasuredVariableOfInputCode(int inputCode);      // kNone for 4, 6, 7 and out of range

// Unit of the limits when an existing configuration is opened; nullopt for unknown codes.
std::optional<std::string_view> LimitUnitOnOpening(int inputCode, bool rangeFlag);

std::span<const ConnectionEntry> ConnectionList(int measuredVariable);
// 0 for voltage and current (no connection); kNone for a position the list lacks.
int ConnectionCodeOf(int measuredVariable, int connectionIndex);
// List position of a ConnectionCode; kNone for 0 and unknown codes.
int ConnectionIndexOf(int connectionCode, int measuredVariable);

// Thermocouples for the thermocouple connections, resistance thermometers for the others.
std::span<const SensorEntry> SensorList(int measuredVariable, int connectionIndex);
const SensorEntry* FindSensor(int sensorCode);
int SensorIndexOf(int sensorCode);  // 1..10 -> 0..9, 17..19 -> 0..2, 21..23 -> 3..5, else kNone

struct TemperatureRange {
    float min;
    float max;
};
std::optional<TemperatureRange> AllowedRange(int connectionIndex, int sensorIndex);
std::optional<float> MinimumSpan(int connectionIndex, int sensorIndex, float lowerLimit);

// Codes 0..3 by their rule; 4, 5 and anything else are never selectable.
bool CharacteristicSelectable(int characteristicCode, int deviceType, int measuredVariable);

// The fields as a choice in the lists sets them (with their presets) ...
std::optional<RangeFields> RangeFieldsFor(int measuredVariable, int connectionIndex);
// ... and as the opening of a stored configuration shows them: no presets, and the
// reference labelled as for the average temperature.
std::optional<RangeFields> RangeFieldsOnOpening(int measuredVariable, int connectionIndex);
std::optional<OptionActivation> OptionsFor(int measuredVariable, int deviceType,
                                           bool tripPointInUse);

const OutputSignalEntry* FindOutputSignal(int checkBox);

}  // namespace q318::settings
