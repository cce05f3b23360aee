#pragma once
#include <string>

#include "ui/Format.h"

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

// Adjustment of an output's zero and span.
inline constexpr const char* kSpanZeroCaption = "Adjustment Span/Zero";
inline constexpr const char* kStore = "Store";
inline constexpr const char* kExit = "Exit";
inline constexpr const char* kOutput2 = "Out put 2";
inline constexpr const char* kOutput1 = "Out put 1";
inline constexpr const char* kOriginal = "Original ....";
inline constexpr const char* kOriginalRange = "{            0.00 ...........................20.00         }";
inline constexpr const char* kModifiedTo = "Modified to....";
inline constexpr const char* kEntryFormat = "%2.3f";
// The modified text as the read-back at opening shows it, and as Store shows it.
inline constexpr const char* kModifiedAtOpening = "%2.3f    ........    %2.3f";
inline constexpr const char* kModifiedAtStore = "%2.3f    ........  %2.3f";
inline constexpr const char* kSpanBand = "Span should be between";
inline constexpr const char* kZeroBand = "Zero value should be between";
inline constexpr const char* kBandFormat = "%1.2f and %1.2f";

// What a service action has just done, for the status line; the boxes of a failure have
// said why already.
inline std::string OutputDriven(int output, float value, bool current)
{
    return ui::Format("Output %d driven to %.3f %s", output, static_cast<double>(value),
                      current ? kCurrentUnit : kVoltageUnit);
}
inline std::string OutputNotDriven(int output)
{
    return "Output " + std::to_string(output) + " was not driven";
}
inline std::string RelaySwitched(bool on)
{
    return on ? "Relay switched on" : "Relay switched off";
}
inline std::string RelayNotSwitched(bool on)
{
    return on ? "Relay was not switched on" : "Relay was not switched off";
}
inline constexpr const char* kSimulationEnded = "Simulation ended; the outputs follow the input again";
inline constexpr const char* kSimulationNotEnded = "Simulation could not be ended; the device may still be simulating";
inline std::string TrimStored(int output)
{
    return "Zero and span of output " + std::to_string(output) + " stored in the device";
}
inline std::string TrimNotStored(int output)
{
    return "Zero and span of output " + std::to_string(output) + " were not stored";
}
inline constexpr const char* kAdjustmentEnded = "Adjustment ended; the stored zero and span apply again";
inline constexpr const char* kAdjustmentNotEnded = "Adjustment could not be ended; the device may still use the live trim";

}  // namespace q318::service::texts
