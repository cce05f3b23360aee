// The device selection: its radio-group clicks, the one-shot flags they raise, and what it
// shows when it opens.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "document/Q318conDoc.h"
#include "settings/DeviceSelct.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"
#include "ui/DialogDriver.h"

using namespace q318;

namespace {

// Control ids of the three device check boxes. The template test confirms each id carries the
// expected box.
constexpr int kQ318Box = 1074, kHx40bBox = 1075, kKvtBox = 1076;

// The dialog's five flag members, in the order the click table lists them. The defaulted == lets
// EXPECT_EQ compare all five at once.
struct Flags {
    int deviceType, wide, narrow, keep, changed;
    bool operator==(const Flags&) const = default;
};

// Lets gtest print both Flags values when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Flags& f)
{
    return os << "{type " << f.deviceType << ", wide " << f.wide << ", narrow " << f.narrow << ", keep " << f.keep
              << ", changed " << f.changed << "}";
}

// Copies the dialog's members into a Flags; Write below does the reverse.
Flags Read(const settings::CDeviceSelct& d)
{
    return {d.DeviceType, d.WideRangePending, d.NarrowRangePending, d.KeepOnCancel, d.DeviceChanged};
}

void Write(settings::CDeviceSelct& d, const Flags& f)
{
    d.DeviceType = f.deviceType;
    d.WideRangePending = f.wide;
    d.NarrowRangePending = f.narrow;
    d.KeepOnCancel = f.keep;
    d.DeviceChanged = f.changed;
}

// Returns the id of the only checked box, 0 when none is checked and -1 when more than one is. For
// example, if Q318 and KVT are both checked, Q318 sets found, KVT sees it non-zero and sets -1,
// and -1 then stays.
int CheckedBox(const ui::DialogDriver& d)
{
    int found = 0;
    for (int id : {kQ318Box, kHx40bBox, kKvtBox})
        if (d.Checked(id))
            found = found ? -1 : id;  // -1: more than one
    return found;
}

// One click: the flags before it, the box clicked, and the flags expected after it.
struct ClickCase {
    const char* name;
    Flags before;
    int box;
    Flags after;
};

void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << c.name;
}

// "unchanged" shows up as a flag that the click leaves at its value from before.
const ClickCase kClicks[] = {
    {"Q318 from fresh", {1, 0, 0, 0, 0}, kQ318Box, {1, 0, 1, 0, 0}},
    {"Q318 keeps wide, clears keep and changed", {0, 1, 0, 1, 1}, kQ318Box, {1, 1, 1, 0, 0}},
    {"HX-40B from fresh", {1, 0, 0, 0, 0}, kHx40bBox, {0, 1, 0, 1, 1}},
    {"HX-40B keeps narrow", {1, 0, 1, 0, 0}, kHx40bBox, {0, 1, 1, 1, 1}},
    {"KVT from fresh", {1, 0, 0, 0, 0}, kKvtBox, {2, 1, 0, 0, 1}},
    {"KVT keeps narrow, clears keep", {0, 1, 1, 1, 1}, kKvtBox, {2, 1, 1, 0, 1}},
    {"KVT clicked while checked stays checked", {2, 1, 0, 0, 1}, kKvtBox, {2, 1, 0, 0, 1}},
};

class DeviceSelctClick : public ::testing::TestWithParam<ClickCase> {};

// The members must change on the click itself, not on OK. OK then keeps them, only the clicked box
// may stay checked, and no message box may appear.
TEST_P(DeviceSelctClick, SetsMembersAndChecksOnlyItsBox)
{
    const ClickCase& c = GetParam();
    ui::ScriptedPrompter prompter;
    settings::CDeviceSelct dialog;
    Write(dialog, c.before);
    ui::DialogDriver d(dialog, prompter);
    ASSERT_TRUE(d.Open());
    EXPECT_TRUE(d.Click(c.box));
    EXPECT_EQ(Read(dialog), c.after);
    EXPECT_EQ(CheckedBox(d), c.box);
    EXPECT_TRUE(d.PressOk());
    EXPECT_EQ(d.Result(), ui::kIdOk);
    EXPECT_EQ(Read(dialog), c.after);
    EXPECT_TRUE(prompter.Boxes().empty());
}

// Builds test names from the case descriptions, with every non-alphanumeric character turned into
// '_'.
INSTANTIATE_TEST_SUITE_P(Table, DeviceSelctClick, ::testing::ValuesIn(kClicks),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// Checks that DeviceType 0, 1 and 2 open with the HX-40B, Q318 and KVT box checked.
TEST(DeviceSelct, OpensOnItsDeviceType)
{
    const std::pair<int, int> cases[] = {{0, kHx40bBox}, {1, kQ318Box}, {2, kKvtBox}};
    ui::ScriptedPrompter prompter;
    for (const auto& [type, box] : cases) {
        SCOPED_TRACE(type);
        settings::CDeviceSelct dialog;
        dialog.DeviceType = type;
        ui::DialogDriver d(dialog, prompter);
        ASSERT_TRUE(d.Open());
        EXPECT_EQ(CheckedBox(d), box);
    }
}

// Checks the template's id, caption, no-close-box style and the text of each box. It then shows
// that Cancel is hidden and that Escape and the close box are refused, so only Enter closes the
// dialog.
TEST(DeviceSelct, TemplateAndTheOnlyWayOut)
{
    const ui::DialogTemplate t = settings::CDeviceSelct::MakeTemplate();
    EXPECT_EQ(t.id, 175);
    EXPECT_EQ(t.caption, "                      Select Device type");
    EXPECT_TRUE(t.Has(ui::kNoCloseBox));
    const std::pair<int, const char*> boxes[] = {{kQ318Box, "Vantor Q318-II"}, {kHx40bBox, "Vantor HX-40B"},
                                                 {kKvtBox, " Mervak KVT"}};
    for (const auto& [id, text] : boxes) {
        ASSERT_NE(t.Find(id), nullptr);
        EXPECT_EQ(t.Find(id)->kind, ui::ControlKind::CheckBox);
        EXPECT_EQ(t.Find(id)->text, text);
    }

    ui::ScriptedPrompter prompter;
    settings::CDeviceSelct dialog;
    ui::DialogDriver d(dialog, prompter);
    ASSERT_TRUE(d.Open());
    EXPECT_FALSE(d.GetControls().Visible(ui::kIdCancel));
    EXPECT_FALSE(d.Click(ui::kIdCancel));
    EXPECT_FALSE(d.Escape());
    EXPECT_FALSE(d.CloseBox());
    EXPECT_TRUE(d.IsOpen());
    EXPECT_TRUE(d.Enter());
    EXPECT_FALSE(d.IsOpen());
}

// The document is built without a line factory; these tests never talk to a device.
class DeviceCommand : public ::testing::Test {
protected:
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    document::CQ318conDoc document{prompter, clock};
};

// KVT raises wide. Q318 then raises narrow, keeps wide and clears keep and changed, which gives
// {1,1,1,0,0}. After the command the pending flags are back to zero, while the record keeps type 1
// and DeviceChanged 0.
TEST_F(DeviceCommand, KvtThenQ318InOneOpeningLeavesBothPending)
{
    Flags afterChoice;
    prompter.QueueDialogScript([&](ui::DialogDriver& d) {
        d.Click(kKvtBox);
        d.Click(kQ318Box);
        d.PressOk();
        afterChoice = Read(document.DeviceSelct);
    });
    document.OnDevice();
    EXPECT_EQ(afterChoice, (Flags{1, 1, 1, 0, 0}));
    // The parameter settings that follow take both presets.
    EXPECT_EQ(Read(document.DeviceSelct), (Flags{1, 0, 0, 0, 0}));
    EXPECT_EQ(document.Record.DeviceType, 1);
    EXPECT_EQ(document.Record.DeviceChanged, 0);
}

TEST_F(DeviceCommand, OpensOnTheDeviceOfALoadedFile)
{
    // The name carries gtest's random seed, so runs with different seeds write different files.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("q318-devsel-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".velt");
    {
        ui::ScriptedPrompter p;
        document::CQ318conDoc writer{p, clock};
        writer.Record.DeviceType = link::kKvt;
        ASSERT_EQ(writer.SaveDocumentFile(file.string()), document::Outcome::Done);
    }
    ASSERT_EQ(document.OpenDocumentFile(file.string()), document::Outcome::Done);
    std::filesystem::remove(file);

    // The script reads which box is checked at opening, before OK changes anything.
    int shown = 0;
    prompter.QueueDialogScript([&](ui::DialogDriver& d) {
        shown = CheckedBox(d);
        d.PressOk();
    });
    document.OnDevice();
    EXPECT_EQ(shown, kKvtBox);
    EXPECT_EQ(document.Record.DeviceType, link::kKvt);
}

}  // namespace
