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

// The points at which the record is copied into the parameter editing copy; each takes its
// own members, so a load or a read-back leaves what only the opening takes.
enum class CopyIn {
    FileLoad,  // the first group and the table
    ReadBack,  // the same and output 1's limits
    Opening,   // everything the dialog edits, output 1 and the taps included
};

// The points at which the copy goes back into the record.
enum class CopyOut {
    Ok,            // the first group, output 1 and the taps (the table is not edited)
    KeptOnCancel,  // the first group only
};

// The parameter editing copy: the record members the parameter settings edit, by their record
// names, in the one shape the document fills and the dialog edits, opens from and hands back.
// The first group is InputLow through AlarmConfig with MeasuredVariable.
struct ParameterCopy {
    ParameterCopy();

    void TakeRecord(const link::ConfigRecord& record, CopyIn point = CopyIn::Opening);
    // Stores with the codes that belong together (see Normalised), SpareWord 0 and both
    // measured-variable members; the device bits of the record's Out2Flags stay.
    void StoreInto(link::ConfigRecord& record, CopyOut point = CopyOut::Ok) const;
    // The input code of the measured variable, no sensor (and for voltage and current no
    // connection) where the variable has none.
    ParameterCopy Normalised() const;

    float InputLow = 0.0f;              // lower limit
    float InputHigh = 5.0f;             // upper limit
    float Out2Min = 0.0f;
    float Out2Max = 20.0f;
    float ReferenceTemperature = 0.0f;  // third value
    float Out2StartupValue = 0.0f;
    link::byte Out2Flags = link::out2_flags::kOut2Current.Mask() | link::out2_flags::kOut1Current.Mask();
    link::byte Out2Type = 20;
    link::byte InputConfig = link::kDefaultInputConfig;
    link::byte SensorConfig = 0;
    float ResponseTime = 0.7f;
    int SensorMaxTemp = 0;
    float LeadResistance = 0.0f;  // fourth value: lead resistance or number of sensors
    float Out2OpenCircuitValue = 0.0f;
    link::byte AlarmConfig = 0;
    int MeasuredVariable = 0;
    std::array<int, link::kTableSize> CharacteristicTable{};

    float Out1Min = 0.0f;
    float Out1Max = 20.0f;
    link::byte Out1Type = 20;
    float Out1OpenCircuitValue = 0.0f;
    float Out1StartupValue = 0.0f;
    // MaxTap and MinTapIsOne as the dialog shows them: the tap number and the pair of boxes.
    int HighestTap = 25;
    int LowestTapOne = 1;
    int LowestTapZero = 0;
    // Taken at the opening only: the list position the dialog opens with when the input code
    // names no measured variable. Stored from MeasuredVariable.
    int MeasuredVariableCopy = 0;
};

// The parameter settings. The object lives with the document and keeps its working fields
// (the parameter editing copy, its base) between openings; the document fills the copy on a
// file load, a read-back and once before each opening, and stores it into the record after OK.
class CConfigPar : public ui::Dialog, public ParameterCopy {
public:
    CConfigPar();

    static ui::DialogTemplate MakeTemplate();

    // Working fields of the dialog's own.
    int Frequency50 = 1;
    int Frequency60 = 0;
    std::string Out2Unit = "mA";
    std::string Out1Unit = "mA";
    std::string ThirdValueLabel;
    std::string FourthValueLabel;
    std::string LimitUnit;        // shown in 1050
    std::string ThirdValueUnit;   // shown in 1068
    std::string FourthValueUnit;  // shown in 1010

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

    // Inputs set by the document before each opening.
    int DeviceType = link::kQ318;
    int TripPointInUse = 0;
    int DeviceChanged = 0;  // the last device choice was HX-40B or KVT; lowered by the opening

    // Result: the relay is taken by open-circuit signalling.
    int RelayForOpenCircuit = 0;

    // What the last opening showed, as OK would have stored it; empty until the dialog opens.
    std::optional<ParameterCopy> OpenedWith;

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, ui::Notification notification) override;
    void OnOK() override;

private:
    // The copy as the document filled it, before the opening rebuilds the choices from it.
    ParameterCopy opening_;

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
    // The document sets it from the record's trip code before each opening.
    bool TripTypeAtOpening() const { return TripPointInUse != 0; }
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
