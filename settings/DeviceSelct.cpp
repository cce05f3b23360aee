/*
 * Builds and drives the device choice: three boxes act as a one-of-three choice, and OK is the
 * only visible way out, since Cancel is hidden and disabled and there is no close box. The opening
 * checks the box for DeviceType. Each click stores the device and sets the range and change flags.
 */
#include "settings/DeviceSelct.h"

#include "link/ConfigRecord.h"
#include "settings/Texts.h"

namespace q318::settings {

namespace {

int BoxFor(int deviceType)
{
    switch (deviceType) {
    case link::kHx40b: return kIdHx40bBox;
    case link::kKvt: return kIdKvtBox;
    // Any other value, including one out of range, shows Q318.
    default: return kIdQ318Box;
    }
}

}  // namespace

ui::DialogTemplate CDeviceSelct::MakeTemplate()
{
    using namespace ui;
    DialogTemplate t;
    t.id = kDeviceSelctTemplate;
    t.caption = std::string(texts::kDeviceSelctCaption);
    t.width = 186;
    t.height = 92;
    t.flags = kNoCloseBox;
    t.controls = {
        {kIdQ318Box, ControlKind::CheckBox, std::string(texts::kDeviceQ318), 20, 14, 90, 10},
        {kIdHx40bBox, ControlKind::CheckBox, std::string(texts::kDeviceHx40b), 20, 32, 90, 10},
        {kIdKvtBox, ControlKind::CheckBox, std::string(texts::kDeviceKvt), 20, 50, 90, 10},
        {kIdOk, ControlKind::DefaultButton, std::string(texts::kOk), 124, 14, 50, 14},
        {kIdCancel, ControlKind::Button, std::string(texts::kCancel), 124, 34, 50, 14, kHidden | kDisabled},
    };
    return t;
}

CDeviceSelct::CDeviceSelct() : ui::Dialog(MakeTemplate()) {}

bool CDeviceSelct::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    CheckOnly(BoxFor(DeviceType));
    return true;
}

void CDeviceSelct::OnCommand(int id, ui::Notification notification)
{
    if (notification != ui::Notification::Clicked)
        return;
    switch (id) {
    case kIdQ318Box:
        DeviceType = link::kQ318;
        // Only the new range's flag is raised, so after two clicks both flags can be set.
        NarrowRangePending = 1;
        KeepOnCancel = 0;
        DeviceChanged = 0;
        break;
    case kIdHx40bBox:
        DeviceType = link::kHx40b;
        WideRangePending = 1;
        // HX-40B alone raises KeepOnCancel; KVT shares the wide-range flag but lowers it.
        KeepOnCancel = 1;
        DeviceChanged = 1;
        break;
    case kIdKvtBox:
        DeviceType = link::kKvt;
        WideRangePending = 1;
        KeepOnCancel = 0;
        DeviceChanged = 1;
        break;
    default: return;
    }
    CheckOnly(id);
}

void CDeviceSelct::CheckOnly(int id)
{
    // If id is not one of the three boxes, all three end up cleared.
    for (int box : {kIdQ318Box, kIdHx40bBox, kIdKvtBox})
        CheckDlgButton(box, box == id);
}

}  // namespace q318::settings
