/*
 * Describes the main window as plain data and routes its commands without any toolkit. Free
 * functions build the menu tree, accelerator table, toolbar layout and prompts once each.
 * CMainFrame maps command ids to handlers, and a command counts as enabled exactly when the map
 * holds it. The constructor wires the document's commands and the host adds its own through
 * SetHandler. OnCommand runs one command at a time, hands device commands to the host's runner and
 * then calls the after-command hook.
 */
#include "app/MainFrm.h"

#include <algorithm>

#include "document/Q318conDoc.h"

namespace q318::app {

namespace {

using Kind = MenuItem::Kind;

MenuItem Item(const char* text, int id)
{
    return MenuItem{Kind::Command, text, id, false, {}};
}

MenuItem Separator()
{
    return MenuItem{Kind::Separator, {}, 0, false, {}};
}

MenuItem Popup(const char* text, std::vector<MenuItem> items, bool grayed = false)
{
    return MenuItem{Kind::Popup, text, 0, grayed, std::move(items)};
}

std::vector<MenuItem> BuildMenu()
{
    MenuItem readConfiguration = Item("&Read Configuration\tAlt+R", ID_READ_CONFIGURATION);
    readConfiguration.grayed = true;  // enabled when the menu opens: the document handles it
    // SERIAL and MODBUS sit in the grayed INTERFACE popup, so UnavailableCommands never lists them
    // and the popup opens only once SERIAL, its first item, has a handler.
    MenuItem serial = Item("SERIAL", ID_INTERFACE_SERIAL);
    serial.grayed = true;
    MenuItem modbus = Item("MODBUS", ID_INTERFACE_MODBUS);
    modbus.grayed = true;

    return {
        Popup("&File", {Separator(), Item("&New File\t CTRL+N", ID_NEW_FILE), Item("Open File\t CTRL+O", ID_OPEN_FILE),
                        Item("Save File\t CTRL+S", ID_SAVE_FILE), Item("Print Previ&ew \t CTRL+E", ID_FILE_PRINT_PREVIEW),
                        Item("&Print...\t CTRL+P", ID_FILE_PRINT), Item("E&xit   \t ALT+F4", ID_APP_EXIT)}),
        Popup("S&elect", {Item("&DEVICE ", ID_DEVICE), Item("COM &PORT", ID_COM_PORT),
                          Popup("INTERFACE", {serial, modbus}, true)}),
        Popup("&View", {Item("&Toolbar", ID_VIEW_TOOLBAR), Item("&Status Bar", ID_VIEW_STATUS_BAR), Separator(),
                        Item("&Device Log", ID_VIEW_DEVICE_LOG)}),
        Popup("&Parameter", {Item("&Parameter Settings\tAlt+P ", ID_PARAMETER_SETTINGS),
                             Item("&Trip Point\tAlt+T ", ID_TRIP_POINT)}),
        Popup("&Configuration", {Item("Write &Configuration\tAlt+C ", ID_WRITE_CONFIGURATION), readConfiguration,
                                 Separator(), Item("Compare with &Device", ID_COMPARE_WITH_DEVICE),
                                 Item("&Verify after Write", ID_VERIFY_AFTER_WRITE)}),
        Popup("&Services", {Item("O&utput Simulation\t CTRL+U", ID_OUTPUT_SIMULATION),
                            Item("&Adjustment Zero/Span\t CTRL+Z", ID_ADJUSTMENT_ZERO_SPAN)}),
        Popup("&Query", {Item("&Read Firmware Version \t CTRL+V", ID_READ_FIRMWARE_VERSION)}),
        Popup("&Help", {Item("&About Q318con...", ID_APP_ABOUT), Item("&Help Topics", ID_HELP_INDEX)}),
    };
}

struct Prompt {
    int id;
    std::string_view text;
};

// Searched front to back; a command missing here, such as ID_READ_CONFIGURATION, gets an empty
// prompt, and an entry without a newline, such as ID_COM_PORT's, has no tool tip.
constexpr Prompt kPrompts[] = {
    {ID_NEW_FILE, "Create new configuration file\n New file"},
    {ID_OPEN_FILE, "Open existing configuration file\n Open file"},
    {ID_SAVE_FILE, "Save current configuration file \n Save file"},
    {ID_COM_PORT, "Select Serial Port "},
    {ID_WRITE_CONFIGURATION, "program parameter and trip point settings  \nConfigure transducer"},
    {ID_READ_FIRMWARE_VERSION, "Reads the software version"},
    {ID_DEVICE, "Select Device type as Q318 OR HX-40B OR KVT"},
    {ID_PARAMETER_SETTINGS, "Parameter Settings \n Parameter Settings"},
    {ID_TRIP_POINT, "Trip Point Settings \n Trip Point Settings"},
    {ID_OUTPUT_SIMULATION, "Simulates output"},
    {ID_COMPARE_WITH_DEVICE, "Read the device and show where it differs from this configuration\nCompare with Device"},
    {ID_VERIFY_AFTER_WRITE, "Read the device back after each write and show what did not stick\nVerify after Write"},
    {ID_VIEW_DEVICE_LOG, "Show who changed which device when\nDevice Log"},
    // The framework's own commands.
    {ID_FILE_PRINT_PREVIEW, "Show the page as it will be printed\nPrint Preview"},
    {ID_FILE_PRINT, "Print the configuration\nPrint"},
    {ID_APP_EXIT, "Quit the application\nExit"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle Toolbar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle Status Bar"},
    {ID_APP_ABOUT, "Show the program's version\nAbout"},
    {ID_HELP_INDEX, "List the help topics\nHelp Topics"},
};

// The commands that talk to the transducer: the host keeps its window alive while they run.
constexpr int kDeviceCommands[] = {ID_WRITE_CONFIGURATION, ID_READ_CONFIGURATION, ID_READ_FIRMWARE_VERSION,
                                   ID_OUTPUT_SIMULATION, ID_ADJUSTMENT_ZERO_SPAN, ID_COMPARE_WITH_DEVICE};

// Appends, depth first in menu order, every command id reachable without entering a grayed popup;
// separators are skipped and ids is never cleared.
void CollectCommands(const std::vector<MenuItem>& items, std::vector<int>& ids)
{
    for (const MenuItem& item : items) {
        if (item.kind == Kind::Command)
            ids.push_back(item.id);
        else if (item.kind == Kind::Popup && !item.grayed)
            CollectCommands(item.items, ids);
    }
}

}  // namespace

const std::vector<MenuItem>& MainMenu()
{
    // Built on the first call and kept for the program's life, so the returned reference never
    // dangles.
    static const std::vector<MenuItem> menu = BuildMenu();
    return menu;
}

const std::vector<Accelerator>& Accelerators()
{
    // CommandForKey takes the first row that matches, so a command may have several keys (copy has
    // Ctrl+C and Ctrl+Insert) while a repeated key would reach only its first row.
    static const std::vector<Accelerator> table = {
        {kCtrl, 'N', ID_NEW_FILE},
        {kCtrl, 'O', ID_OPEN_FILE},
        {kCtrl, 'S', ID_SAVE_FILE},
        {kCtrl, 'E', ID_FILE_PRINT_PREVIEW},
        {kCtrl, 'P', ID_FILE_PRINT},
        {kCtrl, 'V', ID_READ_FIRMWARE_VERSION},
        {kCtrl, 'I', ID_CTRL_I},
        {kAlt, 'P', ID_PARAMETER_SETTINGS},
        {kAlt, 'T', ID_TRIP_POINT},
        {kAlt, 'C', ID_WRITE_CONFIGURATION},
        {kAlt, 'R', ID_READ_CONFIGURATION},
        {kCtrl, 'U', ID_OUTPUT_SIMULATION},
        {kCtrl, 'Z', ID_ADJUSTMENT_ZERO_SPAN},
        {kCtrl, 'A', ID_CTRL_A},
        {kCtrl, 'C', ID_EDIT_COPY},
        {kCtrl, kKeyInsert, ID_EDIT_COPY},
        {kCtrl, 'X', ID_EDIT_CUT},
        {kShift, kKeyDelete, ID_EDIT_CUT},
        {kShift, kKeyInsert, ID_EDIT_PASTE},
        {kAlt, kKeyBackspace, ID_EDIT_UNDO},
        {0, kKeyF6, ID_NEXT_PANE},
        {kShift, kKeyF6, ID_PREV_PANE},
    };
    return table;
}

std::string KeyText(unsigned modifiers, int key)
{
    std::string text;
    // Modifiers always come in the order Ctrl, Alt, Shift: kCtrl|kShift with kKeyF6 gives
    // "Ctrl+Shift+F6", and no modifier with kKeyF6 gives "F6".
    if (modifiers & kCtrl)
        text += "Ctrl+";
    if (modifiers & kAlt)
        text += "Alt+";
    if (modifiers & kShift)
        text += "Shift+";
    switch (key) {
    case kKeyInsert: return text + "Insert";
    case kKeyDelete: return text + "Delete";
    case kKeyBackspace: return text + "Backspace";
    case kKeyF6: return text + "F6";
    default: break;
    }
    // Only upper-case letters print as themselves; a lower-case letter or any other key prints as
    // "?", e.g. kCtrl with 'n' gives "Ctrl+?".
    if (key >= 'A' && key <= 'Z')
        return text + static_cast<char>(key);
    return text + "?";
}

int CommandForKey(unsigned modifiers, int key)
{
    // Modifiers must match exactly: Ctrl+Shift+N finds nothing although Ctrl+N does.
    for (const Accelerator& a : Accelerators())
        if (a.modifiers == modifiers && a.key == key)
            return a.command;
    return 0;
}

const std::vector<int>& ToolbarLayout()
{
    static const std::vector<int> layout = [] {
        // One separator goes between neighbouring buttons and none at either end: these 8 buttons
        // give 15 entries.
        const int buttons[] = {ID_NEW_FILE,         ID_OPEN_FILE,           ID_SAVE_FILE,  ID_WRITE_CONFIGURATION,
                               ID_PARAMETER_SETTINGS, ID_TRIP_POINT,        ID_FILE_PRINT, ID_APP_ABOUT};
        std::vector<int> l;
        for (int id : buttons) {
            if (!l.empty())
                l.push_back(kToolbarSeparator);
            l.push_back(id);
        }
        return l;
    }();
    return layout;
}

std::string_view PromptString(int id)
{
    for (const Prompt& p : kPrompts)
        if (p.id == id)
            return p.text;
    return {};
}

std::string PromptMessage(int id)
{
    const std::string_view p = PromptString(id);
    // Without a newline find returns npos and substr keeps the whole prompt; an unknown id yields
    // an empty string.
    return std::string(p.substr(0, p.find('\n')));
}

std::string PromptToolTip(int id)
{
    const std::string_view p = PromptString(id);
    const auto nl = p.find('\n');
    return nl == std::string_view::npos ? std::string() : std::string(p.substr(nl + 1));
}

// ---------------------------------------------------------------------------------------

CMainFrame::CMainFrame(document::CQ318conDoc& document) : doc_(&document)
{
    AddDocumentCommands(document);
    // The frame's own handler for Ctrl+I: it does nothing.
    Add(ID_CTRL_I, [] {});
}

void CMainFrame::Add(int id, Handler run, bool device)
{
    // Assignment through operator[] replaces any earlier entry for the id, so the last
    // registration wins.
    handlers_[id] = Entry{std::move(run), device};
}

// Commands of dialogs that are still being written are wired as soon as the document
// grows them; until then they stay without handler and therefore disabled.
template <typename D>
void CMainFrame::AddDocumentCommands(D& d)
{
    // The lambdas keep a reference to the document, which must outlive the frame.
    Add(ID_NEW_FILE, [&d] { d.OnNewFile(); });
    Add(ID_OPEN_FILE, [&d] { d.OnOpenFile(); });
    Add(ID_SAVE_FILE, [&d] { d.OnSaveFile(); });
    // The true flag sends these through the host's device runner in OnCommand.
    Add(ID_WRITE_CONFIGURATION, [&d] { d.OnWriteConfiguration(); }, true);
    Add(ID_READ_CONFIGURATION, [&d] { d.OnReadConfiguration(); }, true);
    Add(ID_READ_FIRMWARE_VERSION, [&d] { d.OnReadFirmwareVersion(); }, true);
    Add(ID_COMPARE_WITH_DEVICE, [&d] { d.OnCompareWithDevice(); }, true);
    // Only flips the document's flag; it talks to no device and runs outside the runner.
    Add(ID_VERIFY_AFTER_WRITE, [&d] { d.VerifyAfterWrite = !d.VerifyAfterWrite; });
    // Checked at compile time: if D lacks the member, the discarded branch is never compiled, so
    // the call need not exist.
    if constexpr (requires(D& x) { x.OnComPort(); })
        Add(ID_COM_PORT, [&d] { d.OnComPort(); });
    if constexpr (requires(D& x) { x.OnDevice(); })
        Add(ID_DEVICE, [&d] { d.OnDevice(); });
    if constexpr (requires(D& x) { x.OnParameterSettings(); })
        Add(ID_PARAMETER_SETTINGS, [&d] { d.OnParameterSettings(); });
    if constexpr (requires(D& x) { x.OnTripPoint(); })
        Add(ID_TRIP_POINT, [&d] { d.OnTripPoint(); });
    if constexpr (requires(D& x) { x.OnOutputSimulation(); })
        Add(ID_OUTPUT_SIMULATION, [&d] { d.OnOutputSimulation(); }, true);
    if constexpr (requires(D& x) { x.OnAdjustmentZeroSpan(); })
        Add(ID_ADJUSTMENT_ZERO_SPAN, [&d] { d.OnAdjustmentZeroSpan(); }, true);
}

void CMainFrame::SetHandler(int id, Handler handler)
{
    // An empty handler removes the entry and disables the command; a non-empty one is stored with
    // the device flag false, so it runs directly, never through the runner.
    if (handler)
        Add(id, std::move(handler));
    else
        handlers_.erase(id);
}

bool CMainFrame::IsDeviceCommand(int id) const
{
    // Consults only the fixed kDeviceCommands list, not the flag stored by Add, and holds for an
    // id whether or not it has a handler.
    return std::find(std::begin(kDeviceCommands), std::end(kDeviceCommands), id) != std::end(kDeviceCommands);
}

bool CMainFrame::IsItemEnabled(const MenuItem& item) const
{
    switch (item.kind) {
    case Kind::Command: return IsEnabled(item.id);
    case Kind::Separator: return false;
    case Kind::Popup:
        // A popup grayed in the menu comes alive only when its first item has a handler.
        return !item.grayed || (!item.items.empty() && item.items.front().kind == Kind::Command &&
                                IsEnabled(item.items.front().id));
    }
    return false;
}

std::vector<int> CMainFrame::UnavailableCommands() const
{
    std::vector<int> ids;
    // Menu ids come first, then toolbar ids not already present; with these tables every toolbar
    // button is in the menu, so the toolbar adds none.
    CollectCommands(MainMenu(), ids);
    for (int id : ToolbarLayout())
        if (id != kToolbarSeparator && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    std::vector<int> missing;
    // Keeps those without a handler; e.g. ID_APP_EXIT is reported until the host sets its handler.
    for (int id : ids)
        if (!IsEnabled(id))
            missing.push_back(id);
    return missing;
}

bool CMainFrame::OnCommand(int id)
{
    const auto it = handlers_.find(id);
    // Unknown ids and any command asked for while another runs, including one a handler issues
    // itself, are refused before running_ is touched.
    if (it == handlers_.end() || running_)
        return false;
    running_ = true;
    // A copy: a handler may replace handlers while it runs.
    const Entry entry = it->second;
    // A device command without a runner falls back to running directly.
    if (entry.device && runner_)
        runner_(entry.run);
    else
        entry.run();
    // Cleared before after_, so the after-command hook may itself issue commands.
    running_ = false;
    if (after_)
        after_();
    return true;
}

bool CMainFrame::TranslateAccelerator(unsigned modifiers, int key)
{
    const int id = CommandForKey(modifiers, key);
    if (id == 0)
        return false;
    OnCommand(id);
    return true;
}

}  // namespace q318::app
