// The COM port dialog: the choice every device command opens, which device each COMn stands
// for, and the serial ports offered for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "document/Q318conDoc.h"
#include "link/PortTable.h"
#include "service/ComSelect.h"
#include "service/SerialPortScan.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"
#include "ui/DialogDriver.h"

using namespace q318;

namespace fs = std::filesystem;
using service::kIdCom1;
using service::kIdComPath1;
using service::kIdPortDevice;

namespace {

// A /dev tree in a temporary directory; removed with the fixture.
class FakeDev {
public:
    FakeDev()
    {
        // The directory name joins the run's random seed and the test name, so repeated or
        // parallel tests do not share a tree. A leftover tree with the same name is removed before
        // the directory is created.
        root_ = fs::temp_directory_path() / ("q318-dev-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~FakeDev()
    {
        // The error_code overload of remove_all keeps the destructor from throwing when removal
        // fails.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // An empty regular file is enough for the lister to list a name such as ttyS0, as
    // ListsPresentPortsByIdFirst shows.
    void Node(const std::string& name) { std::ofstream(root_ / name) << ""; }
    void ById(const std::string& name, const std::string& target)
    {
        fs::create_directories(root_ / "serial" / "by-id");
        // The link target is relative ("../../<target>" from serial/by-id), so it resolves inside
        // the fake root the way a real by-id link does. A target that was never created leaves the
        // link dangling.
        fs::create_symlink(fs::path("../..") / target, root_ / "serial" / "by-id" / name);
    }
    std::string Path(const std::string& rel) const { return (root_ / rel).string(); }
    std::string Root() const { return root_.string(); }

private:
    fs::path root_;
};

class ComSelectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PortTable::Global is process-wide, so it is reset before and after each test; otherwise
        // a mapping set by one test would change the paths the next one sees. DeviceDirectory
        // points the document's dialog at the fake tree instead of the real device directory.
        link::PortTable::Global().ResetAll();
        document.ComSelect.DeviceDirectory = dev.Root();
    }
    void TearDown() override { link::PortTable::Global().ResetAll(); }

    // Runs the COM PORT command with a scripted person.
    void RunComPort(std::function<void(ui::DialogDriver&)> script)
    {
        prompter.QueueDialogScript(std::move(script));
        // The queued script runs when the document opens its dialog. OnComPort still reports Done
        // when the script leaves the dialog open, as OnlyOkLeaves relies on.
        EXPECT_EQ(document.OnComPort(), document::Outcome::Done);
    }

    static int CheckedPort(const ui::DialogDriver& d)
    {
        // Yields the single checked port 1..4, 0 if none is checked, and -1 if more than one is.
        // For example, with ports 2 and 4 both checked, found becomes 2 and then -1, which exposes
        // radio buttons that failed to switch each other off.
        int found = 0;
        for (int port = 1; port <= 4; ++port)
            if (d.Checked(kIdCom1 + port - 1))
                found = found ? -1 : port;  // -1: more than one
        return found;
    }

    FakeDev dev;
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    // The document keeps the prompter and clock it is given, so it is declared after them and is
    // therefore built after them and destroyed before them.
    document::CQ318conDoc document{prompter, clock};
};

// A fresh document is on port 1, named "COM1", and its dialog opens with COM1 checked.
TEST_F(ComSelectTest, NewRunUsesCom1)
{
    EXPECT_EQ(document.ComSelect.GetPort(), 1);
    EXPECT_EQ(document.PortName(), "COM1");
    RunComPort([](ui::DialogDriver& d) {
        EXPECT_EQ(CheckedPort(d), 1);
        EXPECT_TRUE(d.PressOk());
    });
    EXPECT_EQ(document.ComSelect.GetPort(), 1);
}

TEST_F(ComSelectTest, TemplateKeepsItsControls)
{
    // Controls 1041..1044 are the COM1..COM4 radio buttons. Cancel exists but is hidden and
    // disabled, and with kNoCloseBox, OK is the only way out.
    const ui::DialogTemplate t = service::CComSelect::MakeTemplate();
    EXPECT_EQ(t.id, 148);
    EXPECT_EQ(t.caption, " Select COMPORT");
    EXPECT_TRUE(t.Has(ui::kNoCloseBox));
    const std::vector<std::pair<int, std::string>> radios{{1041, "COM1"}, {1042, "COM2"}, {1043, "COM3"}, {1044, "COM4"}};
    for (const auto& [id, text] : radios) {
        const ui::ControlTemplate* c = t.Find(id);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(c->kind, ui::ControlKind::RadioButton);
        EXPECT_EQ(c->text, text);
    }
    // Every control lies inside the dialog; a combo box's height is its open list.
    for (const auto& c : t.controls) {
        EXPECT_LE(c.x + c.w, t.width) << c.id;
        EXPECT_LE(c.y + c.h, t.height + (c.kind == ui::ControlKind::ComboBox ? 80 : 0)) << c.id;
    }
    ASSERT_NE(t.Find(ui::kIdCancel), nullptr);
    EXPECT_TRUE(t.Find(ui::kIdCancel)->Has(ui::kHidden));
    EXPECT_TRUE(t.Find(ui::kIdCancel)->Has(ui::kDisabled));
}

TEST_F(ComSelectTest, ChosenPortIsOpenedByTheNextDeviceCommand)
{
    const std::string missing = dev.Path("no-com3-here");
    // COM3 is mapped to a path that does not exist, so the next device command fails to open it.
    // The result is exactly one "Error" box whose detail names the path, and the clock records no
    // sleeps.
    link::PortTable::Global().Set(3, missing);
    RunComPort([](ui::DialogDriver& d) {
        EXPECT_TRUE(d.Click(1043));
        EXPECT_TRUE(d.PressOk());
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(document.ComSelect.GetPort(), 3);
    // Clears what the dialog run recorded, so the box count below covers only the write.
    prompter.Clear();

    EXPECT_EQ(document.OnWriteConfiguration(), document::Outcome::DeviceFailed);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Error");
    EXPECT_NE(prompter.Boxes()[0].detail.find(missing), std::string::npos) << prompter.Boxes()[0].detail;
    EXPECT_TRUE(clock.Sleeps().empty());
}

// The document keeps its CComSelect between commands, so the second run opens with the first run's
// COM4 checked.
TEST_F(ComSelectTest, ReopeningShowsTheLastChoice)
{
    RunComPort([](ui::DialogDriver& d) {
        d.Click(1044);
        d.PressOk();
    });
    RunComPort([](ui::DialogDriver& d) {
        EXPECT_EQ(CheckedPort(d), 4);
        d.PressOk();
    });
    EXPECT_EQ(document.ComSelect.GetPort(), 4);
}

TEST_F(ComSelectTest, EachRadioButtonSwitchesTheOthersOff)
{
    // A standalone dialog shows that a click only changes SelectedPort, while GetPort stays 1
    // until OK takes the selection over. Clicking 3 twice checks that re-clicking the checked
    // button keeps it checked.
    service::CComSelect dialog;
    dialog.DeviceDirectory = dev.Root();
    ui::DialogDriver d(dialog, prompter);
    ASSERT_TRUE(d.Open());
    for (int port : {2, 4, 1, 3, 3}) {
        SCOPED_TRACE(port);
        EXPECT_TRUE(d.Click(kIdCom1 + port - 1));
        EXPECT_EQ(CheckedPort(d), port);
        EXPECT_EQ(dialog.SelectedPort, port);
        EXPECT_EQ(dialog.GetPort(), 1);  // taken over on OK only
    }
    d.PressOk();
    EXPECT_EQ(dialog.GetPort(), 3);
}

TEST_F(ComSelectTest, OnlyOkLeaves)
{
    // Cancel, Escape and the close box each return false and leave the dialog open, so the
    // scripted host abandons it. The COM2 click is then dropped.
    RunComPort([](ui::DialogDriver& d) {
        EXPECT_FALSE(d.GetControls().Visible(ui::kIdCancel));
        EXPECT_FALSE(d.GetControls().Enabled(ui::kIdCancel));
        d.Click(1042);
        EXPECT_FALSE(d.Click(ui::kIdCancel));
        EXPECT_FALSE(d.Escape());
        EXPECT_FALSE(d.CloseBox());
        EXPECT_TRUE(d.IsOpen());
    });
    // The host gave up on a dialog the person could not leave: the port in use stays.
    EXPECT_EQ(prompter.AbandonedDialogs(), 1);
    EXPECT_EQ(document.ComSelect.GetPort(), 1);
}

TEST_F(ComSelectTest, ShowsTheDeviceOfEachPort)
{
    // Ports without a mapping show /dev/ttyS0../dev/ttyS3 for COM1..COM4. A table entry replaces
    // only its own port's text, and every path box is read-only.
    link::PortTable::Global().Set(2, "/dev/ttyUSB7");
    RunComPort([](ui::DialogDriver& d) {
        const std::vector<std::string> expected{"/dev/ttyS0", "/dev/ttyUSB7", "/dev/ttyS2", "/dev/ttyS3"};
        for (int port = 1; port <= 4; ++port) {
            EXPECT_EQ(d.Text(kIdComPath1 + port - 1), expected[port - 1]);
            EXPECT_TRUE(d.GetControls().ReadOnly(kIdComPath1 + port - 1));
        }
        d.PressOk();
    });
}

// A tree with adapters, built-in ports and things that are no serial ports.
void BuildTree(FakeDev& dev)
{
    // ttyS10 checks numeric rather than text order against ttyS2, and "tty", "ttySx" and "console"
    // are names the lister must skip. ttyUSB1 is reachable through its by-id link.
    for (const char* n : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB0", "ttyUSB1", "ttyACM0", "tty", "ttySx", "console"})
        dev.Node(n);
    dev.ById("usb-FTDI_FT232R_A1-if00-port0", "ttyUSB1");
    dev.ById("usb-gone-if00-port0", "ttyUSB9");  // unplugged: a dangling link
}

TEST_F(ComSelectTest, ListsPresentPortsByIdFirst)
{
    // The by-id name comes first and stands in for ttyUSB1, which is then not listed under its own
    // name. Next come ttyUSB0, ttyACM0 and the ttyS nodes in numeric order (2 before 10). The
    // dangling link to ttyUSB9 is left out.
    BuildTree(dev);
    const auto ports = service::ListSerialPorts(dev.Root());
    std::vector<std::string> paths, texts;
    for (const auto& p : ports) {
        paths.push_back(p.path);
        texts.push_back(p.text);
    }
    const std::vector<std::string> expected{
        dev.Path("serial/by-id/usb-FTDI_FT232R_A1-if00-port0"),
        dev.Path("ttyUSB0"),
        dev.Path("ttyACM0"),
        dev.Path("ttyS0"),
        dev.Path("ttyS1"),
        dev.Path("ttyS2"),
        dev.Path("ttyS10"),
    };
    EXPECT_EQ(paths, expected);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "usb-FTDI_FT232R_A1-if00-port0 (ttyUSB1)");
}

TEST_F(ComSelectTest, MissingDeviceDirectoryListsNothing)
{
    // A directory that does not exist and one with no ports both give an empty list.
    EXPECT_TRUE(service::ListSerialPorts(dev.Path("nowhere")).empty());
    EXPECT_TRUE(service::ListSerialPorts(dev.Root()).empty());
}

TEST_F(ComSelectTest, MappingTheSelectedPortUpdatesTableAndHost)
{
    // Picking a combo item maps the selected port at once, before OK: the table, the path box and
    // OnMappingChanged all change, and other ports keep their defaults. Item 0 is the "Default"
    // entry, which unmaps the port and reports an empty path. The eight items are that entry plus
    // the seven ports listed above.
    BuildTree(dev);
    std::vector<std::pair<int, std::string>> heard;
    document.ComSelect.OnMappingChanged = [&](int port, const std::string& path) { heard.emplace_back(port, path); };
    const std::string usb0 = dev.Path("ttyUSB0");
    RunComPort([&](ui::DialogDriver& d) {
        d.Click(1042);
        const auto& items = d.GetControls().Items(kIdPortDevice);
        ASSERT_EQ(items.size(), 8u);
        EXPECT_EQ(items[0], "Default (/dev/ttyS1)");
        EXPECT_EQ(d.GetControls().Selection(kIdPortDevice), 0);

        EXPECT_TRUE(d.Select(kIdPortDevice, 2));  // ttyUSB0
        EXPECT_EQ(link::PortTable::Global().PathFor(2), usb0);
        EXPECT_EQ(d.Text(kIdComPath1 + 1), usb0);
        EXPECT_EQ(link::PortTable::Global().PathFor(1), "/dev/ttyS0");

        EXPECT_TRUE(d.Select(kIdPortDevice, 0));  // back to the default
        EXPECT_FALSE(link::PortTable::Global().IsMapped(2));
        EXPECT_EQ(d.Text(kIdComPath1 + 1), "/dev/ttyS1");

        d.Select(kIdPortDevice, 2);
        d.PressOk();
    });
    const std::vector<std::pair<int, std::string>> expected{{2, usb0}, {2, ""}, {2, usb0}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(document.PortName(), "COM2");
    EXPECT_EQ(link::PortTable::Global().Resolve(document.PortName()), usb0);
}

TEST_F(ComSelectTest, OpeningSelectsTheCurrentMapping)
{
    // The combo opens on COM1's current mapping. No mapping selects item 0, and ttyS2 selects item
    // 6, after the default, by-id, ttyUSB0, ttyACM0, ttyS0 and ttyS1. A mapping to ttyUSB1 selects
    // its by-id name at 1. A path not in the list is appended as item 8 and selected, and
    // DeviceChoices must match the items one for one.
    BuildTree(dev);
    struct Case {
        std::string mapped;  // COM1's device; empty: default
        int selection;
        std::string lastItem;
    };
    const std::vector<Case> cases{
        {"", 0, dev.Path("ttyS10")},
        {dev.Path("ttyS2"), 6, dev.Path("ttyS10")},
        // The node behind a stable name selects that name.
        {dev.Path("ttyUSB1"), 1, dev.Path("ttyS10")},
        // Not a serial port of this machine (a simulator, say): shown as it is.
        {"/dev/pts/42", 8, "/dev/pts/42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapped);
        link::PortTable::Global().Set(1, c.mapped);
        service::CComSelect dialog;
        dialog.DeviceDirectory = dev.Root();
        ui::DialogDriver d(dialog, prompter);
        ASSERT_TRUE(d.Open());
        EXPECT_EQ(d.GetControls().Selection(kIdPortDevice), c.selection);
        EXPECT_EQ(d.GetControls().Items(kIdPortDevice).back(), c.lastItem);
        EXPECT_EQ(dialog.DeviceChoices().size(), d.GetControls().Items(kIdPortDevice).size());
    }
}

}  // namespace
