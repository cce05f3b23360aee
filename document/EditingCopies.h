#pragma once
#include <array>

#include "link/ConfigRecord.h"

namespace doc {

// Working fields of the parameter settings that the document keeps in step with the record
// at fixed points (file load, read-back, the dialog's OK).
struct ParameterCopy {
    float InputLow = 0.0f;
    float InputHigh = 5.0f;
    float Out2Min = 0.0f;
    float Out2Max = 20.0f;
    float ReferenceTemperature = 0.0f;
    float Out2StartupValue = 0.0f;
    comm::byte Out2Flags = 0xA0;
    comm::byte Out2Type = 20;
    comm::byte InputConfig = 0x40;
    comm::byte SensorConfig = 0;
    float ResponseTime = 0.7f;
    int SensorMaxTemp = 0;
    float LeadResistance = 0.0f;
    float Out2OpenCircuitValue = 0.0f;
    comm::byte AlarmConfig = 0;
    int MeasuredVariable = 0;
    float Out1Min = 0.0f;
    float Out1Max = 20.0f;
    std::array<int, comm::kTableSize> CharacteristicTable{};
    int DeviceType = comm::kQ318;
};

// Working fields of the trip point settings.
struct TripCopy {
    comm::byte TripPointType = 0;
    float TripPoint = 50.0f;
    float Hysteresis = 0.5f;
    float EnergizingDelay = 1.0f;
    float DeenergizingDelay = 1.0f;
};

}  // namespace doc
