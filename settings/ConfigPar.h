#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "link/ConfigRecord.h"
#include "settings/Catalogue.h"
#include "ui/Dialog.h"

namespace q318::settings {

inline constexpr int kConfigParTemplate = 130;

// Control ids of the parameter settings.
namespace configpar {
inline constexpr int kMeasuredVariableList = 1034, kConnectionList = 1054, kSensorList = 1053;
inline constexpr int kLowerLimit = 1004, kUpperLimit = 1005, kLimitUnit = 1050;
inline constexpr int kThirdLabel = 1154, kThirdValue = 1006, kThirdUnit = 1068;
inline constexpr int kFourthLabel = 1146, kFourthValue = 1009, kFourthUnit = 1010;
inline constexpr int kReferenceMax = 1007, kReferenceMin = 1008, kReferenceMaxLabel = 1147, kReferenceMinLabel = 1148;
inline constexpr int kLinearized = 1088, kNonLinear = 1089, kSquareRoot = 1090, kPowerThreeHalves = 1091;
inline constexpr int kSpecialLinear = 1092, kSpecialSquared = 1093, kChangeTable = 1116;
inline constexpr int kOut2Min = 1035, kOut2Max = 1037, kOut2Startup = 1039, kOut2Unit = 1051;
inline constexpr int kOut2Current = 1074, kOut2Voltage = 1075;
inline constexpr int kOut1Min = 1012, kOut1Max = 1013, kOut1Startup = 1014, kOut1Unit = 1015;
inline constexpr int kOut1Current = 1083, kOut1Voltage = 1084;
inline constexpr int kDirect = 1077, kInverse = 1076;
inline constexpr int kLowestTapZero = 1266, kLowestTapOne = 1265, kHighestTap = 1011;
inline constexpr int kFrequency50 = 1085, kFrequency60 = 1086;
inline constexpr int kOutputToValue = 1094, kOutputHold = 1095;
inline constexpr int kOut2OpenCircuit = 1064, kOut1OpenCircuit = 1016;
inline constexpr int kRelayDisabled = 1142, kRelayEnergized = 1143, kRelayDeenergized = 1144;
inline constexpr int kResponseTime = 1040, kResponseTimeUnit = 1041;
}  // namespace configpar

// The record values the document hands over before each opening; the opening rebuilds the
// choices from them.
struct ConfigParOpeningCopies {
    float InputLow = 0.0f;
    float InputHigh = 5.0f;
    float Out2Min = 0.0f;
    float Out2Max = 20.0f;
    float ReferenceTemperature = 0.0f;
    int MeasuredVariableCopy = 0;
    float Out2StartupValue = 0.0f;
    float LeadResistance = 0.0f;
    int Out2OpenCircuitValue = 0;  // truncated toward zero
    link::byte AlarmConfig = 0;
    link::byte Out2Flags = 0x20;
    link::byte TripPointType = 0;
    link::byte SensorConfig = 0;
    link::byte InputConfig = 0x40;

    static ConfigParOpeningCopies Of(const link::ConfigRecord& record);
};

// The part of the record the parameter settings hand back (also stored on a cancelled
// visit right after choosing the HX-40B). The trip members and the characteristic table are
// not part of it.
struct ConfigParParameters {
    float InputLow = 0.0f;
    float InputHigh = 5.0f;
    float Out2Min = 0.0f;
    float Out2Max = 20.0f;
    float ReferenceTemperature = 0.0f;
    float Out2StartupValue = 0.0f;
    int MeasuredVariable = 0;
    link::byte Out2Flags = 0x20;
    link::byte Out2Type = 20;
    link::byte InputConfig = 0x40;
    link::byte SensorConfig = 0;
    float ResponseTime = 0.7f;
    int SensorMaxTemp = 0;
    float LeadResistance = 0.0f;
    float Out2OpenCircuitValue = 0.0f;
    link::byte AlarmConfig = 0;

    // Also SpareWord 0 and both measured-variable members; the device bits of Out2Flags stay.
    void StoreInto(link::ConfigRecord& record) const;
};

// The parameter settings. The object lives with the document and keeps its working fields
// (the parameter editing copy) between openings; the document writes them on a file load
// and a read-back and before each opening, and takes them into the record after OK.
class CConfigPar : public ui::Dialog {
public:
    CConfigPar();

    static ui::DialogTemplate MakeTemplate();

    // Every working field the dialog edits from the record, output 1 and the taps included.
    void TakeRecord(const link::ConfigRecord& record);
    // What OK hands back, with codes that belong together (see Parameters()).
    ConfigParParameters Parameters() const;
    // Parameters() plus output 1 and the taps, into the record.
    void StoreInto(link::ConfigRecord& record) const;

    // Working bytes, with the record's bit layouts.
    link::byte InputConfig = 0x40;
    link::byte SensorConfig = 0;
    link::byte AlarmConfig = 0;
    link::byte Out2Flags = 0xA0;  // both outputs current
    link::byte Out2Type = 20;
    link::byte Out1Type = 20;
    int MeasuredVariable = 0;
    int SensorMaxTemp = 0;

    // Working values shown in the edits, named after the record members they become.
    float InputLow = 0.0f;              // lower limit
    float InputHigh = 5.0f;             // upper limit
    float ReferenceTemperature = 0.0f;  // third value
    float LeadResistance = 0.0f;        // fourth value: lead resistance or number of sensors
    float Out2Min = 0.0f;
    float Out2Max = 20.0f;
    float Out2StartupValue = 0.0f;
    float Out2OpenCircuitValue = 0.0f;
    float Out1Min = 0.0f;
    float Out1Max = 20.0f;
    float Out1StartupValue = 0.0f;
    float Out1OpenCircuitValue = 0.0f;
    float ResponseTime = 0.7f;
    int HighestTap = 25;
    int LowestTapOne = 1;
    int LowestTapZero = 0;
    int Frequency50 = 1;
    int Frequency60 = 0;
    std::string Out2Unit = "mA";
    std::string Out1Unit = "mA";
    std::string ThirdValueLabel;
    std::string FourthValueLabel;
    std::string LimitUnit;        // shown in 1050
    std::string ThirdValueUnit;   // shown in 1068
    std::string FourthValueUnit;  // shown in 1010
    std::array<int, link::kTableSize> CharacteristicTable{};

    // Choice state.
    int ConnectionIndex = 0;
    int SensorIndex = 0;
    int Out2Current = 1, Out2Voltage = 0, Out2Direct = 1, Out2Inverse = 0;
    int Out1Current = 0, Out1Voltage = 0;
    int Linearized = 1, NonLinear = 0, SquareRoot = 0, PowerThreeHalves = 0, SpecialLinear = 0, SpecialSquared = 0;
    int OutputToValue = 1, OutputHold = 0;
    int RelayDisabled = 1, RelayEnergized = 0, RelayDeenergized = 0;
    // Whether each option box may be chosen now; an inert box does not toggle.
    ui::ButtonStyle LinearizedStyle = ui::ButtonStyle::AutoCheckBox;
    ui::ButtonStyle NonLinearStyle = ui::ButtonStyle::AutoCheckBox;
    ui::ButtonStyle SquareRootStyle = ui::ButtonStyle::AutoCheckBox;
    ui::ButtonStyle PowerThreeHalvesStyle = ui::ButtonStyle::AutoCheckBox;
    ui::ButtonStyle SpecialLinearStyle = ui::ButtonStyle::AutoCheckBox;
    ui::ButtonStyle SpecialSquaredStyle = ui::ButtonStyle::AutoCheckBox;
    ui::ButtonStyle InverseStyle = ui::ButtonStyle::AutoCheckBox;
    ui::ButtonStyle OutputToValueStyle = ui::ButtonStyle::AutoCheckBox;
    ui::ButtonStyle OutputHoldStyle = ui::ButtonStyle::AutoCheckBox;
    ui::ButtonStyle RelayDisabledStyle = ui::ButtonStyle::AutoCheckBox;
    ui::ButtonStyle RelayEnergizedStyle = ui::ButtonStyle::AutoCheckBox;
    ui::ButtonStyle RelayDeenergizedStyle = ui::ButtonStyle::AutoCheckBox;
    bool ThirdValueReadOnly = false;
    bool FourthValueReadOnly = false;
    bool Out2OpenCircuitReadOnly = false;

    ConfigParOpeningCopies Opening;

    // Inputs set by the document before each opening.
    int DeviceType = link::kQ318;
    int TripPointInUse = 0;
    int DeviceChanged = 0;  // the last device choice was HX-40B or KVT; lowered by the opening

    // Result: the relay is taken by open-circuit signalling.
    int RelayForOpenCircuit = 0;

    // What the last opening showed, as OK would have stored it; empty until the dialog opens.
    std::optional<ConfigParParameters> OpenedWith;

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, ui::Notification notification) override;
    void OnOK() override;

private:
    void OpenUniversal();
    void OpenWideResistance();
    void ChooseMeasuredVariable(int position);
    void ChooseConnection(int position);
    void ChooseSensor(int position);
    void ClickBox(int id);
    bool BoxAccepted(int id) const;

    void SetInputCode(int code);
    void SetConnectionCode(int code);
    void SetSensorCode(int code);
    int RelayMode() const { return link::alarm_config::kRelayMode.Get(AlarmConfig); }
    bool TripTypeAtOpening() const { return Opening.TripPointType != 0; }
    bool RelayTaken() const;
    void ApplySensorDefaults(int sensorIndex);
    void ApplyRangeFields(const RangeFields& fields, bool withPresets);
    void ApplyOptions(const OptionActivation& options);
    void ApplyWideResistanceOptions();
    void SetRelay(int mode);
    void SetOpenCircuit(int mode);
    void SetCharacteristic(int code);
    void SetOut2Signal(bool current);
    void SetOut1Signal(bool current);
    void SetDirection(bool inverse);
    void SetLowestTap(bool one);
    void SetFrequency(bool sixty);

    // Lists, boxes, styles, read-only states and the unit and label texts, from the state
    // above; the values of the edits are left as they are.
    void ShowChoices();
    template <typename Entries>
    void ShowList(int id, const Entries& entries, int selection);
};

}  // namespace q318::settings
