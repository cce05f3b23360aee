/*
 * Exercises the dialog framework through a SampleDialog driven by DialogDriver and
 * ScriptedPrompter. Each test opens the dialog from a template, acts on it as a person would
 * (clicks, typing, OK, Escape, timer ticks, up-down steps) and checks both the controls and the
 * dialog's members. The fixture builds the prompter, dialog and driver once per test, while the
 * parameterized and end-code tests build their own. Data exchange is checked case by case: valid
 * fields are stored, and the first bad field stops the exchange, shows one message box and takes
 * the focus.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScriptedPrompter.h"
#include "ui/Dialog.h"
#include "ui/DialogDriver.h"

using namespace q318;

using namespace ui;

namespace {

// Control ids shared by the template, the dialog's handlers and the tests. Each id appears once in
// SampleTemplate, except kIdStatic.
constexpr int kQ318 = 1074, kHx40 = 1075, kKvt = 1076;
constexpr int kLedOn = 1139;
constexpr int kTrip = 1004, kHyst = 1005, kMaxTap = 1011, kUnit = 1008;
// kSpin is listed directly after kSpinText in the template and carries kAutoBuddy.
constexpr int kList = 1001, kSpin = 1222, kSpinText = 1224, kFinish = 1300, kSecret = 1301;

// dialogFlags goes onto the dialog and cancelFlags only onto the Cancel button, so the end-code
// test can remove the close box or hide and disable Cancel. kSecret always starts hidden and
// disabled, and kUnit read-only, for the refusal test.
DialogTemplate SampleTemplate(unsigned dialogFlags = 0, unsigned cancelFlags = 0)
{
    return DialogTemplate{
        900,
        "Sample",
        200,
        150,
        "MS Sans Serif",
        8,
        dialogFlags,
        {
            {kQ318, ControlKind::CheckBox, "Vantor Q318-II", 10, 10, 60, 10},
            {kHx40, ControlKind::CheckBox, "Vantor HX-40B", 10, 22, 60, 10},
            {kKvt, ControlKind::CheckBox, " Mervak KVT", 10, 34, 60, 10},
            {kLedOn, ControlKind::CheckBox, "ON", 80, 10, 26, 10},
            {kIdStatic, ControlKind::Static, "Trip Point", 80, 30, 40, 8},
            {kTrip, ControlKind::Edit, "", 120, 28, 40, 12},
            {kHyst, ControlKind::Edit, "", 120, 44, 40, 12},
            {kMaxTap, ControlKind::Edit, "", 120, 60, 40, 12},
            {kUnit, ControlKind::Edit, "", 162, 28, 20, 12, kReadOnly},
            {kList, ControlKind::ComboBox, "", 10, 60, 80, 60},
            {kSpinText, ControlKind::Edit, "", 10, 80, 40, 12},
            {kSpin, ControlKind::UpDown, "", 50, 80, 10, 12, kAutoBuddy},
            {kSecret, ControlKind::Button, "Secret", 10, 100, 40, 14, kHidden | kDisabled},
            {kFinish, ControlKind::Button, "Finish", 60, 100, 40, 14},
            {kIdOk, ControlKind::DefaultButton, "OK", 140, 100, 50, 14},
            {kIdCancel, ControlKind::Button, "Cancel", 140, 120, 50, 14, cancelFlags},
        }};
}

// A small dialog in the manner of the real ones: a radio group made of check boxes, an option
// box made inert while it is not allowed, data exchange of floats, an int and a string, a
// combo box, a timer and an up-down control.
class SampleDialog : public Dialog {
public:
    // The binding order trip, hysteresis, maxTap matches the order the data-exchange cases expect
    // the fields to be checked. EarlierFieldsAreTaken expects tripPoint to be stored before the
    // hysteresis field fails.
    explicit SampleDialog(DialogTemplate t = SampleTemplate()) : Dialog(std::move(t))
    {
        // The bounds are inclusive: "-10" is accepted, while "110.5" and "-10.01" give the range
        // message.
        BindFloat(kTrip, &tripPoint, -10.0f, 110.0f);
        // There is no range here, so "1e2" is stored as 100.
        BindFloat(kHyst, &hysteresis);
        // The int range 1..127 rejects "0" and "128" with the whole-number range message, while
        // "2.5" and an overflowing number get kNotAWholeNumber instead.
        BindInt(kMaxTap, &maxTap, 1, 127);
        // The unit text is bound to a read-only edit, so only the member, never typing, changes
        // it.
        BindText(kUnit, &unit);
    }

    // Members, as the document would set and read them.
    int device = 1;
    // When set before Open, this makes the LED box inert, and OnCommand counts and undoes each
    // click on it.
    bool ledLocked = false;
    float tripPoint = 50.0f;
    float hysteresis = 0.5f;
    int maxTap = 25;
    std::string unit = " %";
    // Stays -1 until a SelectionChange notification from kList arrives.
    int listChoice = -1;
    // Counts OnTimer calls; the third call kills the timer.
    int ticks = 0;
    int refusedLedClicks = 0;
    // Ids of controls whose KillFocus notification arrived, in order.
    std::vector<int> killFocus;
    std::vector<std::pair<int, int>> steps;  // (pos, delta) heard

protected:
    // The base handler runs first, and the check states, LED style, list items, range and timer
    // are set on top of what it leaves.
    bool OnInitDialog() override
    {
        Dialog::OnInitDialog();
        ShowDevice();
        if (ledLocked)
            SetButtonStyle(kLedOn, ButtonStyle::Inert);
        // Three items make valid indices 0..2, so Select(kList, 3) fails.
        for (const char* item : {"Voltage", "Current", "Resistance"})
            AddString(kList, item);
        // The position range starts at -100..100; UpDownStepsUnlessRefused later narrows it to
        // -1..1.
        SetRange(kSpin, -100, 100);
        // Timer id 1 at 1000 ms is what the timer observer first sees, and killing it reports (1,
        // 0).
        SetTimer(1, 1000);
        return true;
    }

    void OnCommand(int id, Notification n) override
    {
        // KillFocus is handled before the switch for any id, so an edit losing focus never reaches
        // the per-control cases.
        if (n == Notification::KillFocus) {
            killFocus.push_back(id);
            return;
        }
        switch (id) {
        // The device numbers are 1 for Q318, 0 for HX-40 and 2 for KVT. ShowDevice then rewrites
        // all three boxes, so only the chosen one stays checked even after its own toggle.
        case kQ318: device = 1; ShowDevice(); break;
        case kHx40: device = 0; ShowDevice(); break;
        case kKvt: device = 2; ShowDevice(); break;
        case kLedOn:
            // With the inert style the click does not toggle the box. Clearing it here keeps it
            // off, and the click is still counted.
            if (ledLocked) {
                ++refusedLedClicks;
                CheckDlgButton(kLedOn, false);
            }
            break;
        case kList:
            // Other notifications from the combo box are ignored.
            if (n == Notification::SelectionChange)
                listChoice = GetCurSel(kList);
            break;
        // An exit code outside OK and Cancel; the end-code test expects Result() to be 7.
        case kFinish: EndDialog(7); break;
        default: break;
        }
    }

    // Writes "tick N" into kSpinText on each tick and kills the timer on the third, so a fourth
    // Tick(1) finds no timer.
    void OnTimer(int id) override
    {
        ++ticks;
        SetDlgItemText(kSpinText, "tick " + std::to_string(ticks));
        if (ticks == 3)
            KillTimer(id);
    }

    // Every step is recorded, refused or not. Returning true refuses a step whose target is above
    // 2. Otherwise the text shows 4.0 + 0.008 × target: from pos 1 with delta 1 the target is 2,
    // giving 4.016, shown as "4.016".
    bool OnDeltaPos(int id, int pos, int delta) override
    {
        steps.emplace_back(pos, delta);
        if (pos + delta > 2)
            return true;
        SetDlgItemText(kSpinText, FormatFieldFloat(4.0 + 0.008 * (pos + delta)));
        return false;
    }

private:
    // Checks exactly one of the three boxes from device (0 HX-40, 1 Q318, 2 KVT) and clears the
    // other two.
    void ShowDevice()
    {
        CheckDlgButton(kHx40, device == 0);
        CheckDlgButton(kQ318, device == 1);
        CheckDlgButton(kKvt, device == 2);
    }
};

// The driver is declared last because it is initialized from the dialog and prompter declared
// above it.
class UiDialogTest : public ::testing::Test {
protected:
    ScriptedPrompter prompter;
    SampleDialog dialog;
    DialogDriver driver{dialog, prompter};
};

}  // namespace

TEST_F(UiDialogTest, OpeningWritesMembersIntoFreshControls)
{
    // Set before Open, so the test shows that members are read at opening, not at construction.
    dialog.tripPoint = 0.7f;
    ASSERT_TRUE(driver.Open());
    EXPECT_EQ(driver.Text(kTrip), "0.7");
    EXPECT_EQ(driver.Text(kHyst), "0.5");
    EXPECT_EQ(driver.Text(kMaxTap), "25");
    EXPECT_EQ(driver.Text(kUnit), " %");
    EXPECT_TRUE(driver.Checked(kQ318));
    EXPECT_FALSE(driver.Checked(kHx40));
    // Besides the bound texts, the template's hidden, disabled and read-only flags must show up on
    // the opened controls.
    EXPECT_EQ(driver.GetControls().Items(kList).size(), 3u);
    EXPECT_FALSE(driver.GetControls().Visible(kSecret));
    EXPECT_FALSE(driver.GetControls().Enabled(kSecret));
    EXPECT_TRUE(driver.GetControls().ReadOnly(kUnit));
    EXPECT_EQ(driver.GetControls().Text(kIdOk), "OK");
}

TEST_F(UiDialogTest, CheckBoxesActAsRadioGroup)
{
    struct Case {
        int click;
        int device;
    };
    // kKvt is clicked twice to cover a click on the box that is already checked.
    const Case cases[] = {{kKvt, 2}, {kKvt, 2}, {kHx40, 0}, {kQ318, 1}, {kHx40, 0}};
    ASSERT_TRUE(driver.Open());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        ASSERT_TRUE(driver.Click(c.click));
        EXPECT_EQ(dialog.device, c.device);
        // The auto box toggled itself first (a second click on a checked box clears it);
        // the handler then checks it again, so exactly the chosen box stays on.
        EXPECT_EQ(driver.Checked(kQ318), c.device == 1);
        EXPECT_EQ(driver.Checked(kHx40), c.device == 0);
        EXPECT_EQ(driver.Checked(kKvt), c.device == 2);
    }
}

TEST_F(UiDialogTest, InertBoxDoesNotToggleButItsHandlerHearsTheClick)
{
    dialog.ledLocked = true;
    ASSERT_TRUE(driver.Open());
    EXPECT_EQ(driver.GetControls().Style(kLedOn), ButtonStyle::Inert);
    EXPECT_TRUE(driver.Click(kLedOn));
    EXPECT_FALSE(driver.Checked(kLedOn));
    EXPECT_EQ(dialog.refusedLedClicks, 1);

    // The next opening starts from the template again: an automatic box that toggles.
    driver.Abandon();
    dialog.ledLocked = false;
    ASSERT_TRUE(driver.Open());
    EXPECT_EQ(driver.GetControls().Style(kLedOn), ButtonStyle::AutoCheckBox);
    EXPECT_TRUE(driver.Click(kLedOn));
    EXPECT_TRUE(driver.Checked(kLedOn));
    EXPECT_TRUE(driver.Click(kLedOn));
    EXPECT_FALSE(driver.Checked(kLedOn));
    EXPECT_EQ(dialog.refusedLedClicks, 1);
}

TEST_F(UiDialogTest, HiddenDisabledAndReadOnlyControlsRefuseThePerson)
{
    ASSERT_TRUE(driver.Open());
    // Each refused action returns false and leaves the control unchanged; 4711 is an id absent
    // from the template.
    EXPECT_FALSE(driver.Click(kSecret));
    EXPECT_FALSE(driver.Type(kUnit, "mA"));
    EXPECT_EQ(driver.Text(kUnit), " %");
    EXPECT_FALSE(driver.Click(4711));
    EXPECT_FALSE(driver.Type(kQ318, "x"));  // not an edit

    // Disabling or hiding a control at run time blocks typing just as the template flags do, and
    // restoring both lets it through.
    dialog.EnableWindow(kTrip, false);
    EXPECT_FALSE(driver.Type(kTrip, "1"));
    dialog.EnableWindow(kTrip, true);
    dialog.ShowWindow(kTrip, false);
    EXPECT_FALSE(driver.Type(kTrip, "1"));
    dialog.ShowWindow(kTrip, true);
    EXPECT_TRUE(driver.Type(kTrip, "1"));
}

// One OK attempt. The message is empty when accepted, and focus is the field expected to hold the
// focus after a failure. The After values are the members afterwards, so fields before the failing
// one hold their new values and the rest keep the defaults 50, 0.5 and 25.
struct ExchangeCase {
    const char* name;
    const char* trip;
    const char* hyst;
    const char* maxTap;
    std::string message;  // empty: accepted
    int focus;
    float tripAfter, hystAfter;
    int maxTapAfter;
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const ExchangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataExchangeTest : public ::testing::TestWithParam<ExchangeCase> {};

// Builds its own prompter, dialog and driver because the parameterized suite does not share the
// UiDialogTest fixture.
TEST_P(DataExchangeTest, OkTakesTheFieldsOrShowsTheFirstFailure)
{
    const ExchangeCase& c = GetParam();
    ScriptedPrompter prompter;
    SampleDialog dialog;
    DialogDriver driver(dialog, prompter);
    ASSERT_TRUE(driver.Open());
    driver.Type(kTrip, c.trip);
    driver.Type(kHyst, c.hyst);
    driver.Type(kMaxTap, c.maxTap);
    // PressOk counts as acted even when the exchange refuses, so the outcome is read from IsOpen
    // and the message boxes.
    ASSERT_TRUE(driver.PressOk());

    if (c.message.empty()) {
        EXPECT_FALSE(driver.IsOpen());
        EXPECT_EQ(driver.Result(), kIdOk);
        EXPECT_TRUE(prompter.Boxes().empty());
    } else {
        EXPECT_TRUE(driver.IsOpen());
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.Boxes()[0].text, c.message);
        // A refusal shows exactly one box: exclamation icon, OK button and an empty caption.
        EXPECT_EQ(prompter.Boxes()[0].icon, Icon::Exclamation);
        EXPECT_EQ(prompter.Boxes()[0].buttons, Buttons::Ok);
        EXPECT_EQ(prompter.Boxes()[0].caption, "");
        EXPECT_EQ(driver.GetControls().Focus(), c.focus);
        // What the person typed stays in the field to be corrected.
        EXPECT_EQ(driver.Text(c.focus), c.focus == kTrip ? c.trip : c.focus == kHyst ? c.hyst : c.maxTap);
    }
    EXPECT_FLOAT_EQ(dialog.tripPoint, c.tripAfter);
    EXPECT_FLOAT_EQ(dialog.hysteresis, c.hystAfter);
    EXPECT_EQ(dialog.maxTap, c.maxTapAfter);
}

// Covers surrounding spaces and a plus sign accepted, an exponent in the unranged field, inclusive
// bounds, malformed, empty and infinite floats, and ints that are fractional, overflowing or out
// of range. Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(
    Fields, DataExchangeTest,
    ::testing::Values(
        ExchangeCase{"AllValid", " 12.5 ", "+7", "40", "", 0, 12.5f, 7.0f, 40},
        ExchangeCase{"BoundsIncluded", "-10", "1e2", "127", "", 0, -10.0f, 100.0f, 127},
        ExchangeCase{"MalformedFloatStopsAtTheFirst", "12a", "7", "40", exchange_texts::kNotANumber, kTrip, 50.0f,
                     0.5f, 25},
        ExchangeCase{"EmptyFloat", "", "7", "40", exchange_texts::kNotANumber, kTrip, 50.0f, 0.5f, 25},
        ExchangeCase{"InfinityIsNoNumber", "inf", "7", "40", exchange_texts::kNotANumber, kTrip, 50.0f, 0.5f, 25},
        ExchangeCase{"FloatAboveRange", "110.5", "7", "40", "This field needs a number from -10 to 110.", kTrip,
                     50.0f, 0.5f, 25},
        ExchangeCase{"FloatBelowRange", "-10.01", "7", "40", "This field needs a number from -10 to 110.", kTrip,
                     50.0f, 0.5f, 25},
        ExchangeCase{"EarlierFieldsAreTaken", "20", "x", "40", exchange_texts::kNotANumber, kHyst, 20.0f, 0.5f, 25},
        ExchangeCase{"FractionInIntField", "20", "1", "2.5", exchange_texts::kNotAWholeNumber, kMaxTap, 20.0f, 1.0f,
                     25},
        ExchangeCase{"IntTooLargeForInt", "20", "1", "99999999999", exchange_texts::kNotAWholeNumber, kMaxTap,
                     20.0f, 1.0f, 25},
        ExchangeCase{"IntAboveRange", "20", "1", "128", "This field needs a whole number from 1 to 127.", kMaxTap,
                     20.0f, 1.0f, 25},
        ExchangeCase{"IntBelowRange", "20", "1", "0", "This field needs a whole number from 1 to 127.", kMaxTap,
                     20.0f, 1.0f, 25}),
    [](const auto& info) { return std::string(info.param.name); });

// Only one box in total shows that the second, accepted OK adds none; 109.5 lies inside -10..110.
TEST_F(UiDialogTest, CorrectedFieldLetsTheDialogClose)
{
    ASSERT_TRUE(driver.Open());
    driver.Type(kTrip, "abc");
    driver.PressOk();
    ASSERT_TRUE(driver.IsOpen());
    driver.Type(kTrip, "109.5");
    driver.PressOk();
    EXPECT_FALSE(driver.IsOpen());
    EXPECT_EQ(driver.Result(), kIdOk);
    EXPECT_FLOAT_EQ(dialog.tripPoint, 109.5f);
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}

// Parsing accepts surrounding blanks, one sign and a missing digit on one side of the point. It
// rejects commas, doubled or detached signs, nan, hex, blank text and values beyond float such as
// 1e39. A failed parse must leave the output untouched, which is why v starts at -99.
TEST(FieldNumbers, ParseAndFormatAreStrictAndLocaleFree)
{
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    const Case cases[] = {{"0", true, 0}, {"-0.5", true, -0.5f}, {" \t3.25 ", true, 3.25f}, {".5", true, 0.5f},
                          {"5.", true, 5.0f},  {"+2", true, 2.0f},    {"1,5", false, 0},        {"+-2", false, 0},
                          {"- 2", false, 0},   {"nan", false, 0},    {"1e39", false, 0},       {"0x10", false, 0},
                          {"   ", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        float v = -99;
        EXPECT_EQ(ParseFieldFloat(c.text, v), c.ok);
        EXPECT_FLOAT_EQ(v, c.ok ? c.value : -99);
    }
    int i = 0;
    EXPECT_TRUE(ParseFieldInt(" -12 ", i));
    EXPECT_EQ(i, -12);
    EXPECT_FALSE(ParseFieldInt("12.0", i));
    // Formatting drops trailing zeros and the point, so 20.0f gives "20".
    EXPECT_EQ(FormatFieldFloat(20.0f), "20");
    EXPECT_EQ(FormatFieldFloat(0.5f), "0.5");
    EXPECT_EQ(FormatFieldFloat(-12.3f), "-12.3");
    EXPECT_EQ(FormatFieldFloat(16.5), "16.5");
}

TEST_F(UiDialogTest, ComboSelectionReachesTheDialog)
{
    ASSERT_TRUE(driver.Open());
    EXPECT_TRUE(driver.Select(kList, 2));
    EXPECT_EQ(dialog.listChoice, 2);
    EXPECT_EQ(dialog.GetCurSel(kList), 2);
    // Index 3 is past the three items, so the selection and listChoice keep 2.
    EXPECT_FALSE(driver.Select(kList, 3));
    EXPECT_EQ(dialog.listChoice, 2);

    // ResetContent clears both the items and the selection, so there is nothing left for SetCurSel
    // to select.
    dialog.ResetContent(kList);
    EXPECT_EQ(dialog.GetCurSel(kList), -1);
    EXPECT_FALSE(dialog.SetCurSel(kList, 0));
}

TEST_F(UiDialogTest, TimersTickUntilKilledOrClosed)
{
    std::vector<std::pair<int, int>> hostTimers;
    driver.SetTimerObserver([&](int id, int ms) { hostTimers.emplace_back(id, ms); });
    ASSERT_TRUE(driver.Open());
    ASSERT_EQ(hostTimers, (std::vector<std::pair<int, int>>{{1, 1000}}));
    // No timer 2 exists, so that tick is not delivered.
    EXPECT_FALSE(driver.Tick(2));
    EXPECT_TRUE(driver.Tick(1));
    EXPECT_EQ(driver.Text(kSpinText), "tick 1");
    EXPECT_TRUE(driver.Tick(1));
    EXPECT_TRUE(driver.Tick(1));  // the third tick kills the timer
    // The timer was killed inside the third tick, so the fourth finds nothing, and the observer's
    // last call is (1, 0).
    EXPECT_FALSE(driver.Tick(1));
    EXPECT_EQ(dialog.ticks, 3);
    EXPECT_EQ(hostTimers.back(), std::make_pair(1, 0));

    driver.Abandon();
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(driver.Tick(1));
    // Closing with Escape removes the still-running timer, and the observer again hears (1, 0).
    driver.Escape();
    EXPECT_FALSE(driver.Tick(1));
    EXPECT_FALSE(dialog.HasTimer(1));
    EXPECT_EQ(hostTimers.back(), std::make_pair(1, 0));
}

TEST_F(UiDialogTest, UpDownStepsUnlessRefused)
{
    ASSERT_TRUE(driver.Open());
    // Trace: (0,1) moves to 1 with text 4.008, and (1,1) moves to 2 with text 4.016. (2,1) aims at
    // 3 and is refused. (2,-1) moves back to 1.
    EXPECT_TRUE(driver.Step(kSpin, 1));
    EXPECT_TRUE(driver.Step(kSpin, 1));
    EXPECT_EQ(dialog.GetPos(kSpin), 2);
    EXPECT_EQ(driver.Text(kSpinText), "4.016");
    EXPECT_FALSE(driver.Step(kSpin, 1));  // refused: position and text stay
    EXPECT_EQ(dialog.GetPos(kSpin), 2);
    EXPECT_EQ(driver.Text(kSpinText), "4.016");
    EXPECT_TRUE(driver.Step(kSpin, -1));
    EXPECT_EQ(dialog.GetPos(kSpin), 1);
    EXPECT_EQ(dialog.steps, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {2, -1}}));

    // The range bounds the position even when the dialog lets a step through.
    dialog.SetRange(kSpin, -1, 1);
    EXPECT_TRUE(driver.Step(kSpin, -1));
    EXPECT_TRUE(driver.Step(kSpin, -1));
    EXPECT_EQ(dialog.GetPos(kSpin), -1);
}

TEST_F(UiDialogTest, EditLosingFocusIsHeard)
{
    ASSERT_TRUE(driver.Open());
    // Typing into kHyst moves the focus off kTrip, and focusing kQ318 moves it off kHyst, so two
    // KillFocus ids arrive.
    driver.Type(kTrip, "1");
    driver.Type(kHyst, "2");
    driver.Focus(kQ318);
    EXPECT_EQ(dialog.killFocus, (std::vector<int>{kTrip, kHyst}));
}

TEST(UiDialogEnd, WaysOutGiveTheirCodes)
{
    struct Case {
        const char* name;
        unsigned dialogFlags, cancelFlags;
        std::function<bool(DialogDriver&)> action;
        bool acted;
        int result;  // 0: still open
    };
    // EscapeWithDisabledCancel expects Escape to do nothing when Cancel is hidden and disabled;
    // NoCloseBox expects the close box to do nothing under kNoCloseBox.
    const Case cases[] = {
        {"Ok", 0, 0, [](DialogDriver& d) { return d.PressOk(); }, true, kIdOk},
        {"EnterPressesDefault", 0, 0, [](DialogDriver& d) { return d.Enter(); }, true, kIdOk},
        {"CancelButton", 0, 0, [](DialogDriver& d) { return d.Click(kIdCancel); }, true, kIdCancel},
        {"Escape", 0, 0, [](DialogDriver& d) { return d.Escape(); }, true, kIdCancel},
        {"CloseBox", 0, 0, [](DialogDriver& d) { return d.CloseBox(); }, true, kIdCancel},
        {"OwnCode", 0, 0, [](DialogDriver& d) { return d.Click(kFinish); }, true, 7},
        {"EscapeWithDisabledCancel", kNoCloseBox, kHidden | kDisabled, [](DialogDriver& d) { return d.Escape(); },
         false, 0},
        {"NoCloseBox", kNoCloseBox, 0, [](DialogDriver& d) { return d.CloseBox(); }, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter prompter;
        SampleDialog dialog(SampleTemplate(c.dialogFlags, c.cancelFlags));
        DialogDriver driver(dialog, prompter);
        ASSERT_TRUE(driver.Open());
        EXPECT_EQ(c.action(driver), c.acted);
        EXPECT_EQ(driver.IsOpen(), c.result == 0);
        if (c.result) {
            EXPECT_EQ(driver.Result(), c.result);
            // After any exit, clicks are refused.
            EXPECT_FALSE(driver.Click(kQ318));  // nothing reaches a closed dialog
        }
    }
}

TEST(UiDialogScripts, ScriptedPrompterRunsOneScriptPerOpening)
{
    ScriptedPrompter prompter;
    SampleDialog dialog;
    // Each RunModal consumes one queued script. The first script's OK is refused by "oops" and the
    // dialog stays open, so the later click, selection, tick and retyped value all land before the
    // accepted OK.
    prompter.QueueDialogScript([](DialogDriver& d) {
        d.Type(kTrip, "oops");
        d.PressOk();  // refused, stays open
        d.Click(kKvt);
        d.Select(kList, 2);
        d.Tick(1);
        d.Type(kTrip, "75");
        d.PressOk();
    });
    // This script leaves the dialog open, so RunModal abandons it and returns kIdCancel. device is
    // still 0 because the click handler wrote the member directly.
    prompter.QueueDialogScript([](DialogDriver& d) { d.Click(kHx40); });  // left open
    prompter.QueueDialogScript([](DialogDriver& d) { d.Click(kFinish); });

    EXPECT_EQ(prompter.RunModal(dialog), kIdOk);
    EXPECT_FLOAT_EQ(dialog.tripPoint, 75.0f);
    EXPECT_EQ(dialog.device, 2);
    EXPECT_EQ(dialog.listChoice, 2);
    EXPECT_EQ(dialog.ticks, 1);
    EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{exchange_texts::kNotANumber}));

    EXPECT_EQ(prompter.RunModal(dialog), kIdCancel);
    EXPECT_EQ(prompter.AbandonedDialogs(), 1);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.device, 0);

    EXPECT_EQ(prompter.RunModal(dialog), 7);
    // The third opening wrote tripPoint, 75 from the first opening, back into the field.
    EXPECT_EQ(dialog.GetDlgItemText(kTrip), "75");  // the member the first opening took
    // With no script queued, RunModal returns kIdCancel without opening the dialog.
    EXPECT_EQ(prompter.RunModal(dialog), kIdCancel);  // nothing queued: cancelled unopened
}
