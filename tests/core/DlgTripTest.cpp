// The trip point settings: opening from the record's code, the clicks that keep the boxes
// and the code in step, the checks of OK, and the Trip Point command of the document.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "document/Q318conDoc.h"
#include "settings/Texts.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"
#include "ui/DialogDriver.h"
#include "support/ParamName.h"

using namespace q318;
using namespace q318::settings::trip;
using settings::CDlgTrip;

namespace {

// All eight trip check boxes. Rate of change is among them even though it stays hidden and its
// clicks fail.
constexpr int kBoxes[] = {kNotUsed, kLowAlarm, kHighAlarm, kRateOfChange, kEnergized, kDeenergized, kLedOn, kLedOff};
// The four edit fields whose read-only state follows whether the trip point is in use.
constexpr int kValues[] = {kTripPoint, kHysteresis, kEnergizingDelay, kDeenergizingDelay};

// Collects the checked boxes into a set, so comparisons do not depend on order.
std::set<int> Checked(const ui::DialogDriver& d)
{
    std::set<int> on;
    for (int id : kBoxes)
        if (d.Checked(id))
            on.insert(id);
    return on;
}

// The dialog is declared before the driver, and members are built in declaration order, so the
// driver binds to a dialog that already exists. Open can be called again on the same object to
// reopen it.
struct TripDialog {
    ui::ScriptedPrompter prompter;
    CDlgTrip dialog;
    ui::DialogDriver driver{dialog, prompter};

    // Opens as the document does for a record with this code and these values.
    void Open(int code, bool ledLocked = false, float tp = 60.0f, float hy = 2.0f, float on = 3.0f, float off = 4.0f)
    {
        // The code is narrowed to a byte, so 255 in the opening table is still a valid value.
        dialog.RecordTripPointType = static_cast<link::byte>(code);
        dialog.RecordTripPoint = tp;
        dialog.RecordHysteresis = hy;
        dialog.RecordEnergizingDelay = on;
        dialog.RecordDeenergizingDelay = off;
        dialog.LedLocked = ledLocked;
        // An ASSERT inside a void helper returns only from Open; the calling test carries on.
        ASSERT_TRUE(driver.Open());
    }
};

// ---- Opening -------------------------------------------------------------------------------

struct OpenCase {
    int code;
    bool ledLocked;
    std::set<int> checked;
    int workingCode;
    bool editable;
};

// Names a failing case by its code and lock state.
void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << "code " << c.code << (c.ledLocked ? ", LED locked" : "");
}

class TripOpening : public testing::TestWithParam<OpenCase> {};

// For each code this checks the checked boxes, the working code, and the in-use flag with its
// units and read-only fields. It also checks that values are shown without trailing zeros, that
// the LED boxes are inert only when locked, and that rate of change stays hidden.
TEST_P(TripOpening, BoxesCodeUnitsAndEditsFollowTheRecord)
{
    const OpenCase& c = GetParam();
    TripDialog t;
    t.Open(c.code, c.ledLocked);
    EXPECT_EQ(Checked(t.driver), c.checked);
    EXPECT_EQ(t.dialog.WorkingCode, c.workingCode);
    EXPECT_EQ(t.dialog.TripPointInUse, c.editable ? 1 : 0);
    // Even when not in use the unit keeps a single space instead of becoming empty.
    const std::string unit = c.editable ? " %" : " ";
    EXPECT_EQ(t.driver.Text(kTripPointUnit), unit);
    EXPECT_EQ(t.driver.Text(kHysteresisUnit), unit);
    for (int id : kValues)
        EXPECT_EQ(t.driver.GetControls().ReadOnly(id), !c.editable) << id;
    EXPECT_EQ(t.driver.Text(kTripPoint), "60");
    EXPECT_EQ(t.driver.Text(kHysteresis), "2");
    EXPECT_EQ(t.driver.Text(kEnergizingDelay), "3");
    EXPECT_EQ(t.driver.Text(kDeenergizingDelay), "4");
    const auto ledStyle = c.ledLocked ? ui::ButtonStyle::Inert : ui::ButtonStyle::AutoCheckBox;
    EXPECT_EQ(t.driver.GetControls().Style(kLedOn), ledStyle);
    EXPECT_EQ(t.driver.GetControls().Style(kLedOff), ledStyle);
    EXPECT_FALSE(t.driver.GetControls().Visible(kRateOfChange));
}

// Within codes 4 to 11, 4-7 open as low alarm and 8-11 as high alarm. 4, 5, 8 and 9 open
// de-energized, and odd codes open with the LED on. For example, 6 opens as low alarm, energized,
// LED off.
INSTANTIATE_TEST_SUITE_P(Codes, TripOpening,
                         testing::Values(OpenCase{0, false, {kNotUsed}, 0, false},
                                         OpenCase{4, false, {kLowAlarm, kDeenergized, kLedOff}, 4, true},
                                         OpenCase{5, false, {kLowAlarm, kDeenergized, kLedOn}, 5, true},
                                         OpenCase{6, false, {kLowAlarm, kEnergized, kLedOff}, 6, true},
                                         OpenCase{7, false, {kLowAlarm, kEnergized, kLedOn}, 7, true},
                                         OpenCase{8, false, {kHighAlarm, kDeenergized, kLedOff}, 8, true},
                                         OpenCase{9, false, {kHighAlarm, kDeenergized, kLedOn}, 9, true},
                                         OpenCase{10, false, {kHighAlarm, kEnergized, kLedOff}, 10, true},
                                         OpenCase{11, false, {kHighAlarm, kEnergized, kLedOn}, 11, true},
                                         // The LED steps of the opening do not look at the lock.
                                         OpenCase{5, true, {kLowAlarm, kDeenergized, kLedOn}, 5, true},
                                         OpenCase{0, true, {kNotUsed}, 0, false},
                                         // Codes the dialog never produces open as "Not Used".
                                         OpenCase{1, false, {kNotUsed}, 0, false},
                                         OpenCase{3, false, {kNotUsed}, 0, false},
                                         OpenCase{12, false, {kNotUsed}, 0, false},
                                         OpenCase{255, false, {kNotUsed}, 0, false}),
                         [](const auto& info) {
                             // Builds each test name from the code, plus a suffix when the LED is
                             // locked.
                             return "Code" + std::to_string(info.param.code) + (info.param.ledLocked ? "_LedLocked" : "");
                         });

// An OK with High alarm sets Committed. Reopening with code 4 still shows code 4's boxes, and code
// 2 opens as Not Used. The opening follows the record's code, not the last OK.
TEST(TripOpeningState, TheLastOkDoesNotOutweighTheRecordsCode)
{
    TripDialog t;
    t.Open(0);
    ASSERT_TRUE(t.driver.Click(kHighAlarm));
    ASSERT_TRUE(t.driver.PressOk());
    EXPECT_EQ(t.dialog.Committed, (settings::TripBoxFlags{0, 0, 1, 1, 0, 1, 0}));
    t.Open(4);
    EXPECT_EQ(Checked(t.driver), (std::set<int>{kLowAlarm, kDeenergized, kLedOff}));
    t.Open(2);
    EXPECT_EQ(Checked(t.driver), std::set<int>{kNotUsed});
}

// ---- Clicks --------------------------------------------------------------------------------

struct ClickCase {
    const char* name;
    int openCode;
    bool ledLocked;
    std::vector<int> clicks;
    std::set<int> checked;
    int workingCode;
};

void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << c.name;
}

class TripClicks : public testing::TestWithParam<ClickCase> {};

// Each click row is checked four ways: the visible boxes, the working code, whether the trip point
// is editable with its unit, and the Working flags, which must match the boxes one by one.
TEST_P(TripClicks, GroupsActAsRadioButtonsAndTheCodeFollows)
{
    const ClickCase& c = GetParam();
    TripDialog t;
    t.Open(c.openCode, c.ledLocked);
    for (int id : c.clicks)
        ASSERT_TRUE(t.driver.Click(id)) << id;
    EXPECT_EQ(Checked(t.driver), c.checked);
    EXPECT_EQ(t.dialog.WorkingCode, c.workingCode);
    // The trip point is in use exactly when Not Used is unchecked.
    const bool inUse = !c.checked.count(kNotUsed);
    EXPECT_EQ(t.dialog.TripPointInUse, inUse ? 1 : 0);
    EXPECT_EQ(t.driver.GetControls().ReadOnly(kTripPoint), !inUse);
    EXPECT_EQ(t.driver.Text(kTripPointUnit), inUse ? " %" : " ");
    // The working flags mirror the boxes.
    const settings::TripBoxFlags& w = t.dialog.Working;
    // count gives 0 or 1, which is compared directly with each int flag.
    EXPECT_EQ(w.NotUsed, c.checked.count(kNotUsed));
    EXPECT_EQ(w.LowAlarm, c.checked.count(kLowAlarm));
    EXPECT_EQ(w.HighAlarm, c.checked.count(kHighAlarm));
    EXPECT_EQ(w.Energized, c.checked.count(kEnergized));
    EXPECT_EQ(w.Deenergized, c.checked.count(kDeenergized));
    EXPECT_EQ(w.LedOn, c.checked.count(kLedOn));
    EXPECT_EQ(w.LedOff, c.checked.count(kLedOff));
}

// A type click from Not Used also checks Energized and LED on, giving 7 for low and 11 for high.
// De-energized turns 7 into 5, and LED off turns 7 into 6. Relay and LED clicks while Not Used
// return true but change nothing. With the LED locked, clicking LED on unchecks it without
// changing the code, while a type click still checks LED on.
INSTANTIATE_TEST_SUITE_P(
    Boxes, TripClicks,
    testing::Values(
        ClickCase{"LowFromNotUsed", 0, false, {kLowAlarm}, {kLowAlarm, kEnergized, kLedOn}, 7},
        ClickCase{"HighFromNotUsed", 0, false, {kHighAlarm}, {kHighAlarm, kEnergized, kLedOn}, 11},
        ClickCase{"TypeResetsRelayAndLed", 4, false, {kHighAlarm}, {kHighAlarm, kEnergized, kLedOn}, 11},
        ClickCase{"CheckedTypeStaysChecked", 11, false, {kHighAlarm}, {kHighAlarm, kEnergized, kLedOn}, 11},
        ClickCase{"RelayRefusedWhileNotUsed", 0, false, {kEnergized, kDeenergized}, {kNotUsed}, 0},
        ClickCase{"LedRefusedWhileNotUsed", 0, false, {kLedOn, kLedOff}, {kNotUsed}, 0},
        ClickCase{"Deenergized", 7, false, {kDeenergized}, {kLowAlarm, kDeenergized, kLedOn}, 5},
        ClickCase{"EnergizedAgain", 9, false, {kEnergized}, {kHighAlarm, kEnergized, kLedOn}, 11},
        ClickCase{"LedOff", 7, false, {kLedOff}, {kLowAlarm, kEnergized, kLedOff}, 6},
        ClickCase{"LedOnAgain", 10, false, {kLedOn}, {kHighAlarm, kEnergized, kLedOn}, 11},
        ClickCase{"BackToNotUsed", 10, false, {kNotUsed}, {kNotUsed}, 0},
        ClickCase{"NotUsedStaysChecked", 0, false, {kNotUsed}, {kNotUsed}, 0},
        ClickCase{"LockedLedOnUnchecks", 5, true, {kLedOn}, {kLowAlarm, kDeenergized}, 5},
        ClickCase{"LockedLedOffStaysOff", 5, true, {kLedOff}, {kLowAlarm, kDeenergized, kLedOn}, 5},
        ClickCase{"LockedTypeStillSetsLedOn", 0, true, {kLowAlarm}, {kLowAlarm, kEnergized, kLedOn}, 7},
        ClickCase{"LockedBothLedsEndUnchecked", 0, true, {kLowAlarm, kLedOn, kLedOff}, {kLowAlarm, kEnergized}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// Text typed into a field survives a relay click, but a type click rewrites the fields from the
// record, so "12" goes back to "60". Rate of change is hidden, so its click returns false.
TEST(TripClickValues, ATypeClickWritesTheValuesOverTypedText)
{
    TripDialog t;
    t.Open(7);
    ASSERT_TRUE(t.driver.Type(kTripPoint, "12"));
    ASSERT_TRUE(t.driver.Click(kEnergized));
    EXPECT_EQ(t.driver.Text(kTripPoint), "12");
    ASSERT_TRUE(t.driver.Click(kHighAlarm));
    EXPECT_EQ(t.driver.Text(kTripPoint), "60");
    EXPECT_FALSE(t.driver.Click(kRateOfChange));
}

// ---- OK ------------------------------------------------------------------------------------

struct Box {
    // What a message box showed, compared by text and caption only.
    std::string text;
    std::string caption;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << '"' << b.text << "\" / \"" << b.caption << '"';
}

struct OkCase {
    const char* name;
    int code;
    const char* tp;
    const char* hy;
    const char* on;
    const char* off;
    std::vector<Box> boxes;  // empty: the dialog closes with OK
};

void PrintTo(const OkCase& c, std::ostream* os)
{
    *os << c.name;
}

using namespace settings::texts;

class TripOk : public testing::TestWithParam<OkCase> {};

// Types all four values and presses OK. Every box shown must be plain, with no icon and only an OK
// button, and the dialog stays open exactly when a box appeared.
TEST_P(TripOk, ChecksAtTheirBounds)
{
    const OkCase& c = GetParam();
    TripDialog t;
    t.Open(c.code);
    ASSERT_TRUE(t.driver.Type(kTripPoint, c.tp));
    ASSERT_TRUE(t.driver.Type(kHysteresis, c.hy));
    ASSERT_TRUE(t.driver.Type(kEnergizingDelay, c.on));
    ASSERT_TRUE(t.driver.Type(kDeenergizingDelay, c.off));
    ASSERT_TRUE(t.driver.PressOk());
    std::vector<Box> shown;
    for (const auto& b : t.prompter.Boxes()) {
        shown.push_back({b.text, b.caption});
        EXPECT_EQ(b.icon, ui::Icon::None);
        EXPECT_EQ(b.buttons, ui::Buttons::Ok);
    }
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(t.driver.IsOpen(), !c.boxes.empty());
    if (c.boxes.empty()) {
        EXPECT_EQ(t.driver.Result(), ui::kIdOk);
        EXPECT_EQ(t.dialog.ReturnedCode, c.code);
        // An accepted value is exactly stof of the typed text, for example "109.5" gives 109.5f.
        EXPECT_EQ(t.dialog.TripPoint, std::stof(c.tp));
        EXPECT_EQ(t.dialog.Hysteresis, std::stof(c.hy));
        EXPECT_EQ(t.dialog.EnergizingDelay, std::stof(c.on));
        EXPECT_EQ(t.dialog.DeenergizingDelay, std::stof(c.off));
    } else {
        // Refused: the typed entries stay visible, the values are the record's again.
        EXPECT_EQ(t.driver.Text(kTripPoint), c.tp);
        EXPECT_EQ(t.dialog.TripPoint, 60.0f);
        EXPECT_EQ(t.dialog.Hysteresis, 2.0f);
        EXPECT_EQ(t.dialog.EnergizingDelay, 3.0f);
        EXPECT_EQ(t.dialog.DeenergizingDelay, 4.0f);
        // ReturnedCode stays at its default 0 while WorkingCode keeps the code the dialog opened
        // with.
        EXPECT_EQ(t.dialog.ReturnedCode, 0);
        EXPECT_EQ(t.dialog.WorkingCode, c.code);
    }
}

// The four plain range messages have an empty caption; only the pair messages below carry
// kOutOfRangeCaption.
const Box kTp{std::string(kTripPointRange), ""}, kHy{std::string(kHysteresisRange), ""},
    kOn{std::string(kEnergizingDelayRange), ""}, kOff{std::string(kDeenergizingDelayRange), ""};

// The passing and failing rows fix the bounds: trip point -10 to 109.5, hysteresis 0.5 to 60, and
// both delays 1 to 60. Every failing value shows its own box, in field order. The pair rule is
// trip plus hysteresis at most 110 for a low alarm, and trip minus hysteresis at least -10 for a
// high alarm. For example, hysteresis 10.01 allows a trip of at most 99.99, and hysteresis 6
// requires at least -4.
INSTANTIATE_TEST_SUITE_P(
    Bounds, TripOk,
    testing::Values(
        OkCase{"TripPointHighestPasses", 11, "109.5", "0.5", "1", "1", {}},
        OkCase{"TripPointAboveFailsNaming110", 11, "109.6", "0.5", "1", "1", {kTp}},
        OkCase{"TripPointLowestPasses", 7, "-10", "0.5", "1", "1", {}},
        OkCase{"TripPointBelowFails", 7, "-10.01", "0.5", "1", "1", {kTp}},
        OkCase{"HysteresisLowestPasses", 11, "50", "0.5", "1", "1", {}},
        OkCase{"HysteresisBelowFails", 11, "50", "0.49", "1", "1", {kHy}},
        OkCase{"HysteresisHighestPasses", 11, "50", "60", "60", "60", {}},
        OkCase{"HysteresisAboveFails", 11, "50", "60.01", "1", "1", {kHy}},
        OkCase{"EnergizingBelowFails", 8, "50", "1", "0.99", "1", {kOn}},
        OkCase{"EnergizingAboveFails", 8, "50", "1", "60.01", "1", {kOn}},
        OkCase{"DeenergizingBelowFails", 8, "50", "1", "1", "0.99", {kOff}},
        OkCase{"DeenergizingAboveFails", 8, "50", "1", "1", "60.01", {kOff}},
        OkCase{"EveryValueFailsInOrder", 9, "200", "0", "0", "61", {kTp, kHy, kOn, kOff}},
        OkCase{"LowAlarmAtTheEdgePasses", 7, "100", "10", "1", "1", {}},
        OkCase{"LowAlarmBeyondTheEdge", 7, "100", "10.01", "1", "1",
               {{"Allowed Trip point range is -10 to 99.99  ", std::string(kOutOfRangeCaption)}}},
        OkCase{"HighAlarmAtTheEdgePasses", 10, "0", "10", "1", "1", {}},
        OkCase{"HighAlarmBeyondTheEdge", 10, "-5", "6", "1", "1",
               {{"Allowed Trip point range is -4.00 to 110  ", std::string(kOutOfRangeCaption)}}},
        // The pair test only follows when every value is in range.
        OkCase{"RangeBeforePair", 7, "100", "60.5", "1", "1", {kHy}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no clicks the opened code is handed back as it is.
TEST(TripOkCode, ALoadedCodeComesBackUnchanged)
{
    TripDialog t;
    t.Open(7);
    ASSERT_TRUE(t.driver.PressOk());
    EXPECT_FALSE(t.driver.IsOpen());
    EXPECT_EQ(t.dialog.ReturnedCode, 7);
}

// Not Used skips every range test, so values far outside the bounds come back unchanged and no box
// appears.
TEST(TripOkCode, NotUsedSkipsTheRangeTestsAndKeepsTheValues)
{
    TripDialog t;
    t.Open(0, false, 200.0f, 0.123456789f, 0.0f, 99.0f);
    ASSERT_TRUE(t.driver.PressOk());
    EXPECT_TRUE(t.prompter.Boxes().empty());
    EXPECT_FALSE(t.driver.IsOpen());
    EXPECT_EQ(t.dialog.ReturnedCode, 0);
    EXPECT_EQ(t.dialog.TripPoint, 200.0f);
    EXPECT_EQ(t.dialog.Hysteresis, 0.123456789f);
}

// The field shows 33.3333, fewer digits than the float holds. An untouched field still returns the
// record's exact float, while a field that was typed in returns the typed value.
TEST(TripOkCode, ValuesNobodyTypedComeBackToTheLastDigit)
{
    TripDialog t;
    t.Open(7, false, 33.3333321f, 1.23456789f, 2.5f, 3.0f);
    ASSERT_EQ(t.driver.Text(kTripPoint), "33.3333");
    ASSERT_TRUE(t.driver.Type(kEnergizingDelay, "4"));
    ASSERT_TRUE(t.driver.PressOk());
    EXPECT_EQ(t.dialog.TripPoint, 33.3333321f);
    EXPECT_EQ(t.dialog.Hysteresis, 1.23456789f);
    EXPECT_EQ(t.dialog.EnergizingDelay, 4.0f);

    // Typing the shown digits is a new value.
    t.Open(7, false, 33.3333321f);
    ASSERT_TRUE(t.driver.Type(kTripPoint, "33.33333"));
    ASSERT_TRUE(t.driver.PressOk());
    EXPECT_EQ(t.dialog.TripPoint, 33.33333f);
}

// Code 3 opens as Not Used, so OK returns 0.
TEST(TripOkCode, AnUnknownCodeIsHandedBackAsNotUsed)
{
    TripDialog t;
    t.Open(3);
    ASSERT_TRUE(t.driver.PressOk());
    EXPECT_EQ(t.dialog.ReturnedCode, 0);
}

// A field that cannot be read stops OK right there: one message, nothing tested, nothing kept.
class TripFieldExchange : public testing::TestWithParam<const char*> {};

// The trip point of 200 is read first and is out of range, but no range box appears. Reading stops
// at the bad field with one not-a-number message and focus on it. The trip value, the preset
// ReturnedCode and Committed all stay untouched.
TEST_P(TripFieldExchange, StopsOkWithOneMessage)
{
    TripDialog t;
    t.Open(9);
    t.dialog.ReturnedCode = 9;
    ASSERT_TRUE(t.driver.Type(kTripPoint, "200"));  // read before the bad field, and out of range
    ASSERT_TRUE(t.driver.Type(kHysteresis, GetParam()));
    ASSERT_TRUE(t.driver.PressOk());
    ASSERT_EQ(t.prompter.Texts(), std::vector<std::string>{ui::exchange_texts::kNotANumber});
    EXPECT_TRUE(t.driver.IsOpen());
    EXPECT_EQ(t.driver.GetControls().Focus(), kHysteresis);
    EXPECT_EQ(t.dialog.TripPoint, 60.0f);
    EXPECT_EQ(t.dialog.ReturnedCode, 9);
    EXPECT_EQ(t.dialog.Committed, settings::TripBoxFlags{});
}

// Letters, a decimal comma, empty text, nan, the infinities, 1e39 (beyond the float range) and
// trailing junk must all fail to read.
INSTANTIATE_TEST_SUITE_P(Malformed, TripFieldExchange,
                         testing::Values("abc", "12,5", "", "nan", "inf", "-inf", "1e39", "3.4e38x"),
                         [](const auto& info) { return testsupport::ParamName(info.param); });

// ---- The document's Trip Point -------------------------------------------------------------

class TripPointCommand : public testing::Test {
protected:
    // record refers to the document's own record, so setting it in SetUp sets what OnTripPoint
    // reads.
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    document::CQ318conDoc document{prompter, clock};
    link::ConfigRecord& record = document.Record;

    // Starts every test from code 9 with known values. The dialog's ReturnedCode is set to match,
    // so tests can tell whether a cancelled run touched it.
    void SetUp() override
    {
        record.TripPointType = 9;
        record.TripPoint = 60.0f;
        record.Hysteresis = 2.0f;
        record.EnergizingDelay = 3.0f;
        record.DeenergizingDelay = 4.0f;
        document.DlgTrip.ReturnedCode = 9;
    }

    // Runs Trip Point and tells which template was shown.
    int RunTripPoint(std::function<void(ui::DialogDriver&)> script = {})
    {
        int shown = 0;
        prompter.QueueDialogScript([&](ui::DialogDriver& d) {
            shown = d.GetDialog().Template().id;
            if (script)
                script(d);
        });
        lastOutcome = document.OnTripPoint();
        return shown;
    }

    document::Outcome lastOutcome{};
};

// The ConfigPar values must not reach the record. The clicks give low alarm, energized and LED
// off, which is code 6, and only the five trip fields of the record may change.
TEST_F(TripPointCommand, OkStoresOnlyTheTripMembers)
{
    // Leftovers of the parameter settings that must not reach the record through Trip Point.
    document.ConfigPar.InputHigh = 999.0f;
    document.ConfigPar.Out2Max = 5.0f;
    document.ConfigPar.InputConfig = 0x05;
    document.ConfigPar.CharacteristicTable.fill(3);
    const link::ConfigRecord before = record;
    EXPECT_EQ(RunTripPoint([](ui::DialogDriver& d) {
                  d.Click(kLowAlarm);
                  d.Type(kTripPoint, "40");
                  d.Type(kHysteresis, "1.5");
                  d.Type(kEnergizingDelay, "5");
                  d.Type(kDeenergizingDelay, "6");
                  d.Click(kLedOff);
                  d.PressOk();
              }),
              settings::kDlgTripTemplate);
    EXPECT_EQ(lastOutcome, document::Outcome::Done);
    link::ConfigRecord expected = before;
    expected.TripPointType = 6;
    expected.TripPoint = 40.0f;
    expected.Hysteresis = 1.5f;
    expected.EnergizingDelay = 5.0f;
    expected.DeenergizingDelay = 6.0f;
    EXPECT_EQ(record, expected);
    EXPECT_EQ(prompter.Refreshes(), 1);
}

// The first OK fails the low-alarm pair test, since 100 plus 10.01 is above 110. The second fails
// the range test at 300, so the pair test is never reached. Cancel then leaves the record and the
// dialog's returned values as they were, after exactly two boxes.
TEST_F(TripPointCommand, CancelAfterARefusedOkKeepsEverything)
{
    const link::ConfigRecord before = record;
    RunTripPoint([](ui::DialogDriver& d) {
        d.Click(kLowAlarm);
        d.Type(kTripPoint, "100");
        d.Type(kHysteresis, "10.01");
        d.PressOk();  // refused by the low-alarm test
        d.Type(kTripPoint, "300");
        d.PressOk();  // refused by the range test
        d.Click(ui::kIdCancel);
    });
    EXPECT_EQ(lastOutcome, document::Outcome::Cancelled);
    EXPECT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(record, before);
    EXPECT_EQ(document.DlgTrip.ReturnedCode, 9);
    EXPECT_EQ(document.DlgTrip.TripPoint, 60.0f);
    EXPECT_EQ(document.DlgTrip.Hysteresis, 2.0f);
    EXPECT_EQ(prompter.Refreshes(), 1);
}

// After the failed read the script ends with the dialog still open, which the command reports as
// Cancelled without storing anything.
TEST_F(TripPointCommand, AFailedExchangeStoresNothing)
{
    const link::ConfigRecord before = record;
    RunTripPoint([](ui::DialogDriver& d) {
        d.Type(kTripPoint, "45");
        d.Type(kEnergizingDelay, "nan");
        d.PressOk();
    });
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{ui::exchange_texts::kNotANumber});
    EXPECT_EQ(lastOutcome, document::Outcome::Cancelled);
    EXPECT_EQ(record, before);
    EXPECT_EQ(document.DlgTrip.TripPoint, 60.0f);
}

// What decides between the dialog and its read-only variant, and whether the LED is locked:
// the record, whatever the parameter settings were left holding.
struct DecisionCase {
    // unavailable expects the read-only template; ledLocked expects inert LED boxes.
    const char* name;
    int deviceType;
    link::byte alarmConfig;
    int measuredVariable;
    bool unavailable;
    bool ledLocked;
};

void PrintTo(const DecisionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Combines the Trip Point fixture with a parameter, so SetUp still runs for every decision case.
class TripPointDecision : public TripPointCommand, public testing::WithParamInterface<DecisionCase> {};

// Sets ConfigPar to the opposite of each expectation, so a pass shows the decision came from the
// record alone.
TEST_P(TripPointDecision, ComesFromTheRecord)
{
    const DecisionCase& c = GetParam();
    record.DeviceType = c.deviceType;
    record.AlarmConfig = c.alarmConfig;
    record.MeasuredVariable = c.measuredVariable;
    // Leftovers that say the opposite.
    document.ConfigPar.DeviceType = c.unavailable ? link::kQ318 : link::kKvt;
    document.ConfigPar.RelayForOpenCircuit = c.unavailable ? 0 : 1;
    document.ConfigPar.MeasuredVariable = c.ledLocked ? 0 : 3;
    document.ConfigPar.TripPointInUse = 1;

    ui::ButtonStyle ledStyle{};
    const int shown = RunTripPoint([&](ui::DialogDriver& d) {
        ledStyle = d.GetControls().Style(kLedOn);
        d.PressOk();
    });
    // When the trip point is unavailable, the record's trip fields are reset to code 0, 50, 0.5, 1
    // and 1, and the dialog's returned values reset with them.
    if (c.unavailable) {
        EXPECT_EQ(shown, settings::kNotripointTemplate);
        EXPECT_EQ(lastOutcome, document::Outcome::Unavailable);
        EXPECT_EQ(record.TripPointType, 0);
        EXPECT_EQ(record.TripPoint, 50.0f);
        EXPECT_EQ(record.Hysteresis, 0.5f);
        EXPECT_EQ(record.EnergizingDelay, 1.0f);
        EXPECT_EQ(record.DeenergizingDelay, 1.0f);
        EXPECT_EQ(document.DlgTrip.ReturnedCode, 0);
        EXPECT_EQ(document.DlgTrip.TripPoint, 50.0f);
        EXPECT_EQ(document.DlgTrip.DeenergizingDelay, 1.0f);
    } else {
        EXPECT_EQ(shown, settings::kDlgTripTemplate);
        EXPECT_EQ(lastOutcome, document::Outcome::Done);
        EXPECT_EQ(record.TripPointType, 9);
        EXPECT_EQ(ledStyle, c.ledLocked ? ui::ButtonStyle::Inert : ui::ButtonStyle::AutoCheckBox);
    }
    EXPECT_EQ(prompter.Refreshes(), 1);
}

// KVT is unavailable whatever its alarm config. With alarm config 0x01, measured variable 1 keeps
// the dialog while 2 does not. Measured variables 2 and 3 lock the LED.
INSTANTIATE_TEST_SUITE_P(
    Records, TripPointDecision,
    testing::Values(DecisionCase{"VoltageRelayDisabled", link::kQ318, 0x00, 0, false, false},
                    DecisionCase{"CurrentRelayEnergizedKeepsTheRelay", link::kQ318, 0x01, 1, false, false},
                    DecisionCase{"ResistanceRelayDisabled", link::kQ318, 0x04, 2, false, true},
                    DecisionCase{"ResistanceRelayEnergized", link::kQ318, 0x01, 2, true, true},
                    DecisionCase{"TemperatureRelayDeenergized", link::kQ318, 0x06, 3, true, true},
                    DecisionCase{"AverageRelayEnergized", link::kHx40b, 0x01, 4, true, true},
                    DecisionCase{"Hx40bVoltage", link::kHx40b, 0x00, 0, false, false},
                    DecisionCase{"Kvt", link::kKvt, 0x00, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape, the close box and Cancel are each tried and all must fail, and only OK closes the
// dialog. No abandoned dialog means the script's OK closed it.
TEST_F(TripPointCommand, NotTripPointCanOnlyBeClosedWithOk)
{
    record.DeviceType = link::kKvt;
    bool escaped = true;
    RunTripPoint([&](ui::DialogDriver& d) {
        escaped = d.Escape() || d.CloseBox() || d.Click(ui::kIdCancel);
        EXPECT_TRUE(d.PressOk());
    });
    EXPECT_FALSE(escaped);
    EXPECT_EQ(prompter.AbandonedDialogs(), 0);
}

}  // namespace
