#pragma once

// The texts the service dialogs show, exactly as the device family's users know them.
namespace q318::service::msg {

// Output simulation: the range of a driven value, and the note on a mode change.
inline constexpr const char* kCurrentRange = "Allowed range for current output is -35 to 35 mA";
inline constexpr const char* kCurrentRangeCaption = "Current output not withing band";
inline constexpr const char* kVoltageRange = "Allowed range for voltage output is -30 to 30 V ";
inline constexpr const char* kVoltageRangeCaption = "Voltage output not withing band";
inline constexpr const char* kDipSwitch = "Make sure, DIP switch settings are changed";
inline constexpr const char* kUnitCurrent = "mA";
inline constexpr const char* kUnitVoltage = "V";

}  // namespace q318::service::msg
