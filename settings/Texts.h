#pragma once
#include <string_view>

// Every text the settings dialogs show: captions, control texts, list entries, labels, units
// and the messages of the checks on OK. They are the transducer tool's own words, spelling
// and blanks included, and must not be "corrected".
namespace q318::settings {

// Trip point settings: one box per value out of range, in this order.
namespace texts {
inline constexpr std::string_view kTripPointRange = "Allowed range for Trip Point \n\n     -10.00 to 110.00 [%]";
inline constexpr std::string_view kHysteresisRange = "Allowed range for Hysteresis \n\n     0.50 to 60.00 []";
inline constexpr std::string_view kEnergizingDelayRange = "Allowed range for Energizing Delay \n\n    1.00 to 60.00 [s]";
inline constexpr std::string_view kDeenergizingDelayRange =
    "Allowed range for Deenergizing Delay \n\n      1.00 to 60.00 [s]";
// printf formats: the trip point and the hysteresis do not fit together.
inline constexpr std::string_view kLowAlarmTripRange = "Allowed Trip point range is -10 to %2.2f  ";
inline constexpr std::string_view kHighAlarmTripRange = "Allowed Trip point range is %2.2f to 110  ";
inline constexpr std::string_view kOutOfRangeCaption = "Error: Out of Range ";
}  // namespace texts

}  // namespace q318::settings
