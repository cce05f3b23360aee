/*
 * Holds the fresh-document values of a ConfigRecord and two translations: between the device bits
 * of Out2Flags and a device type, and from an input code to its measured-variable index.
 */
#include "link/ConfigRecord.h"

namespace q318::link {

void ApplyDocumentDefaults(ConfigRecord& r)
{
    r.InputLow = 0.0f;
    r.InputHigh = 5.0f;
    r.Out2Min = 0.0f;
    r.Out2Max = 20.0f;
    r.ReferenceTemperature = 0.0f;
    r.SpareWord = 0;
    r.MeasuredVariableCopy = 0;
    r.Out2StartupValue = 0.0f;
    r.Out2Flags = kDefaultOut2Flags;
    r.Out2Type = 20;
    r.InputConfig = kDefaultInputConfig;
    r.SensorConfig = 0;
    r.ResponseTime = 0.7f;
    r.SensorMaxTemp = 0;
    r.LeadResistance = 0.0f;
    r.Out2OpenCircuitValue = 0.0f;
    r.AlarmConfig = 0;
    r.MeasuredVariable = 0;
    r.TripPointType = 0;
    r.TripPoint = 50.0f;
    r.Hysteresis = 0.5f;
    r.EnergizingDelay = 1.0f;
    r.DeenergizingDelay = 1.0f;
    // The table rises by 500 from -1000, so entry 0 is -1000, entry 2 is 0 and entry 26 is 12000.
    for (int i = 0; i < kTableSize; ++i)
        r.CharacteristicTable[i] = 500 * i - 1000;
}

byte WithDeviceBits(byte flags, int deviceType)
{
    // Both device bits are cleared first and the other bits are kept, so a Q318 leaves bits 0-1 at
    // 0 and 0x23 with kKvt gives 0x22.
    flags = out2_flags::kDeviceBits.Set(flags, 0);
    if (deviceType == kHx40b)
        flags = out2_flags::kHx40bBit.Switch(flags, true);
    else if (deviceType == kKvt)
        flags = out2_flags::kKvtBit.Switch(flags, true);
    return flags;
}

int DeviceTypeFromFlags(byte flags)
{
    // The Hx40b bit is tested first, so a byte with both device bits set reads as kHx40b.
    if (out2_flags::kHx40bBit.IsSet(flags))
        return kHx40b;
    if (out2_flags::kKvtBit.IsSet(flags))
        return kKvt;
    return kQ318;
}

int MeasuredVariableForInputCode(int inputCode)
{
    switch (inputCode) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 3;
    case 3: return 4;
    case 5: return 2;
    default: return -1;
    }
}

}  // namespace q318::link
