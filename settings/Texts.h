#pragma once
// The texts the settings dialogs show, exactly as the person sees them (blanks included).

namespace q318::settings::texts {

// Trip point settings: one box per value out of range, in this order.
inline constexpr const char* kTripPointRange = "Allowed range for Trip Point \n\n     -10.00 to 110.00 [%]";
inline constexpr const char* kHysteresisRange = "Allowed range for Hysteresis \n\n     0.50 to 60.00 []";
inline constexpr const char* kEnergizingDelayRange = "Allowed range for Energizing Delay \n\n    1.00 to 60.00 [s]";
inline constexpr const char* kDeenergizingDelayRange = "Allowed range for Deenergizing Delay \n\n      1.00 to 60.00 [s]";
// printf formats: the trip point and the hysteresis do not fit together.
inline constexpr const char* kLowAlarmTripRange = "Allowed Trip point range is -10 to %2.2f  ";
inline constexpr const char* kHighAlarmTripRange = "Allowed Trip point range is %2.2f to 110  ";
inline constexpr const char* kOutOfRangeCaption = "Error: Out of Range ";

}  // namespace q318::settings::texts
