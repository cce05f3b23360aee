/*
 * Chooses the COMn port that device commands use, and which device each COMn maps to. OnInitDialog
 * clamps the selected port, scans the present serial ports once, and fills the radio buttons, the
 * read-only path boxes and the device list. Clicking a radio button refills the list for that
 * port. Picking a list item writes the global PortTable at once and reports the change through
 * OnMappingChanged. choices_ runs parallel to the list items. ComPort changes only on OK.
 */
#include "service/ComSelect.h"

#include <filesystem>
#include <system_error>

#include "link/PortTable.h"

namespace q318::service {

namespace {

constexpr int kPorts = link::PortTable::kPorts;

// Paths count as one device when they are equal as strings or when the filesystem finds them
// equivalent. Any filesystem error counts as a different device.
bool SameDevice(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

}  // namespace

ui::DialogTemplate CComSelect::MakeTemplate()
{
    using namespace ui;
    DialogTemplate t;
    t.id = kComSelectTemplate;
    t.caption = " Select COMPORT";
    t.width = 236;
    t.height = 136;
    t.flags = kNoCloseBox;
    for (int i = 0; i < kPorts; ++i) {
        // Rows are 16 units apart from y 12, so the third port sits at y 44. Its path box is one
        // unit higher.
        const int y = 12 + 16 * i;
        t.controls.push_back({kIdCom1 + i, ControlKind::RadioButton, link::PortTable::ComName(i + 1), 14, y, 40, 10});
        t.controls.push_back({kIdComPath1 + i, ControlKind::Edit, "", 60, y - 1, 164, 12, kReadOnly});
    }
    t.controls.push_back({kIdStatic, ControlKind::Static, "Device for the selected port", 14, 80, 150, 8});
    t.controls.push_back({kIdPortDevice, ControlKind::ComboBox, "", 14, 91, 210, 80});
    t.controls.push_back({kIdOk, ControlKind::DefaultButton, "OK", 93, 114, 50, 14});
    t.controls.push_back({kIdCancel, ControlKind::Button, "Cancel", 174, 114, 50, 14, kHidden | kDisabled});
    return t;
}

CComSelect::CComSelect() : ui::Dialog(MakeTemplate()) {}

bool CComSelect::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    // An out-of-range port, such as 0, falls back to COM1.
    if (SelectedPort < 1 || SelectedPort > kPorts)
        SelectedPort = 1;
    // The scan runs once per opening, and switching ports reuses present_.
    present_ = DeviceDirectory.empty() ? ListSystemSerialPorts() : ListSerialPorts(DeviceDirectory);
    ShowSelectedPort();
    ShowPaths();
    FillDeviceList();
    return true;
}

void CComSelect::OnCommand(int id, ui::Notification notification)
{
    if (notification == ui::Notification::Clicked && id >= kIdCom1 && id < kIdCom1 + kPorts) {
        // Radio ids are consecutive, so kIdCom1 + 2 selects port 3.
        SelectedPort = id - kIdCom1 + 1;
        ShowSelectedPort();
        FillDeviceList();
    } else if (notification == ui::Notification::SelectionChange && id == kIdPortDevice) {
        MapSelectedPort(GetCurSel(kIdPortDevice));
    }
}

void CComSelect::OnOK()
{
    ComPort = SelectedPort;
    EndDialog(ui::kIdOk);
}

void CComSelect::ShowSelectedPort()
{
    for (int port = 1; port <= kPorts; ++port)
        CheckDlgButton(kIdCom1 + port - 1, port == SelectedPort);
}

void CComSelect::ShowPaths()
{
    const link::PortTable& table = link::PortTable::Global();
    for (int port = 1; port <= kPorts; ++port)
        SetDlgItemText(kIdComPath1 + port - 1, table.PathFor(port));
}

void CComSelect::FillDeviceList()
{
    const link::PortTable& table = link::PortTable::Global();
    ResetContent(kIdPortDevice);
    choices_.clear();
    AddString(kIdPortDevice, "Default (" + link::PortTable::DefaultPath(SelectedPort) + ")");
    // The empty path at index 0 keeps choices_ aligned with the list items, so a list index picks
    // its path directly.
    choices_.push_back({});
    for (const auto& p : present_) {
        AddString(kIdPortDevice, p.text);
        choices_.push_back(p.path);
    }

    // An unmapped port selects Default. A mapped one searches from index 1 for the same device.
    int selection = 0;
    if (table.IsMapped(SelectedPort)) {
        const std::string current = table.PathFor(SelectedPort);
        selection = -1;
        for (std::size_t i = 1; i < choices_.size() && selection < 0; ++i)
            if (SameDevice(choices_[i], current))
                selection = static_cast<int>(i);
        if (selection < 0) {
            // Mapped to something that is not a serial port of this machine (a simulator,
            // an unplugged adapter): still shown, so the list tells the truth.
            selection = AddString(kIdPortDevice, current);
            choices_.push_back(current);
        }
    }
    SetCurSel(kIdPortDevice, selection);
}

void CComSelect::MapSelectedPort(int index)
{
    // No selection (-1) or an index beyond choices_ changes nothing.
    if (index < 0 || index >= static_cast<int>(choices_.size()))
        return;
    link::PortTable& table = link::PortTable::Global();
    table.Set(SelectedPort, choices_[index]);
    // The path boxes are refreshed because the table has just changed.
    ShowPaths();
    if (OnMappingChanged)
        OnMappingChanged(SelectedPort, table.IsMapped(SelectedPort) ? table.PathFor(SelectedPort) : std::string{});
}

}  // namespace q318::service
