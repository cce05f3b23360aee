#pragma once

// Captions, labels and messages of the service dialogs, exactly as the device family's users
// know them (blanks and spelling included).
namespace q318::service::texts {

inline constexpr const char* kCurrentUnit = "mA";
inline constexpr const char* kVoltageUnit = "V";

// Output simulation: the band of a driven value, and the note on a mode change.
inline constexpr const char* kOutputSimulationCaption = "Output Simulation";
inline constexpr const char* kCurrentBand = "Allowed range for current output is -35 to 35 mA";
inline constexpr const char* kCurrentBandCaption = "Current output not withing band";
inline constexpr const char* kVoltageBand = "Allowed range for voltage output is -30 to 30 V ";
inline constexpr const char* kVoltageBandCaption = "Voltage output not withing band";
inline constexpr const char* kDipSwitch = "Make sure, DIP switch settings are changed";

}  // namespace q318::service::texts
