#include "settings/ConfigPar.h"

namespace q318::settings {

using namespace configpar;

ui::DialogTemplate CConfigPar::MakeTemplate()
{
    using namespace ui;
    constexpr unsigned kOff = kHidden | kDisabled;
    DialogTemplate t;
    t.id = kConfigParTemplate;
    t.caption = "Parameter settings";
    t.width = 476;
    t.height = 290;
    t.controls = {
        {kIdOk, ControlKind::Button, "OK", 387, 19, 74, 22},
        {kIdCancel, ControlKind::Button, "Cancel", 387, 54, 74, 22},

        {kIdStatic, ControlKind::GroupBox, "Measuring Task (M)", 15, 6, 152, 123},
        {kMeasuredVariableList, ControlKind::ComboBox, "", 22, 22, 137, 64},
        {kIdStatic, ControlKind::Static, "Connection Type", 23, 43, 80, 8},
        {kConnectionList, ControlKind::ComboBox, "", 22, 59, 137, 75},
        {kIdStatic, ControlKind::Static, "Sensor Type", 23, 82, 80, 8},
        {kSensorList, ControlKind::ComboBox, "", 22, 98, 138, 123},

        {kIdStatic, ControlKind::GroupBox, "Measuring range", 172, 6, 207, 123},
        {kIdStatic, ControlKind::Static, "Lower Limit", 211, 20, 50, 8},
        {kIdStatic, ControlKind::Static, "Upper Limit", 211, 36, 50, 8},
        {kLowerLimit, ControlKind::Edit, "", 271, 17, 40, 12},
        {kUpperLimit, ControlKind::Edit, "", 271, 35, 40, 12},
        {kLimitUnit, ControlKind::Edit, "", 321, 26, 23, 12, kReadOnly | kCentered},
        {kThirdLabel, ControlKind::Static, "", 178, 53, 85, 8},
        {kThirdValue, ControlKind::Edit, "", 271, 53, 40, 12},
        {kThirdUnit, ControlKind::Edit, "", 321, 53, 24, 12, kReadOnly},
        {kFourthLabel, ControlKind::Static, "", 179, 70, 86, 9},
        {kFourthValue, ControlKind::Edit, "", 271, 70, 40, 16},
        {kFourthUnit, ControlKind::Edit, "", 321, 71, 24, 14, kReadOnly},
        {kReferenceMax, ControlKind::Edit, "", 271, 92, 40, 12, kOff},
        {kReferenceMin, ControlKind::Edit, "", 271, 108, 40, 12, kOff},
        {kReferenceMaxLabel, ControlKind::Static, "Reference max", 211, 94, 55, 8, kOff},
        {kReferenceMinLabel, ControlKind::Static, "Reference min", 211, 110, 55, 8, kOff},

        {kIdStatic, ControlKind::GroupBox, "Characteristics (Input/Output)", 15, 131, 109, 96},
        {kLinearized, ControlKind::CheckBox, "Linearized", 30, 142, 88, 10},
        {kNonLinear, ControlKind::CheckBox, "NonLinear", 30, 155, 88, 10},
        {kSquareRoot, ControlKind::CheckBox, "Function Square Root", 30, 168, 88, 10},
        {kPowerThreeHalves, ControlKind::CheckBox, "x to the Power 3/2", 30, 181, 88, 10},
        {kSpecialLinear, ControlKind::CheckBox, "Special (Linear output scaling)", 30, 194, 88, 10, kOff},
        {kSpecialSquared, ControlKind::CheckBox, "Special (squared output scaling)", 30, 207, 88, 10, kOff},
        {kChangeTable, ControlKind::Button, "change", 90, 194, 28, 12, kOff},

        {kIdStatic, ControlKind::GroupBox, "Analog Output (A)", 130, 131, 250, 96},
        {kIdStatic, ControlKind::Static, "Minimum", 135, 155, 45, 8},
        {kIdStatic, ControlKind::Static, "Maximum", 135, 172, 45, 8},
        {kIdStatic, ControlKind::Static, "Start-up Value", 135, 191, 50, 8},
        {kIdStatic, ControlKind::Static, "Out put type", 135, 210, 50, 8},
        {kIdStatic, ControlKind::Static, "Output 2", 218, 141, 35, 8},
        {kOut2Min, ControlKind::Edit, "", 214, 152, 40, 12},
        {kOut2Max, ControlKind::Edit, "", 214, 170, 40, 12},
        {kOut2Startup, ControlKind::Edit, "", 214, 189, 40, 12},
        {kOut2Unit, ControlKind::Edit, "mA", 266, 160, 23, 14, kReadOnly},
        {kOut2Current, ControlKind::CheckBox, "Current", 212, 210, 38, 10},
        {kOut2Voltage, ControlKind::CheckBox, "Voltage", 251, 210, 38, 10},
        {kIdStatic, ControlKind::Static, "Output 1", 306, 141, 35, 8},
        {kOut1Min, ControlKind::Edit, "", 302, 152, 40, 12},
        {kOut1Max, ControlKind::Edit, "", 302, 170, 40, 12},
        {kOut1Startup, ControlKind::Edit, "", 302, 189, 40, 12},
        {kOut1Unit, ControlKind::Edit, "", 350, 160, 25, 14, kReadOnly},
        {kOut1Current, ControlKind::CheckBox, "Current", 300, 210, 38, 10},
        {kOut1Voltage, ControlKind::CheckBox, "Voltage", 339, 210, 38, 10},
        {kIdStatic, ControlKind::Static, "[%]", 258, 193, 14, 8},
        {kIdStatic, ControlKind::Static, "[%]", 348, 192, 14, 8},
        {kIdStatic, ControlKind::GroupBox, "", 205, 131, 89, 96},
        {kIdStatic, ControlKind::GroupBox, "", 293, 131, 87, 96},

        {kIdStatic, ControlKind::GroupBox, "", 386, 181, 74, 45},
        {kDirect, ControlKind::CheckBox, "Directly", 392, 191, 60, 10},
        {kInverse, ControlKind::CheckBox, "Inversly", 392, 207, 60, 10},
        {kIdStatic, ControlKind::GroupBox, "", 383, 90, 78, 40},
        {kIdStatic, ControlKind::Static, "Minimum Tap", 397, 98, 50, 8},
        {kLowestTapZero, ControlKind::CheckBox, "0", 399, 114, 20, 10},
        {kLowestTapOne, ControlKind::CheckBox, "1", 429, 113, 20, 10},
        {kIdStatic, ControlKind::GroupBox, "", 387, 132, 74, 45},
        {kIdStatic, ControlKind::Static, "Maximum Tap", 398, 143, 50, 8},
        {kHighestTap, ControlKind::Edit, "", 404, 158, 40, 14},

        {kIdStatic, ControlKind::GroupBox, "Mains Ripple Frequency", 15, 229, 152, 50},
        {kFrequency50, ControlKind::CheckBox, "Frequency 50 Hz", 30, 246, 80, 10},
        {kFrequency60, ControlKind::CheckBox, "Frequency 60 Hz", 30, 263, 80, 10},

        {kIdStatic, ControlKind::GroupBox, "Open Circuit Signaling", 172, 229, 289, 50},
        {kOutputToValue, ControlKind::CheckBox, "OutPut to Value ", 179, 245, 70, 10},
        {kOutputHold, ControlKind::CheckBox, "Output hold", 179, 263, 70, 10},
        {kIdStatic, ControlKind::Static, "O/P 2", 267, 236, 25, 8},
        {kIdStatic, ControlKind::Static, "O/P 1", 310, 235, 25, 8},
        {kOut2OpenCircuit, ControlKind::Edit, "", 256, 248, 40, 12},
        {kOut1OpenCircuit, ControlKind::Edit, "", 302, 248, 40, 12},
        {kIdStatic, ControlKind::Static, "[%]", 350, 251, 14, 8},
        {kRelayDisabled, ControlKind::CheckBox, "Relay (K) disabled", 377, 237, 80, 10},
        {kRelayEnergized, ControlKind::CheckBox, "Relay (K) energized", 377, 251, 80, 10},
        {kRelayDeenergized, ControlKind::CheckBox, "Relay (K) denergized", 377, 265, 80, 10},

        {kIdStatic, ControlKind::Static, "Response Time", 397, 80, 50, 8, kOff},
        {kResponseTime, ControlKind::Edit, "", 404, 78, 30, 12, kOff},
        {kResponseTimeUnit, ControlKind::Edit, "", 436, 78, 14, 12, kOff},
        {kIdStatic, ControlKind::Static, "[S]", 452, 80, 10, 8, kOff},
    };
    return t;
}

CConfigPar::CConfigPar() : ui::Dialog(MakeTemplate())
{
    // Same table as a fresh document's, so taking the working fields over before any load
    // does not wipe the record's table.
    for (int i = 0; i < link::kTableSize; ++i)
        CharacteristicTable[i] = 500 * i - 1000;

    BindFloat(kLowerLimit, &InputLow);
    BindFloat(kUpperLimit, &InputHigh);
    BindFloat(kThirdValue, &ReferenceTemperature);
    BindFloat(kFourthValue, &LeadResistance);
    BindFloat(kOut2Min, &Out2Min);
    BindFloat(kOut2Max, &Out2Max);
    BindFloat(kOut2Startup, &Out2StartupValue);
    BindFloat(kOut2OpenCircuit, &Out2OpenCircuitValue, -10.0f, 110.0f);
    BindFloat(kOut1Min, &Out1Min);
    BindFloat(kOut1Max, &Out1Max);
    BindFloat(kOut1Startup, &Out1StartupValue);
    BindFloat(kOut1OpenCircuit, &Out1OpenCircuitValue, -10.0f, 110.0f);
    BindFloat(kResponseTime, &ResponseTime);
    BindInt(kHighestTap, &HighestTap);
    BindCheck(kLowestTapOne, &LowestTapOne);
    BindCheck(kLowestTapZero, &LowestTapZero);
    BindCheck(kFrequency50, &Frequency50);
    BindCheck(kFrequency60, &Frequency60);
    BindText(kOut2Unit, &Out2Unit);
    BindText(kOut1Unit, &Out1Unit);
    BindText(kThirdLabel, &ThirdValueLabel);
    BindText(kFourthLabel, &FourthValueLabel);
}

}  // namespace q318::settings
