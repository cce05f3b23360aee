#include "settings/DlgTrip.h"

namespace q318::settings {

using namespace trip;

namespace {

// The layout both trip dialogs share; the read-only one differs in its column captions.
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

}  // namespace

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

CDlgTrip::CDlgTrip() : ui::Dialog(MakeTemplate())
{
    BindFloat(kTripPoint, &TripPoint);
    BindFloat(kHysteresis, &Hysteresis);
    BindFloat(kEnergizingDelay, &EnergizingDelay);
    BindFloat(kDeenergizingDelay, &DeenergizingDelay);
    BindText(kTripPointUnit, &TripPointUnit);
    BindText(kHysteresisUnit, &HysteresisUnit);
}

ui::DialogTemplate CNotripoint::MakeTemplate()
{
    ui::DialogTemplate t;
    t.id = kNotripointTemplate;
    t.width = 396;
    t.height = 255;
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.flags = ui::kNoCloseBox;  // no caption, so no title bar to close it from
    t.controls = TripControls("Relay", "LED");
    for (auto& c : t.controls) {
        if (c.id == ui::kIdOk)
            continue;
        c.flags |= ui::kDisabled;
        if (c.id == ui::kIdCancel)
            c.flags |= ui::kHidden;
    }
    return t;
}

CNotripoint::CNotripoint() : ui::Dialog(MakeTemplate()) {}

}  // namespace q318::settings
