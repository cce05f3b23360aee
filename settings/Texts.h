/*
 * Holds the settings dialogs' texts as constexpr values, grouped into repeated texts namespace
 * blocks by where they appear. The range-field labels sit outside texts, directly in
 * q318::settings. CDlgTrip::OnOK uses the trip messages and the validation code uses the check
 * messages, each paired with a caption constant. The texts declared as const char* are printf
 * formats that ui::Format fills. The string_view texts are fixed and are copied into std::string
 * when a message box is built.
 */
#pragma once
#include <string_view>

// Every text the settings dialogs show: captions, control texts, list entries, labels, units
// and the messages of the checks on OK. They are the transducer tool's own words, spelling
// and blanks included, and must not be "corrected".
namespace q318::settings {

// Device selection.
namespace texts {
// The leading blanks are part of the value and are displayed exactly as stored.
inline constexpr std::string_view kDeviceSelctCaption = "                      Select Device type";
inline constexpr std::string_view kDeviceQ318 = "Vantor Q318-II";
inline constexpr std::string_view kDeviceHx40b = "Vantor HX-40B";
inline constexpr std::string_view kDeviceKvt = " Mervak KVT";
inline constexpr std::string_view kOk = "OK";
inline constexpr std::string_view kCancel = "Cancel";
}  // namespace texts

// Parameter settings: caption and the texts of the template's controls.
namespace texts {
inline constexpr std::string_view kConfigParCaption = "Parameter settings";
inline constexpr std::string_view kMeasuringTaskGroup = "Measuring Task (M)";
inline constexpr std::string_view kConnectionTypeLabel = "Connection Type";
inline constexpr std::string_view kSensorTypeLabel = "Sensor Type";
inline constexpr std::string_view kMeasuringRangeGroup = "Measuring range";
inline constexpr std::string_view kLowerLimitLabel = "Lower Limit";
inline constexpr std::string_view kUpperLimitLabel = "Upper Limit";
inline constexpr std::string_view kReferenceMaxLabel = "Reference max";
inline constexpr std::string_view kReferenceMinLabel = "Reference min";
inline constexpr std::string_view kCharacteristicsGroup = "Characteristics (Input/Output)";
inline constexpr std::string_view kChangeTable = "change";
inline constexpr std::string_view kAnalogOutputGroup = "Analog Output (A)";
inline constexpr std::string_view kMinimumLabel = "Minimum";
inline constexpr std::string_view kMaximumLabel = "Maximum";
inline constexpr std::string_view kStartupLabel = "Start-up Value";
inline constexpr std::string_view kOutputTypeLabel = "Out put type";
inline constexpr std::string_view kOutput2Column = "Output 2";
inline constexpr std::string_view kOutput1Column = "Output 1";
inline constexpr std::string_view kPercentUnit = "[%]";
inline constexpr std::string_view kCurrentBox = "Current";
inline constexpr std::string_view kVoltageBox = "Voltage";
inline constexpr std::string_view kDirectBox = "Directly";
inline constexpr std::string_view kInverseBox = "Inversly";
inline constexpr std::string_view kMinimumTapLabel = "Minimum Tap";
inline constexpr std::string_view kMaximumTapLabel = "Maximum Tap";
inline constexpr std::string_view kTapZeroBox = "0";
inline constexpr std::string_view kTapOneBox = "1";
inline constexpr std::string_view kMainsGroup = "Mains Ripple Frequency";
inline constexpr std::string_view kFrequency50Box = "Frequency 50 Hz";
inline constexpr std::string_view kFrequency60Box = "Frequency 60 Hz";
inline constexpr std::string_view kOpenCircuitGroup = "Open Circuit Signaling";
inline constexpr std::string_view kOutputToValueBox = "OutPut to Value ";
inline constexpr std::string_view kOutputHoldBox = "Output hold";
inline constexpr std::string_view kOutput2Short = "O/P 2";
inline constexpr std::string_view kOutput1Short = "O/P 1";
inline constexpr std::string_view kRelayDisabledBox = "Relay (K) disabled";
inline constexpr std::string_view kRelayEnergizedBox = "Relay (K) energized";
inline constexpr std::string_view kRelayDeenergizedBox = "Relay (K) denergized";
inline constexpr std::string_view kResponseTimeLabel = "Response Time";
inline constexpr std::string_view kSecondsUnit = "[S]";
inline constexpr std::string_view kLinearizedBox = "Linearized";
inline constexpr std::string_view kNonLinearBox = "NonLinear";
inline constexpr std::string_view kSquareRootBox = "Function Square Root";
inline constexpr std::string_view kPowerThreeHalvesBox = "x to the Power 3/2";
inline constexpr std::string_view kSpecialLinearBox = "Special (Linear output scaling)";
inline constexpr std::string_view kSpecialSquaredBox = "Special (squared output scaling)";
}  // namespace texts

// List entries.
namespace texts {
inline constexpr std::string_view kVoltageEntry = "Voltage";
inline constexpr std::string_view kCurrentEntry = "Current";
inline constexpr std::string_view kResistanceEntry = "Resistance";
inline constexpr std::string_view kTemperatureEntry = "Temperature";
inline constexpr std::string_view kAverageTemperatureEntry = "Average Temperature (Summation)";

// The trailing blanks on the 3-wire and 4-wire entries belong to the entries.
inline constexpr std::string_view kWfEntry = "With Resistance Transmitter WF";
inline constexpr std::string_view kWfDinEntry = "With Resistance Transmitter WF DIN";
inline constexpr std::string_view kTwoWireEntry = "in 2-Wire Connection";
inline constexpr std::string_view kThreeWireEntry = "in 3-Wire Connection ";
inline constexpr std::string_view kFourWireEntry = "in 4-Wire Connection ";
inline constexpr std::string_view kInternalCompEntry = "With thermocouple (internal comp)";
inline constexpr std::string_view kExternalCompEntry = "With thermocouple (external comp)";
inline constexpr std::string_view kRtdTwoWireEntry = "With Resistance thermometer(2-Wire)";
inline constexpr std::string_view kRtdThreeWireEntry = "With Resistance thermometer(3-Wire)";
inline constexpr std::string_view kRtdFourWireEntry = "With Resistance thermometer(4-Wire)";

inline constexpr std::string_view kTypeBEntry = "Type B (Pt30Rh/6PtRh)";
inline constexpr std::string_view kTypeEEntry = "Type E (NiCr/CuNi)";
inline constexpr std::string_view kTypeJEntry = "Type J(Fe/CuNi)";
inline constexpr std::string_view kTypeKEntry = "Type K(Nicr/NiAl)";
inline constexpr std::string_view kTypeLEntry = "Type L(Fe/CuNiDIN)";
inline constexpr std::string_view kTypeNEntry = "Type N(NiCrSi/NiSi)";
inline constexpr std::string_view kTypeREntry = "Type R(Pt13Rh/Pt)";
inline constexpr std::string_view kTypeSEntry = "Type S(Pt10Rh/Pt)";
inline constexpr std::string_view kTypeTEntry = "Type T(Cu/CuNi";
inline constexpr std::string_view kTypeUEntry = "Type U(Cu/CuNi DIN)";
inline constexpr std::string_view kPt100Entry = "Pt 100";
inline constexpr std::string_view kPt500Entry = "Pt 500";
inline constexpr std::string_view kPt1000Entry = "Pt 1000";
inline constexpr std::string_view kNi100Entry = "Ni 100";
inline constexpr std::string_view kNi500Entry = "Ni 500";
inline constexpr std::string_view kNi1000Entry = "Ni 1000";
}  // namespace texts

// Labels and units of the measuring-range fields.
inline constexpr std::string_view kBlankLabel = " ";
inline constexpr std::string_view kLeadLabel = "     Total lead Resistance ";
// kReferenceLabel and kAverageReferenceLabel differ only by one leading blank, so they are
// separate constants rather than one shared value.
inline constexpr std::string_view kReferenceLabel = "                Reference ";
inline constexpr std::string_view kAverageReferenceLabel = "                 Reference ";
inline constexpr std::string_view kSensorCountLabel = "                No. of Sensors ";

namespace texts {
inline constexpr std::string_view kVoltUnit = "V";
inline constexpr std::string_view kMillivoltUnit = "mV";
inline constexpr std::string_view kMilliampereUnit = "mA";
inline constexpr std::string_view kOhmUnit = "Ohm";
inline constexpr std::string_view kDegreeChosenUnit = "o C";    // limits when a temperature is chosen
inline constexpr std::string_view kDegreeOpenedUnit = "Deg C";  // limits when a temperature is opened
inline constexpr std::string_view kReferenceUnit = "o C ";      // reference of the external compensation
inline constexpr std::string_view kThreeWireUnit = "  ";        // fourth value after choosing 3-wire
}  // namespace texts

// Messages of the checks made on OK, each with its caption.
namespace texts {
// CheckParameters shows this when the lower limit is not below the upper one, including equal
// limits such as 10 and 10. It runs before any device-specific test.
inline constexpr std::string_view kLimitsOrder =
    "                                              Error \n\n Input Lower limit can not greater than or "
    "equal to Input Higher Limit";
inline constexpr std::string_view kLimitsOrderCaption = "LIMITS NOT ALLOWED!";

// WideResistance shows these two only for link::kKvt, picking the one that matches the lowest-tap
// setting. For example, a highest tap of 101 passes when counting from one and fails when counting
// from zero. Both are shown without an icon or caption.
inline constexpr std::string_view kTapsFromOne = "Allowed Max. Taps is between 2 to 101";
inline constexpr std::string_view kTapsFromZero = "Allowed Max. Taps is between 1 to 100";
// Shown when a non-zero lower limit gives Upper / Lower below 1.66667. For example, 1000 / 700 =
// 1.43 is refused, while 1000 / 500 = 2 passes.
inline constexpr std::string_view kResistanceRatio = "Upper limit to lower limit ratio is too high";
inline constexpr std::string_view kResistanceLimitsCaption = "Resistance Limits";
// Covers an upper limit above 25000 or a lower limit below 0 for the wide-resistance devices.
inline constexpr std::string_view kWideResistanceLimits = "Allowed Min/Max limits between 0 to 25000 Ohm";
inline constexpr std::string_view kResistanceSpanCaption = "Resistance Min.Span";
// For example, limits of 1000 and 1400 give a span of 400, which fails the 500 minimum.
inline constexpr std::string_view kWideResistanceSpan = "Minimum Span allowed is 500 Ohm";
// Tested only where the catalogue marks the fourth field editable for the chosen connection.
inline constexpr std::string_view kLeadRange60 = "Allowed range for Lead Resistance 0 to 60 Ohm";
inline constexpr std::string_view kLeadRange60Caption = "Lead resistance Range";
// Output 2's start-up value is always tested against this. Output 1's is tested only for
// link::kKvt.
inline constexpr std::string_view kStartupRange = "Allowed Range for Startup value\n\n         -10 to 110 [%]";
inline constexpr std::string_view kStartupCaption = "Startup value";
// Validation's Output tests current outputs in three steps: range, then maximum span, then minimum
// span. For example, -20 to 22 mA is inside ±22 but its span of 42 fails the maximum span.
inline constexpr std::string_view kOutputCurrentLimits =
    "Allowed range for Output -22 to 22 mA \n(allowed maximum span 40 mA)";
inline constexpr std::string_view kOutputCurrentLimitsCaption = "Output Current limits";
inline constexpr std::string_view kOutputCurrentMaxSpan = "Allowed Max Output span 40 mA";
inline constexpr std::string_view kOutputCurrentMaxSpanCaption = "Output Current Max.Span";
inline constexpr std::string_view kOutputCurrentMinSpan = "Allowed Min Output span 5 mA";
inline constexpr std::string_view kOutputCurrentMinSpanCaption = "Output Current Min.Span";
// Voltage outputs get only the range and minimum span tests. They have no maximum span message.
inline constexpr std::string_view kOutputVoltageLimits = "Allowed Min/Max for Output -12 to 15 V";
inline constexpr std::string_view kOutputVoltageLimitsCaption = "Output Voltage Limits";
inline constexpr std::string_view kOutputVoltageMinSpan = "Allowed Min Output span 4 V";
inline constexpr std::string_view kOutputVoltageMinSpanCaption = "Output Voltage Min.Span";

// Used once either limit lies beyond ±0.3 V. Inside that band, the millivolt messages below apply
// instead.
inline constexpr std::string_view kVoltageLimits = "Allowed Min/Max limits between -40 to +40 V";
inline constexpr std::string_view kVoltageLimitsCaption = "Voltage limits";
inline constexpr std::string_view kVoltageMinSpan = "Minimum Span allowed is 0.8 V";
inline constexpr std::string_view kVoltageMinSpanCaption = "Voltage Min Span";
inline constexpr std::string_view kVoltageMaxSpan = "Maximum Span allowed is 40 V";
inline constexpr std::string_view kVoltageMaxSpanCaption = "Voltage Max Span";
// Millivolt inputs are divided by 1000 before testing, so these messages state volts. For example,
// 50 to 200 mV becomes 0.05 to 0.2 V, a span of 0.15, which passes.
inline constexpr std::string_view kMillivoltMinSpan = "Minimum Span allowed is 0.006 V";
inline constexpr std::string_view kMillivoltMinSpanCaption = "Milli Volt Min.Span";
inline constexpr std::string_view kMillivoltMaxSpan = "Maximum Span allowed is 0.3 V";
inline constexpr std::string_view kMillivoltMaxSpanCaption = "Milli Volt Max.Span";

// The wide current rules apply once either limit lies beyond ±12 mA. The narrow band is tested
// only against kCurrentMinSpanNarrow.
inline constexpr std::string_view kCurrentLimits =
    "Allowed Min/Max limits between -50 to +100 mA\n(allowed maximum span 100 mA)";
inline constexpr std::string_view kCurrentLimitsCaption = "Current Limits";
inline constexpr std::string_view kCurrentMinSpanWide = "Minimum Span allowed is 12.5 mA";
inline constexpr std::string_view kCurrentMinSpanCaption = "Current Min.Span";
inline constexpr std::string_view kCurrentMaxSpan = "Maximum Span allowed is 100 mA";
inline constexpr std::string_view kCurrentMaxSpanCaption = "Current Max.Span";
inline constexpr std::string_view kCurrentMinSpanNarrow = "Minimum Span allowed is 0.19 mA";

// For Resistance, a span of 100 is required when the upper limit is above 740 Ohm, and 15
// otherwise. For example, 750 to 800 fails, while 680 to 700 passes.
inline constexpr std::string_view kResistanceLimits = "Allowed Min/Max limits between 0 to 5000 Ohm";
inline constexpr std::string_view kResistanceSpanWide = "Minimum Span allowed is 100 Ohm";
inline constexpr std::string_view kResistanceSpanNarrow = "Minimum Span allowed is 15 Ohm";

// printf-style halves of the temperature range message, joined after formatting.
inline constexpr const char* kTemperatureRangeFrom = "Allowed temperature range  %0.0f ";
// Formatted with the catalogue's range minimum and maximum and then appended. For example, -200
// and 850 give "Allowed temperature range  -200 to 850  o C".
inline constexpr const char* kTemperatureRangeTo = "to %0.0f  o C";
inline constexpr std::string_view kTemperatureCaption = "Temperature";
// Tested only where the catalogue marks the reference field editable. For an average temperature,
// it is shown under the average caption instead.
inline constexpr std::string_view kReferenceRange = "Allowed range for Reference 0 to 70  o C";
inline constexpr std::string_view kReferenceRangeCaption = "Reference temperature range";
// The per-lead limit for temperature inputs, checked where the fourth field is editable.
inline constexpr std::string_view kLeadRange30 = "Allowed range for Lead Resistance 0 to 30 Ohm/Lead";
inline constexpr std::string_view kLeadRange30Caption = "Lead resistance ragne";
// Filled with the catalogue's minimum span for the current lower limit. For example, 5 gives
// "Minimum span allowed is 5.000".
inline constexpr const char* kMinimumSpan = "Minimum span allowed is %2.3f";
inline constexpr std::string_view kSpanCaption = "Span";
// Not a failure. Temperature stores it in ParameterCheck::typeBNote only after every test has
// passed, for sensor index 0 with connection index 0.
inline constexpr std::string_view kTypeBNote =
    "Thermocouple Type B internal compensated \nwill be treated as external compensated \nwith reference 0 Deg C";
inline constexpr std::string_view kTypeBNoteCaption = "Thermocouple Type B (internal)";
inline constexpr std::string_view kAverageTemperatureCaption = "Average temperature";
// For an average temperature, the fourth field holds this sensor count, and it is tested even
// where the lead field would not be editable.
inline constexpr std::string_view kSensorCount = "Allowed range for No. of Sensors 2 to 63 ";
inline constexpr std::string_view kSensorCountCaption = "Number of Sensors";

// A choice the catalogue does not hold (a damaged record or list): OK is refused.
inline constexpr std::string_view kUnknownChoice =
    "The measuring task shown is not complete: choose the measured variable, the connection "
    "and the sensor again.";
// This caption and kUnknownChoice above go out through Unknown() in the validation code whenever a
// catalogue lookup comes back empty or a device type or measured variable has no case.
inline constexpr std::string_view kUnknownChoiceCaption = "Parameter settings";
}  // namespace texts

// Trip point settings: one box per value out of range, in this order.
namespace texts {
// CDlgTrip::OnOK shows these through Prompt().Message with default icon, buttons and caption, one
// box per failing value.
inline constexpr std::string_view kTripPointRange = "Allowed range for Trip Point \n\n     -10.00 to 110.00 [%]";
inline constexpr std::string_view kHysteresisRange = "Allowed range for Hysteresis \n\n     0.50 to 60.00 []";
inline constexpr std::string_view kEnergizingDelayRange = "Allowed range for Energizing Delay \n\n    1.00 to 60.00 [s]";
inline constexpr std::string_view kDeenergizingDelayRange =
    "Allowed range for Deenergizing Delay \n\n      1.00 to 60.00 [s]";
// printf formats: the trip point and the hysteresis do not fit together.
inline constexpr const char* kLowAlarmTripRange = "Allowed Trip point range is -10 to %2.2f  ";
// This format and kLowAlarmTripRange are filled with the bound that the chosen hysteresis leaves
// open. For example, hysteresis 20 gives 90.00 for a low alarm and 10.00 for a high alarm.
inline constexpr const char* kHighAlarmTripRange = "Allowed Trip point range is %2.2f to 110  ";
// Shared by the two trip point and hysteresis pairing checks.
inline constexpr std::string_view kOutOfRangeCaption = "Error: Out of Range ";
}  // namespace texts

}  // namespace q318::settings
