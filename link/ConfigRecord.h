#pragma once
#include <array>
#include <cstdint>

namespace q318::link {

using byte = std::uint8_t;

inline constexpr int kTableSize = 27;

enum DeviceKind : int { kHx40b = 0, kQ318 = 1, kKvt = 2 };

// One transducer's configuration. The link class derives from it so that the document's
// configuration and its connection are one object, while loads and decodes can still work
// on a scratch copy and commit it whole.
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
    byte Out2Flags = 0x20;
    byte Out2Type = 20;
    byte Out1Type = 20;
    byte MaxTap = 25;
    byte InputConfig = 0x40;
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

// Bit fields of the code bytes.
inline int InputCode(const ConfigRecord& r) { return r.InputConfig & 0x07; }
inline int CharacteristicCode(const ConfigRecord& r) { return (r.InputConfig >> 3) & 0x07; }
inline bool RangeFlag(const ConfigRecord& r) { return (r.InputConfig & 0x40) != 0; }
inline int SensorCode(const ConfigRecord& r) { return r.SensorConfig & 0x1F; }
inline int ConnectionCode(const ConfigRecord& r) { return (r.SensorConfig >> 5) & 0x07; }

// Device bits 0-1 of Out2Flags for a device type, and the device type they carry.
byte WithDeviceBits(byte out2Flags, int deviceType);
int DeviceTypeFromFlags(byte out2Flags);

// Measured-variable index for an input code; -1 for the codes that have none (4, 6, 7).
int MeasuredVariableForInputCode(int inputCode);

}  // namespace q318::link
