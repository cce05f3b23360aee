#pragma once
#include <string>
#include <vector>

#include "link/ConfigRecord.h"
#include "ui/Dialog.h"

namespace q318::settings {

inline constexpr int kDlgTripTemplate = 131;

// Control ids of the trip point settings (and of their read-only variant).
namespace trip {
inline constexpr int kNotUsed = 1133, kLowAlarm = 1134, kHighAlarm = 1135, kRateOfChange = 1136;
inline constexpr int kEnergized = 1137, kDeenergized = 1138, kLedOn = 1139, kLedOff = 1140;
inline constexpr int kTripPoint = 1004, kHysteresis = 1005, kEnergizingDelay = 1006, kDeenergizingDelay = 1007;
inline constexpr int kTripPointUnit = 1008, kHysteresisUnit = 1009;
}  // namespace trip

// One flag per box of the trip point settings.
struct TripBoxFlags {
    int NotUsed = 1;
    int LowAlarm = 0;
    int HighAlarm = 0;
    int Energized = 0;
    int Deenergized = 0;
    int LedOn = 0;
    int LedOff = 0;

    bool operator==(const TripBoxFlags&) const = default;
};

// The limit alarm. Lives with the document: its values and ReturnedCode are the trip editing
// copy, and the committed box flags carry the last OK into the next opening.
class CDlgTrip : public ui::Dialog {
public:
    CDlgTrip();

    static ui::DialogTemplate MakeTemplate();

    float TripPoint = 50.0f;          // [%]
    float Hysteresis = 0.5f;          // [%]
    float EnergizingDelay = 1.0f;     // [s]
    float DeenergizingDelay = 1.0f;   // [s]
    std::string TripPointUnit = " ";
    std::string HysteresisUnit = " ";

    link::byte WorkingCode = 0;   // follows the boxes
    int TripPointInUse = 0;       // an alarm type is chosen
    link::byte ReturnedCode = 0;  // what the document takes after OK

    TripBoxFlags Working;
    TripBoxFlags Committed;  // the boxes as the last OK left them

    struct Backup {
        float TripPoint = 50.0f;
        float Hysteresis = 0.5f;
        float EnergizingDelay = 1.0f;
        float DeenergizingDelay = 1.0f;
        link::byte Code = 0;
    } Saved;

    // Inputs set by the document before each opening.
    link::byte RecordTripPointType = 0;
    float RecordTripPoint = 50.0f;
    float RecordHysteresis = 0.5f;
    float RecordEnergizingDelay = 1.0f;
    float RecordDeenergizingDelay = 1.0f;
    bool LedLocked = false;  // the measured variable is neither voltage nor current

    // The inputs above from the record.
    void TakeRecord(const link::ConfigRecord& record);
    // The trip point off: what the document and this dialog hold while it cannot be used.
    void ResetToNotUsed();

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, ui::Notification notification) override;
    void OnOK() override;

private:
    void OpenAsNotUsed();
    void TypeStep(bool high);
    void RelayStep(bool energized);
    void LedStep(bool on);
    void ClickNotUsed();
    void ClickType(bool high);
    void ClickRelay(bool energized);
    void ClickLed(bool on);
    void SetValuesReadOnly(bool readOnly);
    void RestoreBackup();
    void Close();
};

// The relay is taken by open-circuit signalling: a relay mode of energized or de-energized
// with a resistance or temperature input (only those report an open circuit).
bool RelayTakenByOpenCircuit(const link::ConfigRecord& record);
// The trip point cannot be used: relay taken, or the tap-position transducer.
bool TripPointUnavailable(const link::ConfigRecord& record);
// The layout both trip dialogs share; the read-only one differs in its column captions.
std::vector<ui::ControlTemplate> TripControls(const std::string& relayCaption, const std::string& ledCaption);

// The LED boxes are inert for anything but a voltage or current input.
bool TripLedLocked(const link::ConfigRecord& record);

}  // namespace q318::settings
