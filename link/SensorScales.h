#pragma once
#include <array>

namespace q318::link {

// Full scale of each temperature sensor in degrees C, by SensorCode (bits 0-4 of
// SensorConfig): the download and read-back encode a sensor's limits against it, and the
// catalogue stores it as the sensor's SensorMaxTemp. One table, so the two never disagree.
struct SensorScale {
    int code;
    int fullScale;
};

inline constexpr std::array<SensorScale, 16> kSensorFullScales{{
    {1, 1820}, {2, 1000}, {3, 1200}, {4, 1372}, {5, 900}, {6, 1300}, {7, 1769}, {8, 1769},
    {9, 400}, {10, 600},                                   // thermocouples B E J K L N R S T U
    {17, 850}, {18, 850}, {19, 850},                       // Pt 100, Pt 500, Pt 1000
    {21, 180}, {22, 180}, {23, 180},                       // Ni 100, Ni 500, Ni 1000
}};

// 0 for codes without a sensor.
constexpr int SensorFullScale(int sensorCode)
{
    for (const SensorScale& s : kSensorFullScales)
        if (s.code == sensorCode)
            return s.fullScale;
    return 0;
}

}  // namespace q318::link
