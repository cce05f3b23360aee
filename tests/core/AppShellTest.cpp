/*
 * Tests the main window shell against literal tables: the menu tree and its prompt strings, the
 * accelerator keys, the toolbar layout, command dispatch through CMainFrame, the command line of
 * CQ318conApp, opening a file from the shell and the About box. The AppFrame fixture builds a
 * document around a ScriptedPrompter, a FakeClock and a port factory whose ports never open, so
 * device commands run without hardware and stop after the link's message. Each check reads back
 * what the frame left in the prompter: its boxes, progress texts and file dialogs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "app/Q318con.h"
#include "document/ConfigFile.h"
#include "document/Q318conDoc.h"
#include "link/SerialPort.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "ui/DialogDriver.h"

using namespace q318;

using namespace app;

namespace {

// Every menu command in menu order, with the menu it sits in.
struct FlatItem {
    // The name of the popup that directly holds the item; the item of a nested popup gets that
    // popup's text, not the top-level menu's.
    std::string menu;
    // Points into the tree passed to Flatten and is not owned.
    const MenuItem* item;
};

// Walks depth-first in menu order. A popup adds no entry of its own but passes its text as the
// menu name of its children; this is why the SERIAL and MODBUS rows carry "INTERFACE" and not
// "S&elect".
void Flatten(const std::vector<MenuItem>& items, const std::string& menu, std::vector<FlatItem>& out)
{
    for (const MenuItem& i : items) {
        if (i.kind == MenuItem::Kind::Popup)
            Flatten(i.items, i.text, out);
        else
            out.push_back({menu, &i});
    }
}

// Starts with an empty menu name, which would only show up for a command placed directly at the
// top level.
std::vector<FlatItem> FlatMenu()
{
    std::vector<FlatItem> out;
    Flatten(MainMenu(), "", out);
    return out;
}

TEST(AppMenu, TopLevelMenusInOrder)
{
    std::vector<std::string> texts;
    for (const MenuItem& m : MainMenu()) {
        EXPECT_EQ(m.kind, MenuItem::Kind::Popup) << m.text;
        texts.push_back(m.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"&File", "S&elect", "&View", "&Parameter", "&Configuration",
                                               "&Services", "&Query", "&Help"}));
}

// In a row, a null text stands for a separator, whose id and prompt are not checked. A null prompt
// accepts any framework prompt that has a tool tip, while "" demands an empty prompt string.
struct MenuRow {
    const char* menu;
    const char* text;  // nullptr: a separator
    int id;
    const char* prompt;
};

// Listed in the order Flatten produces. The INTERFACE rows follow COM PORT because the submenu is
// the third item of S&elect.
const MenuRow kMenuRows[] = {
    {"&File", nullptr, 0, ""},
    {"&File", "&New File\t CTRL+N", 32814, "Create new configuration file\n New file"},
    {"&File", "Open File\t CTRL+O", 32803, "Open existing configuration file\n Open file"},
    {"&File", "Save File\t CTRL+S", 32804, "Save current configuration file \n Save file"},
    {"&File", "Print Previ&ew \t CTRL+E", 57609, nullptr},
    {"&File", "&Print...\t CTRL+P", 57607, nullptr},
    {"&File", "E&xit   \t ALT+F4", 57665, nullptr},
    {"S&elect", "&DEVICE ", 32816, "Select Device type as Q318 OR HX-40B OR KVT"},
    {"S&elect", "COM &PORT", 32798, "Select Serial Port "},
    {"INTERFACE", "SERIAL", 32825, ""},
    {"INTERFACE", "MODBUS", 32826, ""},
    {"&View", "&Toolbar", 59392, nullptr},
    {"&View", "&Status Bar", 59393, nullptr},
    {"&View", nullptr, 0, ""},
    {"&View", "&Device Log", 32832, "Show who changed which device when\nDevice Log"},
    {"&Parameter", "&Parameter Settings\tAlt+P ", 32775, "Parameter Settings \n Parameter Settings"},
    {"&Parameter", "&Trip Point\tAlt+T ", 32776, "Trip Point Settings \n Trip Point Settings"},
    {"&Configuration", "Write &Configuration\tAlt+C ", 32774,
     "program parameter and trip point settings  \nConfigure transducer"},
    {"&Configuration", "&Read Configuration\tAlt+R", 32802, ""},
    {"&Configuration", nullptr, 0, ""},
    {"&Configuration", "Compare with &Device", 32830,
     "Read the device and show where it differs from this configuration\nCompare with Device"},
    {"&Configuration", "&Verify after Write", 32831,
     "Read the device back after each write and show what did not stick\nVerify after Write"},
    {"&Services", "O&utput Simulation\t CTRL+U", 32788, "Simulates output"},
    {"&Services", "&Adjustment Zero/Span\t CTRL+Z", 32805, ""},
    {"&Query", "&Read Firmware Version \t CTRL+V", 32773, "Reads the software version"},
    {"&Help", "&About Q318con...", 57664, nullptr},
    {"&Help", "&Help Topics", 57667, nullptr},
};

TEST(AppMenu, EveryItemWithTextIdAndPrompt)
{
    const std::vector<FlatItem> flat = FlatMenu();
    // Asserted first so that indexing kMenuRows with the flat index stays in range.
    ASSERT_EQ(flat.size(), std::size(kMenuRows));
    for (std::size_t i = 0; i < flat.size(); ++i) {
        const MenuRow& row = kMenuRows[i];
        const MenuItem& item = *flat[i].item;
        SCOPED_TRACE(testing::Message() << "row " << i << " id " << row.id);
        EXPECT_EQ(flat[i].menu, row.menu);
        if (!row.text) {
            EXPECT_EQ(item.kind, MenuItem::Kind::Separator);
            continue;
        }
        EXPECT_EQ(item.kind, MenuItem::Kind::Command);
        EXPECT_EQ(item.text, row.text);
        EXPECT_EQ(item.id, row.id);
        if (row.prompt)  // nullptr: the framework's own prompt, any text with a tool tip
            EXPECT_EQ(PromptString(row.id), row.prompt);
        else
            EXPECT_FALSE(PromptToolTip(row.id).empty());
    }
}

// A prompt splits at its newline: the part before it is the status text and the part after it is
// the tool tip, with spaces kept on both. 32814 thus gives " New file" with its leading space, a
// prompt with no newline (32798) gives an empty tool tip, and the empty prompt of 32802 gives an
// empty message.
TEST(AppMenu, PromptSplitsIntoStatusTextAndToolTip)
{
    EXPECT_EQ(PromptMessage(32814), "Create new configuration file");
    EXPECT_EQ(PromptToolTip(32814), " New file");
    EXPECT_EQ(PromptMessage(32774), "program parameter and trip point settings  ");
    EXPECT_EQ(PromptToolTip(32774), "Configure transducer");
    EXPECT_EQ(PromptMessage(32798), "Select Serial Port ");
    EXPECT_EQ(PromptToolTip(32798), "");
    EXPECT_EQ(PromptMessage(32802), "");
}

// Members are built in declaration order, so the prompter and clock exist before the document that
// takes them, and the document exists before the frame.
class AppFrame : public testing::Test {
protected:
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    // No port ever opens: device commands end after the link's message.
    document::CQ318conDoc document{prompter, clock, [] {
                                  // Open always reports CannotOpen, and Write and Read move no
                                  // bytes, so every device command ends at the open failure.
                                  struct NoPort : link::SerialPort {
                                      link::OpenResult Open(const std::string&, int, int, int) override
                                      {
                                          return {link::Result::CannotOpen, "no such port"};
                                      }
                                      void Close() override {}
                                      bool IsOpen() const override { return false; }
                                      std::size_t Write(const std::uint8_t*, std::size_t) override { return 0; }
                                      std::size_t Read(std::uint8_t*, std::size_t) override { return 0; }
                                  };
                                  return std::unique_ptr<link::SerialPort>(new NoPort);
                              }};
    CMainFrame frame{document};
};

// The grayed flag of the template does not decide the result: INTERFACE and its items are
// disabled, yet Read Configuration is enabled although it is marked grayed.
TEST_F(AppFrame, InterfaceSubmenuStaysGrayedAndReadConfigurationComesAlive)
{
    const MenuItem& select = MainMenu()[1];
    const MenuItem& interface = select.items[2];
    ASSERT_EQ(interface.text, "INTERFACE");
    EXPECT_TRUE(interface.grayed);
    EXPECT_FALSE(frame.IsItemEnabled(interface));
    for (const MenuItem& i : interface.items)
        EXPECT_FALSE(frame.IsItemEnabled(i)) << i.text;

    const MenuItem& readConfiguration = MainMenu()[4].items[1];
    ASSERT_EQ(readConfiguration.id, ID_READ_CONFIGURATION);
    EXPECT_TRUE(readConfiguration.grayed);
    EXPECT_TRUE(frame.IsItemEnabled(readConfiguration));
}

TEST_F(AppFrame, TitleIsFixed)
{
    EXPECT_STREQ(CMainFrame::Title(), "Configuration Software for Vantor Q318-II and Tap Position transducer");
    EXPECT_STREQ(CQ318conApp::Title(), " Transducer");
}

struct AccelRow {
    const char* key;
    int command;
};

// The table also holds keys with no menu item (Ctrl+I, Ctrl+A, the edit keys, F6), and several
// keys share one command, such as Ctrl+C and Ctrl+Insert for 57634.
const AccelRow kAccelRows[] = {
    {"Ctrl+N", 32814}, {"Ctrl+O", 32803},       {"Ctrl+S", 32804},       {"Ctrl+E", 57609},
    {"Ctrl+P", 57607}, {"Ctrl+V", 32773},       {"Ctrl+I", 32796},       {"Alt+P", 32775},
    {"Alt+T", 32776},  {"Alt+C", 32774},        {"Alt+R", 32802},        {"Ctrl+U", 32788},
    {"Ctrl+Z", 32805}, {"Ctrl+A", 32797},       {"Ctrl+C", 57634},       {"Ctrl+Insert", 57634},
    {"Ctrl+X", 57635}, {"Shift+Delete", 57635}, {"Shift+Insert", 57637}, {"Alt+Backspace", 57643},
    {"F6", 57680},     {"Shift+F6", 57681},
};

TEST(AppAccelerators, TableMatchesEveryKey)
{
    std::vector<std::pair<std::string, int>> actual;
    for (const Accelerator& a : Accelerators())
        actual.emplace_back(KeyText(a.modifiers, a.key), a.command);
    std::vector<std::pair<std::string, int>> expected;
    for (const AccelRow& r : kAccelRows)
        expected.emplace_back(r.key, r.command);
    // Both lists are sorted, so the order of the table does not matter, but a duplicated or
    // missing key still fails.
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(actual, expected);
}

// Modifiers must match exactly: Ctrl+Shift+V and a bare V map to no command (0).
TEST(AppAccelerators, CtrlVAndCtrlZCarryTheProgramsCommands)
{
    EXPECT_EQ(CommandForKey(kCtrl, 'V'), ID_READ_FIRMWARE_VERSION);
    EXPECT_EQ(CommandForKey(kCtrl, 'Z'), ID_ADJUSTMENT_ZERO_SPAN);
    EXPECT_EQ(CommandForKey(kCtrl | kShift, 'V'), 0);
    EXPECT_EQ(CommandForKey(0, 'V'), 0);
}

// Eight buttons with a separator between each pair make fifteen entries. Every real button must
// have a tool tip.
TEST(AppToolbar, EightButtonsWithSeparatorsBetween)
{
    EXPECT_EQ(ToolbarLayout(), (std::vector<int>{32814, 0, 32803, 0, 32804, 0, 32774, 0, 32775, 0, 32776, 0,
                                                 57607, 0, 57664}));
    EXPECT_EQ(kToolbarButtonSize, 35);
    for (int id : ToolbarLayout())
        if (id != kToolbarSeparator) {
            EXPECT_FALSE(PromptToolTip(id).empty()) << id;
        }
}

// What a key does to the document, seen through the boxes and progress texts it leaves.
struct KeyCase {
    unsigned modifiers;
    int key;
    // "" means that some box must appear but its text is not checked, as with the link's open
    // failure.
    const char* firstBox;      // nullptr: no box at all
    const char* progress;      // nullptr: no device work
    bool fileDialog;
};

// Ctrl+N asks about saving, Ctrl+O and Ctrl+S each open one file dialog, and the device keys show
// a progress text naming COM1 plus a box from the failed open. The remaining keys are used up
// without showing anything.
const KeyCase kKeyCases[] = {
    {kCtrl, 'N', "Do you want to save current configuration ?", nullptr, false},
    {kCtrl, 'O', nullptr, nullptr, true},
    {kCtrl, 'S', nullptr, nullptr, true},
    {kCtrl, 'V', "", "Reading firmware version from COM1 ...", false},
    {kAlt, 'C', "", "Writing configuration on COM1 ...", false},
    {kAlt, 'R', "", "Reading configuration from COM1 ...", false},
    {kCtrl, 'I', nullptr, nullptr, false},
    {kCtrl, 'A', nullptr, nullptr, false},
    {kCtrl, 'C', nullptr, nullptr, false},
    {kShift, kKeyInsert, nullptr, nullptr, false},
    {kAlt, kKeyBackspace, nullptr, nullptr, false},
    {0, kKeyF6, nullptr, nullptr, false},
};

TEST_F(AppFrame, AcceleratorsReachTheDocument)
{
    int deviceRuns = 0;
    // The runner counts each device command, checks that the frame is busy while the command runs,
    // and then runs it at once on this thread.
    frame.SetDeviceRunner([&](const CMainFrame::Handler& run) {
        ++deviceRuns;
        EXPECT_TRUE(frame.IsBusy());
        run();
    });
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(KeyText(c.modifiers, c.key));
        prompter.Clear();
        deviceRuns = 0;
        // A Cancel is queued for each key so that the save question of Ctrl+N is answered Cancel.
        prompter.QueueAnswer(ui::Answer::Cancel);
        EXPECT_TRUE(frame.TranslateAccelerator(c.modifiers, c.key));
        const auto boxes = prompter.Texts();
        if (c.firstBox == nullptr) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_FALSE(boxes.empty());
            if (*c.firstBox) {
                EXPECT_EQ(boxes.front(), c.firstBox);
            }
        }
        EXPECT_EQ(prompter.FileDialogs().size(), c.fileDialog ? 1u : 0u);
        const auto progress = prompter.ProgressTexts();
        if (c.progress) {
            EXPECT_EQ(deviceRuns, 1);
            ASSERT_FALSE(progress.empty());
            EXPECT_EQ(progress.front(), c.progress);
        } else {
            EXPECT_EQ(deviceRuns, 0);
            EXPECT_TRUE(progress.empty());
        }
    }
    // The busy state must be cleared once the last device command has returned.
    EXPECT_FALSE(frame.IsBusy());
}

// Keys outside the table return false, so they pass on to other handling.
TEST_F(AppFrame, KeysOutsideTheTableAreNotUsedUp)
{
    EXPECT_FALSE(frame.TranslateAccelerator(kCtrl, 'Q'));
    EXPECT_FALSE(frame.TranslateAccelerator(0, 'N'));
}

TEST_F(AppFrame, AltTOpensTheTripPointSettings)
{
    EXPECT_TRUE(frame.IsEnabled(ID_TRIP_POINT));
    int shown = 0;
    prompter.QueueDialogScript([&](ui::DialogDriver& d) { shown = d.GetDialog().Template().id; });
    EXPECT_TRUE(frame.TranslateAccelerator(kAlt, 'T'));
    // 131 is the template id of the trip point dialog that the script records.
    EXPECT_EQ(shown, 131);
}

// Commands without a handler are disabled and OnCommand refuses them, whereas ID_CTRL_I is enabled
// and accepted yet shows no box.
TEST_F(AppFrame, CommandsWithoutHandlerAreDisabledAndDoNothing)
{
    for (int id : {ID_INTERFACE_SERIAL, ID_INTERFACE_MODBUS, ID_CTRL_A, ID_EDIT_COPY, ID_EDIT_PASTE, ID_NEXT_PANE}) {
        EXPECT_FALSE(frame.IsEnabled(id)) << id;
        EXPECT_FALSE(frame.OnCommand(id)) << id;
    }
    EXPECT_TRUE(frame.IsEnabled(ID_CTRL_I));
    EXPECT_TRUE(frame.OnCommand(ID_CTRL_I));
    EXPECT_TRUE(prompter.Texts().empty());
}

// UnavailableCommands lists the framework commands until the host sets their handlers. SetHandler
// with nullptr removes a handler and disables the command again.
TEST_F(AppFrame, HostHandlersEnableTheirCommandsAndUnavailableOnesAreListed)
{
    // Before the host wires them, the framework's commands are not there.
    auto missing = frame.UnavailableCommands();
    for (int id : {ID_APP_EXIT, ID_APP_ABOUT, ID_HELP_INDEX, ID_VIEW_TOOLBAR, ID_FILE_PRINT})
        EXPECT_NE(std::find(missing.begin(), missing.end(), id), missing.end()) << id;
    for (int id : {ID_NEW_FILE, ID_WRITE_CONFIGURATION, ID_READ_FIRMWARE_VERSION})
        EXPECT_EQ(std::find(missing.begin(), missing.end(), id), missing.end()) << id;

    int exits = 0;
    frame.SetHandler(ID_APP_EXIT, [&] { ++exits; });
    EXPECT_TRUE(frame.IsEnabled(ID_APP_EXIT));
    EXPECT_TRUE(frame.OnCommand(ID_APP_EXIT));
    EXPECT_EQ(exits, 1);
    frame.SetHandler(ID_APP_EXIT, nullptr);
    EXPECT_FALSE(frame.IsEnabled(ID_APP_EXIT));
}

// While a device command runs, the frame is busy and refuses a nested OnCommand without calling
// its handler. Once the command is done, the same command is accepted and runs.
TEST_F(AppFrame, CommandsAskedForWhileOneRunsAreDropped)
{
    int inner = 0;
    bool nestedAccepted = true;
    frame.SetHandler(ID_APP_ABOUT, [&] { ++inner; });
    frame.SetDeviceRunner([&](const CMainFrame::Handler& run) {
        nestedAccepted = frame.OnCommand(ID_APP_ABOUT);
        run();
    });
    EXPECT_TRUE(frame.OnCommand(ID_READ_FIRMWARE_VERSION));
    EXPECT_FALSE(nestedAccepted);
    EXPECT_EQ(inner, 0);
    EXPECT_TRUE(frame.OnCommand(ID_APP_ABOUT));
    EXPECT_EQ(inner, 1);
}

TEST(AppCommandLine, Cases)
{
    struct Case {
        std::vector<std::string> args;
        std::string file;
        bool simulate;
        sim::Model model;
        bool quit;
        bool report;
        bool error;
    };
    // When error is true, only a non-empty error text is checked. Cases show that the device name
    // ignores case (KVT), that "--" makes a later argument a file name, and that a second file, an
    // empty argument, an unknown option or --simulate=yes are refused.
    const Case cases[] = {
        {{}, "", false, sim::Model::Q318, false, false, false},
        {{"a.velt"}, "a.velt", false, sim::Model::Q318, false, false, false},
        {{"--simulate"}, "", true, sim::Model::Q318, false, false, false},
        {{"--simulate-device", "kvt"}, "", true, sim::Model::Kvt, false, false, false},
        {{"--simulate-device=KVT", "b.velt"}, "b.velt", true, sim::Model::Kvt, false, false, false},
        {{"--simulate", "--simulate-device", "q318"}, "", true, sim::Model::Q318, false, false, false},
        {{"x.velt", "--quit-after-start"}, "x.velt", false, sim::Model::Q318, true, false, false},
        {{"--report-startup"}, "", false, sim::Model::Q318, false, true, false},
        {{"--", "--odd-name.velt"}, "--odd-name.velt", false, sim::Model::Q318, false, false, false},
        {{"--simulate-device"}, "", false, sim::Model::Q318, false, false, true},
        {{"--simulate-device", "hx"}, "", false, sim::Model::Q318, false, false, true},
        {{"--bogus"}, "", false, sim::Model::Q318, false, false, true},
        {{"--simulate=yes"}, "", false, sim::Model::Q318, false, false, true},
        {{"a.velt", "b.velt"}, "a.velt", false, sim::Model::Q318, false, false, true},
        {{""}, "", false, sim::Model::Q318, false, false, true},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        const CommandLineInfo info = CQ318conApp::ParseCommandLine(c.args);
        EXPECT_EQ(!info.error.empty(), c.error) << info.error;
        if (c.error)
            continue;
        EXPECT_EQ(info.fileName, c.file);
        EXPECT_EQ(info.simulate, c.simulate);
        EXPECT_EQ(info.simulatedModel, c.model);
        EXPECT_EQ(info.quitAfterStart, c.quit);
        EXPECT_EQ(info.reportStartup, c.report);
    }
    EXPECT_EQ(SimulatedPortText(sim::Model::Q318), "COM1: simulated Q318");
    EXPECT_EQ(SimulatedPortText(sim::Model::Kvt), "COM1: simulated KVT");
}

// A saved file with InputHigh 432 must restore that value over 1 when opened from the shell. A
// missing file gives one box naming the file, and a zero-filled file of the right size gives
// kNotVeltFormat and leaves the record unchanged. With no file, it succeeds silently.
TEST_F(AppFrame, CommandLineFileOpensOrFailsWithTheDocumentsMessage)
{
    testsupport::TempDir dir;
    const std::string good = dir.File("good.velt");
    document.Record.InputHigh = 432.0f;
    ASSERT_EQ(document.SaveDocumentFile(good), document::Outcome::Done);
    document.Record.InputHigh = 1.0f;

    EXPECT_TRUE(CQ318conApp(CQ318conApp::ParseCommandLine({good})).ProcessShellCommand(document));
    EXPECT_FLOAT_EQ(document.Record.InputHigh, 432.0f);
    EXPECT_TRUE(prompter.Texts().empty());

    EXPECT_FALSE(CQ318conApp(CQ318conApp::ParseCommandLine({dir.File("missing.velt")})).ProcessShellCommand(document));
    ASSERT_EQ(prompter.Texts().size(), 1u);
    EXPECT_NE(prompter.Texts()[0].find("missing.velt"), std::string::npos);

    prompter.Clear();
    const std::string other = dir.File("other.velt");
    testsupport::TempDir::Write(other, std::vector<unsigned char>(document::kFileSize, 0));
    EXPECT_FALSE(CQ318conApp(CQ318conApp::ParseCommandLine({other})).ProcessShellCommand(document));
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{document::kNotVeltFormat});
    EXPECT_FLOAT_EQ(document.Record.InputHigh, 432.0f);

    prompter.Clear();
    EXPECT_TRUE(CQ318conApp().ProcessShellCommand(document));
    EXPECT_TRUE(prompter.Texts().empty());
}

TEST(AppAbout, TemplateAndOkCloses)
{
    const ui::DialogTemplate& t = AboutTemplate();
    EXPECT_EQ(t.id, 100);
    EXPECT_EQ(t.caption, "                   About Configuration software for Transducers");
    EXPECT_EQ(t.fontName, "Century");
    EXPECT_EQ(t.pointSize, 9);
    std::vector<std::string> statics;
    int pictures = 0;
    // Counts static texts and pictures separately; the other control kinds, such as the OK button,
    // are checked through Find.
    for (const auto& c : t.controls) {
        if (c.kind == ui::ControlKind::Static)
            statics.push_back(c.text);
        if (c.kind == ui::ControlKind::Picture)
            ++pictures;
    }
    EXPECT_EQ(statics, (std::vector<std::string>{"Version V3.2", "Developed by", kMakerLine}));
    EXPECT_EQ(pictures, 2);
    ASSERT_NE(t.Find(ui::kIdOk), nullptr);
    EXPECT_EQ(t.Find(ui::kIdOk)->text, "OK");

    ui::ScriptedPrompter prompter;
    bool opened = false;
    // The script presses OK and checks that the dialog has closed with kIdOk. AbandonedDialogs
    // being 0 confirms that the script closed it rather than leaving it open.
    prompter.QueueDialogScript([&](ui::DialogDriver& d) {
        opened = d.IsOpen();
        EXPECT_TRUE(d.PressOk());
        EXPECT_FALSE(d.IsOpen());
        EXPECT_EQ(d.Result(), ui::kIdOk);
    });
    CQ318conApp app;
    app.OnAppAbout(prompter);
    EXPECT_TRUE(opened);
    EXPECT_EQ(prompter.AbandonedDialogs(), 0);
    EXPECT_TRUE(prompter.Texts().empty());
}

}  // namespace

namespace {

// Compare with Device runs as a device command. Verify after Write runs as a plain command that
// flips the document's flag on each call, starting from off.
TEST_F(AppFrame, CompareIsADeviceCommandAndVerifyAfterWriteToggles)
{
    EXPECT_TRUE(frame.IsDeviceCommand(ID_COMPARE_WITH_DEVICE));
    EXPECT_TRUE(frame.IsEnabled(ID_COMPARE_WITH_DEVICE));
    EXPECT_FALSE(frame.IsDeviceCommand(ID_VERIFY_AFTER_WRITE));
    EXPECT_FALSE(document.VerifyAfterWrite);  // off by default
    EXPECT_TRUE(frame.OnCommand(ID_VERIFY_AFTER_WRITE));
    EXPECT_TRUE(document.VerifyAfterWrite);
    EXPECT_TRUE(frame.OnCommand(ID_VERIFY_AFTER_WRITE));
    EXPECT_FALSE(document.VerifyAfterWrite);
    // The log's table is the host's; without it the item stays unavailable.
    EXPECT_FALSE(frame.IsEnabled(ID_VIEW_DEVICE_LOG));
}

}  // namespace
