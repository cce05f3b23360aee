#pragma once
#include <array>
#include <cstdint>

namespace q318::link {

using byte = std::uint8_t;

inline constexpr int kTableSize = 27;

enum DeviceKind : int { kHx40b = 0, kQ318 = 1, kKvt = 2 };

// One field of a configuration byte: `width` bits from bit `shift`. Set and Switch keep every
// other bit of the byte as it was.
struct BitField {
    int shift;
    int width;

    constexpr int Mask() const { return ((1 << width) - 1) << shift; }
    constexpr int Get(int value) const { return (value & Mask()) >> shift; }
    constexpr bool IsSet(int value) const { return (value & Mask()) != 0; }
    template <typename T>
    constexpr T Set(T value, int field) const
    {
        return static_cast<T>((value & ~Mask()) | (((field & ((1 << width) - 1)) << shift)));
    }
    template <typename T>
    constexpr T Switch(T value, bool on) const
    {
        return static_cast<T>(on ? (value | Mask()) : (value & ~Mask()));
    }
};

// The bit layout of every configuration byte, in one place.
namespace input_config {
inline constexpr BitField kInputCode{0, 3};
inline constexpr BitField kCharacteristicCode{3, 3};
inline constexpr BitField kRangeFlag{6, 1};   // high input range
inline constexpr BitField kSixtyHertz{7, 1};  // mains ripple 60 Hz, else 50 Hz
}  // namespace input_config

namespace sensor_config {
inline constexpr BitField kSensorCode{0, 5};
inline constexpr BitField kConnectionCode{5, 3};
}  // namespace sensor_config

namespace alarm_config {
inline constexpr BitField kRelayMode{0, 2};        // relay on open circuit: 0 off, 1 energized, 2 de-energized
inline constexpr BitField kOpenCircuitMode{2, 1};  // outputs on open circuit: 1 hold, 0 open-circuit value
}  // namespace alarm_config

namespace out2_flags {
inline constexpr BitField kDeviceBits{0, 2};
inline constexpr BitField kHx40bBit{0, 1};
inline constexpr BitField kKvtBit{1, 1};
inline constexpr BitField kOut2Current{5, 1};  // else voltage
inline constexpr BitField kOut2Inverse{6, 1};  // else direct
inline constexpr BitField kOut1Current{7, 1};  // else voltage
}  // namespace out2_flags

namespace max_tap {
// Set when the lowest tap is numbered 1: the byte then holds the highest tap + 127.
inline constexpr BitField kLowestTapIsOne{7, 1};
inline constexpr int kLowestTapOneOffset = 127;
}  // namespace max_tap

namespace trip_point_type {
inline constexpr BitField kLedOn{0, 1};
inline constexpr BitField kRelayEnergized{1, 1};
inline constexpr BitField kAlarm{2, 2};
inline constexpr int kLowAlarm = 1, kHighAlarm = 2;  // values of kAlarm
inline constexpr int kNotUsed = 0;
// The code of a low or high alarm with its relay and LED settings.
constexpr int AlarmCode(int alarm, bool relayEnergized, bool ledOn)
{
    return kLedOn.Switch(kRelayEnergized.Switch(kAlarm.Set(0, alarm), relayEnergized), ledOn);
}
// A code the trip point dialog can produce: a low or high alarm with its relay and LED bits.
constexpr bool IsAlarmCode(int code)
{
    return (code & ~(kLedOn.Mask() | kRelayEnergized.Mask() | kAlarm.Mask())) == 0 &&
           (kAlarm.Get(code) == kLowAlarm || kAlarm.Get(code) == kHighAlarm);
}
}  // namespace trip_point_type

// The bytes of a fresh record: output 2 current and direct; voltage, linearized, high range, 50 Hz.
inline constexpr byte kDefaultOut2Flags = static_cast<byte>(out2_flags::kOut2Current.Mask());
inline constexpr byte kDefaultInputConfig = static_cast<byte>(input_config::kRangeFlag.Mask());

// One transducer's configuration. The document holds it; the link sends the frame built from
// it and hands back the image it reads, so loads and decodes work on a scratch copy and the
// document commits it whole.
struct ConfigRecord {
    int ReadBackVariable = 0;
    int DeviceType = kQ318;
    int DeviceChanged = 0;
    int MinTapIsOne = 0;
    float InputLow = 0.0f;
    float InputHigh = 5.0f;
    float Out2Min = 0.0f;
    float Out1Min = 0.0f;
    float Out2Max = 20.0f;
    float Out1Max = 20.0f;
    float ReferenceTemperature = 0.0f;
    float Out1OpenCircuitValue = 0.0f;
    float Out1StartupValue = 0.0f;
    int SpareWord = 0;
    int MeasuredVariableCopy = 0;
    float Out2StartupValue = 0.0f;
    byte Out2Flags = kDefaultOut2Flags;
    byte Out2Type = 20;
    byte Out1Type = 20;
    byte MaxTap = 25;
    byte InputConfig = kDefaultInputConfig;
    byte SensorConfig = 0;
    float ResponseTime = 0.7f;
    int SensorMaxTemp = 0;
    float LeadResistance = 0.0f;
    float Out2OpenCircuitValue = 0.0f;
    byte AlarmConfig = 0;
    byte TripPointType = 0;
    float TripPoint = 0.0f;
    float Hysteresis = 0.0f;
    float EnergizingDelay = 0.0f;
    float DeenergizingDelay = 0.0f;
    int MeasuredVariable = 0;
    std::array<int, kTableSize> CharacteristicTable{};

    bool operator==(const ConfigRecord&) const = default;
};

// The values of a fresh document; the document constructor and New share them.
void ApplyDocumentDefaults(ConfigRecord& record);

// The record's bit fields by name.
inline int InputCode(const ConfigRecord& r) { return input_config::kInputCode.Get(r.InputConfig); }
inline int CharacteristicCode(const ConfigRecord& r) { return input_config::kCharacteristicCode.Get(r.InputConfig); }
inline bool RangeFlag(const ConfigRecord& r) { return input_config::kRangeFlag.IsSet(r.InputConfig); }
inline bool SixtyHertz(const ConfigRecord& r) { return input_config::kSixtyHertz.IsSet(r.InputConfig); }
inline int SensorCode(const ConfigRecord& r) { return sensor_config::kSensorCode.Get(r.SensorConfig); }
inline int ConnectionCode(const ConfigRecord& r) { return sensor_config::kConnectionCode.Get(r.SensorConfig); }
inline int RelayMode(const ConfigRecord& r) { return alarm_config::kRelayMode.Get(r.AlarmConfig); }
inline bool OutputsHold(const ConfigRecord& r) { return alarm_config::kOpenCircuitMode.IsSet(r.AlarmConfig); }
inline bool Out2Current(const ConfigRecord& r) { return out2_flags::kOut2Current.IsSet(r.Out2Flags); }
inline bool Out2Inverse(const ConfigRecord& r) { return out2_flags::kOut2Inverse.IsSet(r.Out2Flags); }
inline bool Out1Current(const ConfigRecord& r) { return out2_flags::kOut1Current.IsSet(r.Out2Flags); }
inline bool LowestTapIsOne(const ConfigRecord& r) { return max_tap::kLowestTapIsOne.IsSet(r.MaxTap); }

// Device bits 0-1 of Out2Flags for a device type, and the device type they carry.
byte WithDeviceBits(byte out2Flags, int deviceType);
int DeviceTypeFromFlags(byte out2Flags);

// Measured-variable index for an input code; -1 for the codes that have none (4, 6, 7).
int MeasuredVariableForInputCode(int inputCode);

}  // namespace q318::link
