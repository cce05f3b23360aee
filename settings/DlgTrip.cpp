/*
 * Builds the trip point dialog's layout and keeps its boxes, the Working flags and WorkingCode in
 * step. OnInitDialog first applies the committed flags, then lets the record's trip point type
 * code settle the boxes, either through TypeStep, RelayStep and LedStep or through OpenAsNotUsed.
 * Each click handler changes the checked boxes, the matching Working flags and, where the click is
 * accepted, the bits of WorkingCode. OnOK snapshots the values and the code into Saved, reads the
 * fields and tests them. It then either closes, handing WorkingCode and Working outward, or
 * restores the snapshot and keeps the dialog open.
 */
#include "settings/DlgTrip.h"

#include "settings/Texts.h"
#include "ui/Format.h"

namespace q318::settings {

using namespace trip;

// Coordinates are dialog units. The two captions are the only text that varies, which lets
// CNotripoint reuse the whole list. The rate-of-change box is created hidden and disabled, and
// OnCommand has no case for it, so the handlers only ever uncheck it.
std::vector<ui::ControlTemplate> TripControls(const std::string& relayCaption, const std::string& ledCaption)
{
    using namespace ui;
    return {
        {kIdStatic, ControlKind::GroupBox, "", 7, 7, 324, 233},
        {kIdStatic, ControlKind::GroupBox, "", 7, 7, 324, 102},
        {kIdStatic, ControlKind::GroupBox, "", 184, 40, 70, 66},
        {kIdStatic, ControlKind::GroupBox, "", 262, 40, 62, 66},
        {kIdStatic, ControlKind::Static, "Trip Point Types", 63, 21, 60, 8, kCentered},
        {kIdStatic, ControlKind::Static, "Alarm Function", 220, 21, 60, 8, kCentered},
        {kIdStatic, ControlKind::Static, relayCaption, 192, 48, 40, 8, kCentered},
        {kIdStatic, ControlKind::Static, ledCaption, 270, 48, 40, 8, kCentered},
        {kNotUsed, ControlKind::CheckBox, "Not Used ", 62, 52, 47, 10},
        {kLowAlarm, ControlKind::CheckBox, "Low Alarm", 62, 74, 50, 10},
        {kHighAlarm, ControlKind::CheckBox, "High Alarm", 62, 93, 52, 10},
        {kRateOfChange, ControlKind::CheckBox, "Rate-of change dy/dt", 24, 127, 85, 10, kHidden | kDisabled},
        {kEnergized, ControlKind::CheckBox, "Energized", 192, 74, 48, 10},
        {kDeenergized, ControlKind::CheckBox, "Deenergized", 192, 93, 57, 10},
        {kLedOn, ControlKind::CheckBox, "ON", 281, 74, 26, 10},
        {kLedOff, ControlKind::CheckBox, "OFF", 280, 93, 28, 10},
        {kIdStatic, ControlKind::Static, "Trip Point Settings", 126, 121, 80, 8, kCentered},
        {kIdStatic, ControlKind::Static, "Trip Point", 74, 145, 60, 8},
        {kTripPoint, ControlKind::Edit, "", 137, 143, 54, 12},
        {kTripPointUnit, ControlKind::Edit, "", 210, 143, 21, 12, kReadOnly},
        {kIdStatic, ControlKind::Static, "Hysteresis", 74, 172, 60, 8},
        {kHysteresis, ControlKind::Edit, "", 137, 167, 54, 12},
        {kHysteresisUnit, ControlKind::Edit, "", 210, 167, 22, 12, kReadOnly},
        {kIdStatic, ControlKind::Static, "Energizing Delay", 74, 196, 60, 8},
        {kEnergizingDelay, ControlKind::Edit, "", 137, 192, 53, 12},
        {kIdStatic, ControlKind::Static, "[s]", 214, 196, 12, 8},
        {kIdStatic, ControlKind::Static, "Deenergizing Delay", 74, 220, 62, 8},
        {kDeenergizingDelay, ControlKind::Edit, "", 137, 218, 55, 12},
        {kIdStatic, ControlKind::Static, "[s]", 214, 220, 12, 8},
        {kIdOk, ControlKind::DefaultButton, "OK", 273, 172, 50, 15},
        {kIdCancel, ControlKind::Button, "Cancel", 273, 198, 50, 14},
    };
}

// Static, so the constructor can pass the template to ui::Dialog in its initializer list before
// any member of CDlgTrip exists.
ui::DialogTemplate CDlgTrip::MakeTemplate()
{
    ui::DialogTemplate t;
    t.id = kDlgTripTemplate;
    t.caption = "Trippoint Settings";
    t.width = 338;
    t.height = 247;
    t.fontName = "Verdana";
    t.pointSize = 8;
    t.controls = TripControls("Relay (K)", "Red LED");
    return t;
}

// UpdateData(false) writes these bound members to their controls, and UpdateData(true) reads the
// controls back into them. The four values are bound as floats and the two unit edits as text.
CDlgTrip::CDlgTrip() : ui::Dialog(MakeTemplate())
{
    BindFloat(kTripPoint, &TripPoint);
    BindFloat(kHysteresis, &Hysteresis);
    BindFloat(kEnergizingDelay, &EnergizingDelay);
    BindFloat(kDeenergizingDelay, &DeenergizingDelay);
    BindText(kTripPointUnit, &TripPointUnit);
    BindText(kHysteresisUnit, &HysteresisUnit);
}

namespace {
namespace trip_point_type = link::trip_point_type;
// These match the member initialisers in the header, so ResetToNotUsed and the Not Used opening
// give the same numbers as a freshly built dialog.
constexpr float kDefaultTripPoint = 50.0f, kDefaultHysteresis = 0.5f, kDefaultDelay = 1.0f;
// The order must stay in step with the values and exact arrays in OnOK, which index all three with
// the same i.
constexpr int kValueEdits[] = {kTripPoint, kHysteresis, kEnergizingDelay, kDeenergizingDelay};
}  // namespace

// Both conditions must hold. For example, relay mode 2 with MeasuredVariable 3 gives true, while
// relay mode 0 gives false whatever the input is.
bool RelayTakenByOpenCircuit(const link::ConfigRecord& record)
{
    const int relayMode = link::RelayMode(record);
    return (relayMode == 1 || relayMode == 2) && record.MeasuredVariable >= 2;
}

// The device type alone is enough: a record of type link::kKvt gives true whatever its relay mode
// is.
bool TripPointUnavailable(const link::ConfigRecord& record)
{
    return RelayTakenByOpenCircuit(record) || record.DeviceType == link::kKvt;
}

// Only MeasuredVariable values of 0 and 1 leave the LED boxes working.
bool TripLedLocked(const link::ConfigRecord& record)
{
    return record.MeasuredVariable > 1;
}

// Only copies the values. OnInitDialog reads them, so this must run before each opening for the
// record's state to show.
void CDlgTrip::TakeRecord(const link::ConfigRecord& record)
{
    RecordTripPointType = record.TripPointType;
    RecordTripPoint = record.TripPoint;
    RecordHysteresis = record.Hysteresis;
    RecordEnergizingDelay = record.EnergizingDelay;
    RecordDeenergizingDelay = record.DeenergizingDelay;
    LedLocked = TripLedLocked(record);
}

// Leaves Working, Committed and WorkingCode as they are. Only ReturnedCode and the four values are
// reset.
void CDlgTrip::ResetToNotUsed()
{
    ReturnedCode = 0;
    TripPoint = kDefaultTripPoint;
    Hysteresis = kDefaultHysteresis;
    EnergizingDelay = kDefaultDelay;
    DeenergizingDelay = kDefaultDelay;
}

// Covers the four value edits only. The unit edits are already read-only in the template.
void CDlgTrip::SetValuesReadOnly(bool readOnly)
{
    for (int id : kValueEdits)
        SetReadOnly(id, readOnly);
}

bool CDlgTrip::OnInitDialog()
{
    ui::Dialog::OnInitDialog();

    // The boxes as the last OK left them; the record's code below has the last word.
    CheckDlgButton(kNotUsed, true);
    CheckDlgButton(kEnergized, Committed.Energized);
    CheckDlgButton(kDeenergized, Committed.Deenergized);
    CheckDlgButton(kHighAlarm, Committed.HighAlarm);
    CheckDlgButton(kLowAlarm, Committed.LowAlarm);
    CheckDlgButton(kNotUsed, Committed.NotUsed);
    CheckDlgButton(kLedOff, Committed.LedOff);
    CheckDlgButton(kLedOn, Committed.LedOn);
    Working = Committed;
    if (Committed.NotUsed) {
        SetValuesReadOnly(true);
        TripPoint = kDefaultTripPoint;
        Hysteresis = kDefaultHysteresis;
        EnergizingDelay = kDefaultDelay;
        DeenergizingDelay = kDefaultDelay;
    } else {
        SetValuesReadOnly(false);
    }
    // The inert style lasts for this opening. LedStep below still checks one of the pair from the
    // code, and ClickLed refuses clicks while LedLocked is set.
    if (LedLocked) {
        SetButtonStyle(kLedOn, ui::ButtonStyle::Inert);
        SetButtonStyle(kLedOff, ui::ButtonStyle::Inert);
    }

    // The record's numbers replace whatever the branch above set. The UpdateData(false) at the end
    // writes them into the edits.
    TripPoint = RecordTripPoint;
    Hysteresis = RecordHysteresis;
    EnergizingDelay = RecordEnergizingDelay;
    DeenergizingDelay = RecordDeenergizingDelay;
    WorkingCode = RecordTripPointType;
    const int code = RecordTripPointType;
    // For an alarm code, kAlarm.Get picks low or high, and TypeStep starts from energized and LED
    // on. The relay and LED bits then refine that start. For example, a high-alarm code with the
    // relay bit clear ends with High Alarm, Deenergized and ON checked.
    if (trip_point_type::IsAlarmCode(code)) {
        TypeStep(trip_point_type::kAlarm.Get(code) == trip_point_type::kHighAlarm);
        RelayStep(trip_point_type::kRelayEnergized.IsSet(code));
        LedStep(trip_point_type::kLedOn.IsSet(code));
    } else {
        // A code the dialog cannot produce would otherwise come back unseen on the next OK.
        OpenAsNotUsed();
    }
    UpdateData(false);
    return true;
}

// Unchecks every box but Not Used and zeroes WorkingCode and Working, whose defaults are NotUsed 1
// and all others 0. It then blanks the units, writes the members out and locks the value edits.
// The values keep the record's numbers.
void CDlgTrip::OpenAsNotUsed()
{
    WorkingCode = 0;
    for (int id : {kLowAlarm, kHighAlarm, kRateOfChange, kEnergized, kDeenergized, kLedOn, kLedOff})
        CheckDlgButton(id, false);
    CheckDlgButton(kNotUsed, true);
    Working = TripBoxFlags{};
    TripPointInUse = 0;
    TripPointUnit = " ";
    HysteresisUnit = " ";
    UpdateData(false);
    SetValuesReadOnly(true);
}

// Checks the chosen type together with Energized and ON, and unchecks every other box. WorkingCode
// is left alone, so callers must set it.
void CDlgTrip::TypeStep(bool high)
{
    CheckDlgButton(high ? kHighAlarm : kLowAlarm, true);
    CheckDlgButton(kEnergized, true);
    CheckDlgButton(kLedOn, true);
    CheckDlgButton(high ? kLowAlarm : kHighAlarm, false);
    CheckDlgButton(kNotUsed, false);
    CheckDlgButton(kRateOfChange, false);
    CheckDlgButton(kDeenergized, false);
    CheckDlgButton(kLedOff, false);
    // The field order is NotUsed, LowAlarm, HighAlarm, Energized, Deenergized, LedOn, LedOff. For
    // example, high = true gives {0, 0, 1, 1, 0, 1, 0}.
    Working = TripBoxFlags{0, high ? 0 : 1, high ? 1 : 0, 1, 0, 1, 0};
    TripPointUnit = " %";
    HysteresisUnit = " %";
    SetValuesReadOnly(false);
    TripPointInUse = 1;
    UpdateData(false);
}

// Mirrors the relay pair into the boxes and flags only. WorkingCode keeps what OnInitDialog copied
// from the record.
void CDlgTrip::RelayStep(bool energized)
{
    CheckDlgButton(kEnergized, energized);
    CheckDlgButton(kDeenergized, !energized);
    Working.Energized = energized ? 1 : 0;
    Working.Deenergized = energized ? 0 : 1;
    UpdateData(false);
}

// Runs even when LedLocked is set, because it only changes the check state and the flags, not the
// inert style.
void CDlgTrip::LedStep(bool on)
{
    CheckDlgButton(kLedOn, on);
    CheckDlgButton(kLedOff, !on);
    Working.LedOn = on ? 1 : 0;
    Working.LedOff = on ? 0 : 1;
    UpdateData(false);
}

// Only clicks are acted on. Any other id, OK and Cancel included, falls to default and does
// nothing here.
void CDlgTrip::OnCommand(int id, ui::Notification notification)
{
    if (notification != ui::Notification::Clicked)
        return;
    switch (id) {
    case kNotUsed: ClickNotUsed(); break;
    case kLowAlarm: ClickType(false); break;
    case kHighAlarm: ClickType(true); break;
    case kEnergized: ClickRelay(true); break;
    case kDeenergized: ClickRelay(false); break;
    case kLedOn: ClickLed(true); break;
    case kLedOff: ClickLed(false); break;
    default: break;
    }
}

// Never refused. It leaves the dialog in the same state OpenAsNotUsed builds: WorkingCode 0, only
// Not Used checked, units blank and the values locked.
void CDlgTrip::ClickNotUsed()
{
    TripPointInUse = 0;
    CheckDlgButton(kNotUsed, true);
    for (int id : {kLowAlarm, kHighAlarm, kRateOfChange, kEnergized, kDeenergized, kLedOn, kLedOff})
        CheckDlgButton(id, false);
    Working = TripBoxFlags{};
    TripPointUnit = " ";
    HysteresisUnit = " ";
    UpdateData(false);
    WorkingCode = 0;
    SetValuesReadOnly(true);
}

// Any earlier relay or LED choice is dropped. The code is rebuilt from the alarm type with both
// flags passed as true, just as TypeStep checks Energized and ON.
void CDlgTrip::ClickType(bool high)
{
    TypeStep(high);
    const int alarm = high ? trip_point_type::kHighAlarm : trip_point_type::kLowAlarm;
    WorkingCode = trip_point_type::AlarmCode(alarm, true, true);
}

// While Not Used is checked, the click is undone: the box is unchecked, its flag is cleared and
// the code stays untouched. Otherwise the pair is made exclusive, and only the kRelayEnergized
// part of WorkingCode is switched, so the alarm type and LED bits survive.
void CDlgTrip::ClickRelay(bool energized)
{
    const int self = energized ? kEnergized : kDeenergized;
    if (IsDlgButtonChecked(kNotUsed)) {
        CheckDlgButton(self, false);
        (energized ? Working.Energized : Working.Deenergized) = 0;
        return;
    }
    CheckDlgButton(kEnergized, energized);
    CheckDlgButton(kDeenergized, !energized);
    Working.Energized = energized ? 1 : 0;
    Working.Deenergized = energized ? 0 : 1;
    WorkingCode = trip_point_type::kRelayEnergized.Switch(WorkingCode, energized);
}

// Same pattern as ClickRelay, except that a click is also undone while LedLocked is set. When
// accepted, only the kLedOn part of WorkingCode changes.
void CDlgTrip::ClickLed(bool on)
{
    const int self = on ? kLedOn : kLedOff;
    if (IsDlgButtonChecked(kNotUsed) || LedLocked) {
        CheckDlgButton(self, false);
        (on ? Working.LedOn : Working.LedOff) = 0;
        return;
    }
    CheckDlgButton(kLedOn, on);
    CheckDlgButton(kLedOff, !on);
    Working.LedOn = on ? 1 : 0;
    Working.LedOff = on ? 0 : 1;
    WorkingCode = trip_point_type::kLedOn.Switch(WorkingCode, on);
}

// Puts back the snapshot OnOK took before reading the fields. The Working flags are not part of
// the snapshot.
void CDlgTrip::RestoreBackup()
{
    TripPoint = Saved.TripPoint;
    Hysteresis = Saved.Hysteresis;
    EnergizingDelay = Saved.EnergizingDelay;
    DeenergizingDelay = Saved.DeenergizingDelay;
    WorkingCode = Saved.Code;
}

// ReturnedCode is what the document takes after OK, and Committed becomes the starting state of
// the next opening.
void CDlgTrip::Close()
{
    ReturnedCode = WorkingCode;
    Committed = Working;
    EndDialog(ui::kIdOk);
}

void CDlgTrip::OnOK()
{
    using namespace texts;
    // Taken before UpdateData(true), so RestoreBackup can undo both the exchange and the
    // exact-value copy below.
    Saved = Backup{TripPoint, Hysteresis, EnergizingDelay, DeenergizingDelay, WorkingCode};

    // No value is in use: nothing to read or test, and the values stay exactly as loaded.
    if (Working.NotUsed) {
        Close();
        return;
    }
    // A field still showing what the dialog wrote keeps its value to the last digit: the
    // six digits an edit shows do not always bring back the float behind them.
    float* const values[] = {&TripPoint, &Hysteresis, &EnergizingDelay, &DeenergizingDelay};
    // The comparison must come before UpdateData(true), because that call overwrites each member
    // with the parsed text. After that, the formatted original can no longer be rebuilt.
    bool untouched[4];
    for (int i = 0; i < 4; ++i)
        untouched[i] = GetDlgItemText(kValueEdits[i]) == ui::FormatFieldFloat(*values[i]);
    // The exchange has said what is wrong with the field; nothing is tested or kept.
    if (!UpdateData(true)) {
        RestoreBackup();
        return;
    }
    // Saved holds the floats from before the exchange. An untouched field takes back its exact
    // float instead of the parsed one.
    const float exact[] = {Saved.TripPoint, Saved.Hysteresis, Saved.EnergizingDelay, Saved.DeenergizingDelay};
    for (int i = 0; i < 4; ++i)
        if (untouched[i])
            *values[i] = exact[i];

    // All four values are tested even after one fails, so the user sees one message per bad value,
    // in this order.
    bool inRange = true;
    const auto test = [&](float value, float lowest, float highest, std::string_view text) {
        if (value >= lowest && value <= highest)
            return;
        Prompt().Message(std::string(text));
        inRange = false;
    };
    test(TripPoint, -10.0f, 109.5f, kTripPointRange);
    test(Hysteresis, 0.5f, 60.0f, kHysteresisRange);
    test(EnergizingDelay, 1.0f, 60.0f, kEnergizingDelayRange);
    test(DeenergizingDelay, 1.0f, 60.0f, kDeenergizingDelayRange);
    Committed = Working;
    if (!inRange) {
        RestoreBackup();
        return;
    }

    // A low alarm needs TripPoint + Hysteresis <= 110. For example, hysteresis 20 and trip point
    // 95 fail (110 - 95 = 15 < 20), and the message shows the upper bound 90.00.
    if (Working.LowAlarm && 110 - TripPoint < Hysteresis) {
        Prompt().Message(ui::Format(kLowAlarmTripRange, 110 - Hysteresis), ui::Icon::None, ui::Buttons::Ok,
                         std::string(kOutOfRangeCaption));
        RestoreBackup();
        return;
    }
    // A high alarm needs TripPoint - Hysteresis >= -10, and the test runs only when LowAlarm is
    // clear. For example, hysteresis 20 and trip point 5 fail (5 + 10 = 15 < 20), and the message
    // shows the lower bound 10.00.
    if (Working.HighAlarm && !Working.LowAlarm && TripPoint + 10 < Hysteresis) {
        Prompt().Message(ui::Format(kHighAlarmTripRange, Hysteresis - 10), ui::Icon::None, ui::Buttons::Ok,
                         std::string(kOutOfRangeCaption));
        RestoreBackup();
        return;
    }
    Close();
}

}  // namespace q318::settings
