/*
 * Checks how TemplateDialog turns a ui::Dialog's DialogTemplate into Qt widgets: each control is
 * placed in dialog units of the font the window really got, template flags become widget states,
 * and changes pass both ways between the dialog object and its widgets. SampleDialog holds one
 * control of most kinds and records every notification, every spin delta and every timer tick, so
 * a test can see what the widgets forwarded. Tests that need no modal loop open the dialog through
 * Driver().Open() and end with Abandon or OK. Modal tests call QtPrompter::RunModal, which returns
 * only when the dialog ends, so they act on the window from a WhenShown callback registered
 * beforehand. One test drives the real trip point settings dialog the way a person clicks it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "QtTestSupport.h"
#include "qt/QtPrompter.h"
#include "qt/TemplateView.h"
#include "settings/DlgTrip.h"
#include "ui/Dialog.h"
#include "support/ScriptedPrompter.h"

using namespace q318;

using namespace ui;
using qt::TemplateDialog;
using qttest::WhenShown;

namespace {

constexpr int kQ318 = 1074, kHx40 = 1075, kLed = 1139, kCom3 = 1043;
constexpr int kValue = 1004, kUnit = 1008, kList = 1001, kSpinText = 1224, kSpin = 1222, kHiddenButton = 1300;

// A 240 by 160 dialog-unit template in an 8 point font. flags lets a test add kNoCloseBox. Both
// static controls share kIdStatic, so tests never look them up by id. The UpDown sits at 0,0
// because kAutoBuddy places it against the edit before it. The last control is Cancel, which
// EscapeCancelsUnlessCancelIsDisabled reaches with controls.back().
DialogTemplate SampleTemplate(unsigned flags = 0)
{
    return DialogTemplate{
        950,
        "Trippoint Settings",
        240,
        160,
        "Verdana",
        8,
        flags,
        {
            {kIdStatic, ControlKind::GroupBox, "Trip Point Types", 5, 5, 110, 60},
            {kQ318, ControlKind::CheckBox, "Vantor Q318-II", 12, 18, 70, 10},
            {kHx40, ControlKind::CheckBox, "Vantor HX-40B", 12, 32, 70, 10},
            {kLed, ControlKind::CheckBox, "ON", 12, 46, 26, 10},
            {kCom3, ControlKind::RadioButton, "COM3", 60, 46, 40, 10},
            {kIdStatic, ControlKind::Static, "Trip Point", 125, 10, 50, 8, kRightAligned},
            {kValue, ControlKind::Edit, "", 180, 8, 40, 12},
            {kUnit, ControlKind::Edit, "", 222, 8, 14, 12, kReadOnly | kCentered},
            {kList, ControlKind::ComboBox, "", 125, 30, 100, 64},
            {kSpinText, ControlKind::Edit, "", 125, 70, 40, 14},
            {kSpin, ControlKind::UpDown, "", 0, 0, 10, 14, kAutoBuddy},
            {kHiddenButton, ControlKind::Button, "change", 10, 90, 40, 14, kHidden | kDisabled},
            {kIdOk, ControlKind::DefaultButton, "OK", 180, 120, 50, 15},
            {kIdCancel, ControlKind::Button, "Cancel", 120, 120, 50, 15},
        }};
}

// A dialog whose handlers do little and record much, so each test can tell what the widget layer
// delivered and in what order.
class SampleDialog : public Dialog {
public:
    // value is bound as a float limited to -10..110 and unit as text. Opening shows them as "50"
    // and " %", and OK has to parse the value edit, which the malformed-field test depends on.
    explicit SampleDialog(DialogTemplate t = SampleTemplate()) : Dialog(std::move(t))
    {
        BindFloat(kValue, &value, -10.0f, 110.0f);
        BindText(kUnit, &unit);
    }

    float value = 50.0f;
    std::string unit = " %";
    // Set before opening to make the LED box inert in OnInitDialog and to make OnCommand uncheck
    // it again.
    bool ledLocked = false;
    // Zero means no timer; any other value starts timer 1 with that period when the dialog opens.
    int timerPeriod = 0;
    int ticks = 0;
    // Every OnCommand call, of any notification, in arrival order; tests read back() for the
    // latest one.
    std::vector<std::pair<int, Notification>> heard;
    // Every delta the up-down asked for, including those OnDeltaPos refused.
    std::vector<int> deltas;

protected:
    // Calls the base first and only then checks kQ318, fills the list with three items, selects
    // the first and limits the spin to -1..1, so the window shows all of this as soon as it opens.
    bool OnInitDialog() override
    {
        Dialog::OnInitDialog();
        CheckDlgButton(kQ318, true);
        if (ledLocked)
            SetButtonStyle(kLed, ButtonStyle::Inert);
        for (const char* item : {"Voltage", "Current", "Resistance"})
            AddString(kList, item);
        SetCurSel(kList, 0);
        SetRange(kSpin, -1, 1);
        if (timerPeriod)
            SetTimer(1, timerPeriod);
        return true;
    }

    // Records everything but acts only on clicks. The two product boxes behave as a pair: a click
    // on either one checks it and clears the other, so even clicking a box that is already checked
    // leaves it checked.
    void OnCommand(int id, Notification n) override
    {
        heard.emplace_back(id, n);
        if (n != Notification::Clicked)
            return;
        if (id == kQ318 || id == kHx40) {
            CheckDlgButton(kQ318, id == kQ318);
            CheckDlgButton(kHx40, id == kHx40);
        }
        if (id == kLed && ledLocked)
            CheckDlgButton(kLed, false);
    }

    // Each tick writes its count into the spin's buddy edit, so the modal test can wait on ticks.
    void OnTimer(int) override { SetDlgItemText(kSpinText, "tick " + std::to_string(++ticks)); }

    // A true result refuses the step. From position 0, up asks for +1, and 0 + 1 > 0 refuses it;
    // down asks for -1, and -1 > 0 is false, so the position becomes -1.
    bool OnDeltaPos(int, int pos, int delta) override
    {
        deltas.push_back(delta);
        return pos + delta > 0;  // only downward steps pass
    }
};

template <typename T>
T* Find(TemplateDialog& d, int id)
{
    return qobject_cast<T*>(d.View().Widget(id));
}

// std::lround rounds halves away from zero, turning each expected size in double into a whole
// number of pixels.
int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

}  // namespace

TEST(TemplateView, ControlsLandWhereDialogUnitsOfTheRealFontPutThem)
{
    ScriptedPrompter prompter;
    SampleDialog dialog;
    TemplateDialog window(dialog, prompter);

    // Windows' rule, worked out here from the font the dialog really got.
    const QFontMetrics metrics(window.font());
    // All 52 letters are measured at once, so letters / 26 is twice the average letter width.
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Adding 1 before halving rounds up. A 312 pixel string gives 312 / 26 = 12 and (12 + 1) / 2 =
    // 6, so the window width is 240 * 6 / 4 = 360 pixels.
    const int baseX = (letters / 26 + 1) / 2;
    const int baseY = metrics.height();
    ASSERT_GT(baseX, 0);
    ASSERT_GT(baseY, 0);
    EXPECT_EQ(window.font().family(), qt::TemplateFont(dialog.Template()).family());
    EXPECT_EQ(window.font().pointSize(), 8);

    // One horizontal dialog unit is baseX / 4 pixels and one vertical unit is baseY / 8; a 13
    // pixel line height makes the window 160 * 13 / 8 = 260 pixels high.
    EXPECT_EQ(window.width(), Round(240.0 * baseX / 4));
    EXPECT_EQ(window.height(), Round(160.0 * baseY / 8));
    for (const auto& c : dialog.Template().controls) {
        // Statics share one id and cannot be looked up, and the UpDown's template position is not
        // where it ends up, so neither is measured here.
        if (c.id == kIdStatic || c.kind == ControlKind::UpDown)
            continue;
        SCOPED_TRACE(c.id);
        QWidget* w = window.View().Widget(c.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->x(), Round(c.x * baseX / 4.0));
        EXPECT_EQ(w->y(), Round(c.y * baseY / 8.0));
        EXPECT_EQ(w->width(), Round(c.w * baseX / 4.0));
        if (c.kind != ControlKind::ComboBox) {
            EXPECT_EQ(w->height(), Round(c.h * baseY / 8.0));
        }
    }
    // The combo box is one line high, not the height of its dropped list.
    EXPECT_LT(Find<QComboBox>(window, kList)->height(), Round(64 * baseY / 8.0));
    // The up-down sits against the right edge of its buddy, as high as it.
    const QRect buddy = window.View().Widget(kSpinText)->geometry();
    const QRect spin = window.View().Widget(kSpin)->geometry();
    // QRect::right() is left + width - 1, so the + 1 puts the spin directly beside its buddy with
    // no overlap and no gap.
    EXPECT_EQ(spin.left(), buddy.right() + 1);
    EXPECT_EQ(spin.top(), buddy.top());
    EXPECT_EQ(spin.height(), buddy.height());
}

TEST(TemplateView, TemplateFlagsShapeTheWidgets)
{
    ScriptedPrompter prompter;
    SampleDialog dialog(SampleTemplate(kNoCloseBox));
    TemplateDialog window(dialog, prompter);
    EXPECT_EQ(window.windowTitle(), "Trippoint Settings");
    // kNoCloseBox removes the title bar's close button; the second dialog below, built without the
    // flag, keeps it.
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window.View().Widget(kHiddenButton)->isHidden());
    EXPECT_FALSE(window.View().Widget(kHiddenButton)->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(window, kUnit)->isReadOnly());
    EXPECT_TRUE(Find<QLineEdit>(window, kUnit)->alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(Find<QLineEdit>(window, kValue)->isReadOnly());
    EXPECT_TRUE(Find<QPushButton>(window, kIdOk)->isDefault());
    EXPECT_FALSE(Find<QPushButton>(window, kIdCancel)->isDefault());
    // Qt's own exclusivity is turned off, so only the dialog decides which radio buttons are on.
    EXPECT_FALSE(Find<QRadioButton>(window, kCom3)->autoExclusive());
    // Each widget is named "control" followed by its id, so findChild by name reaches the same
    // widget as the view's lookup.
    EXPECT_EQ(window.findChild<QWidget*>("control1004"), window.View().Widget(kValue));

    SampleDialog closable;
    TemplateDialog other(closable, prompter);
    EXPECT_TRUE(other.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(TemplateView, ControlsChangesReachTheWidgetsAndBack)
{
    ScriptedPrompter prompter;
    SampleDialog dialog;
    TemplateDialog window(dialog, prompter);
    // Open runs the dialog's initialisation without a modal loop, so the test can poke at both
    // sides and end with Abandon.
    ASSERT_TRUE(window.Driver().Open());

    // What opening wrote.
    EXPECT_EQ(Find<QLineEdit>(window, kValue)->text(), "50");
    EXPECT_EQ(Find<QLineEdit>(window, kUnit)->text(), " %");
    EXPECT_TRUE(Find<QCheckBox>(window, kQ318)->isChecked());
    ASSERT_EQ(Find<QComboBox>(window, kList)->count(), 3);
    EXPECT_EQ(Find<QComboBox>(window, kList)->currentText(), "Voltage");

    // Dialog -> widgets.
    dialog.SetDlgItemText(kValue, "12.5");
    dialog.CheckDlgButton(kHx40, true);
    dialog.EnableWindow(kQ318, false);
    dialog.ShowWindow(kHiddenButton, true);
    dialog.SetReadOnly(kValue, true);
    dialog.SetCurSel(kList, 2);
    EXPECT_EQ(Find<QLineEdit>(window, kValue)->text(), "12.5");
    EXPECT_TRUE(Find<QCheckBox>(window, kHx40)->isChecked());
    EXPECT_FALSE(window.View().Widget(kQ318)->isEnabled());
    EXPECT_FALSE(window.View().Widget(kHiddenButton)->isHidden());
    EXPECT_TRUE(Find<QLineEdit>(window, kValue)->isReadOnly());
    EXPECT_EQ(Find<QComboBox>(window, kList)->currentIndex(), 2);
    // Clearing the dialog's list empties the combo box as well. The refill with two items lets the
    // Down key below move the selection from index 0 to 1.
    dialog.ResetContent(kList);
    EXPECT_EQ(Find<QComboBox>(window, kList)->count(), 0);
    for (const char* item : {"A", "B"})
        dialog.AddString(kList, item);
    dialog.SetCurSel(kList, 0);

    // Widgets -> dialog.
    dialog.SetReadOnly(kValue, false);
    // Read-only was cleared first; while it is set, typed keys would not change the text.
    auto* edit = Find<QLineEdit>(window, kValue);
    edit->clear();
    // Every typed character sends EditChange, so after the last one the newest record is kValue's.
    QTest::keyClicks(edit, "7.5");
    EXPECT_EQ(dialog.GetDlgItemText(kValue), "7.5");
    EXPECT_EQ(dialog.heard.back(), std::make_pair(kValue, Notification::EditChange));

    QTest::keyClick(Find<QComboBox>(window, kList), Qt::Key_Down);
    EXPECT_EQ(dialog.GetCurSel(kList), 1);
    EXPECT_EQ(dialog.heard.back(), std::make_pair(kList, Notification::SelectionChange));

    Find<QCheckBox>(window, kHx40)->click();  // checked box clicked: toggles off, handler checks it again
    EXPECT_TRUE(dialog.IsDlgButtonChecked(kHx40));
    EXPECT_TRUE(Find<QCheckBox>(window, kHx40)->isChecked());
    EXPECT_EQ(dialog.heard.back(), std::make_pair(kHx40, Notification::Clicked));

    Find<QRadioButton>(window, kCom3)->click();
    EXPECT_TRUE(dialog.IsDlgButtonChecked(kCom3));
    Find<QRadioButton>(window, kCom3)->click();  // a radio button stays on
    EXPECT_TRUE(Find<QRadioButton>(window, kCom3)->isChecked());

    // The test relies on the order of the two children: the first arrow is up and the second is
    // down.
    auto arrows = window.View().Widget(kSpin)->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    const int before = dialog.GetPos(kSpin);
    arrows[0]->click();  // up: refused by the dialog
    EXPECT_EQ(dialog.GetPos(kSpin), before);
    arrows[1]->click();  // down
    EXPECT_EQ(dialog.GetPos(kSpin), before - 1);
    // Both requests were recorded, the refused +1 as well as the applied -1.
    EXPECT_EQ(dialog.deltas, (std::vector<int>{1, -1}));
    window.Driver().Abandon();
}

TEST(TemplateView, TripPointSettingsAsAPersonClicksThem)
{
    using namespace settings::trip;
    // Uses the real trip settings dialog with its LED locked, so the widget layer is checked
    // against that dialog's own rules.
    ScriptedPrompter prompter;
    settings::CDlgTrip dialog;
    dialog.LedLocked = true;
    TemplateDialog window(dialog, prompter);
    ASSERT_TRUE(window.Driver().Open());
    window.show();
    EXPECT_EQ(window.windowTitle(), "Trippoint Settings");
    EXPECT_TRUE(Find<QCheckBox>(window, kNotUsed)->isChecked());
    EXPECT_TRUE(Find<QLineEdit>(window, kTripPoint)->isReadOnly());
    EXPECT_TRUE(window.View().Widget(kRateOfChange)->isHidden());

    // A single click on low alarm clears "not used", checks energized and LED on, and opens the
    // trip point field for typing.
    Find<QCheckBox>(window, kLowAlarm)->click();
    EXPECT_FALSE(Find<QCheckBox>(window, kNotUsed)->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(window, kEnergized)->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(window, kLedOn)->isChecked());
    EXPECT_FALSE(Find<QLineEdit>(window, kTripPoint)->isReadOnly());
    EXPECT_EQ(Find<QLineEdit>(window, kTripPointUnit)->text(), " %");

    // The LED is locked: its boxes do not take a click.
    Find<QCheckBox>(window, kLedOff)->click();
    EXPECT_FALSE(Find<QCheckBox>(window, kLedOff)->isChecked());
    // The refused LED click left WorkingCode as it was, and OK below returns that same value.
    EXPECT_EQ(dialog.WorkingCode, 7);

    auto* point = Find<QLineEdit>(window, kTripPoint);
    point->clear();
    QTest::keyClicks(point, "40");
    // OK closes the dialog and stores the typed "40" in TripPoint.
    Find<QPushButton>(window, kIdOk)->click();
    EXPECT_FALSE(window.Driver().IsOpen());
    EXPECT_EQ(dialog.ReturnedCode, 7);
    EXPECT_EQ(dialog.TripPoint, 40.0f);
}

// An inert box: Qt toggles the checkbox on the click, but it ends up unchecked on both sides,
// while the dialog still hears Clicked.
TEST(TemplateView, InertBoxRefusesAWidgetClick)
{
    ScriptedPrompter prompter;
    SampleDialog dialog;
    dialog.ledLocked = true;
    TemplateDialog window(dialog, prompter);
    ASSERT_TRUE(window.Driver().Open());
    auto* led = Find<QCheckBox>(window, kLed);
    led->click();
    EXPECT_FALSE(led->isChecked());
    EXPECT_FALSE(dialog.IsDlgButtonChecked(kLed));
    EXPECT_EQ(dialog.heard.back(), std::make_pair(kLed, Notification::Clicked));

    // Restoring the auto style and clearing ledLocked makes the next click stick on both sides.
    dialog.SetButtonStyle(kLed, ButtonStyle::AutoCheckBox);
    dialog.ledLocked = false;
    led->click();
    EXPECT_TRUE(led->isChecked());
    EXPECT_TRUE(dialog.IsDlgButtonChecked(kLed));
    window.Driver().Abandon();
}

TEST(TemplateView, ModalRunForwardsClicksTimersAndEndsWithTheDialogsCode)
{
    qt::QtPrompter prompter;
    SampleDialog dialog;
    // Starts timer 1 in OnInitDialog, so ticks go on while the modal loop runs.
    dialog.timerPeriod = 20;
    WhenShown<TemplateDialog>([&dialog](TemplateDialog* window) {
        // Through OnCommand this click also clears kQ318, which the checks after RunModal see.
        Find<QCheckBox>(*window, kHx40)->click();
        // Let the window timer tick a few times, then press OK.
        EXPECT_TRUE(qttest::SpinUntil([&] { return dialog.ticks >= 2; }));
        // Return presses the default button, which is OK, so RunModal returns kIdOk.
        QTest::keyClick(window, Qt::Key_Return);
    });
    EXPECT_EQ(prompter.RunModal(dialog), kIdOk);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(kHx40));
    EXPECT_FALSE(dialog.IsDlgButtonChecked(kQ318));
    EXPECT_GE(dialog.ticks, 2);
    // Ending the dialog removed timer 1.
    EXPECT_FALSE(dialog.HasTimer(1));
}

TEST(TemplateView, MalformedFieldKeepsTheModalDialogOpen)
{
    qt::QtPrompter prompter;
    SampleDialog dialog;
    std::string boxText;
    WhenShown<TemplateDialog>([&](TemplateDialog* window) {
        auto* edit = Find<QLineEdit>(*window, kValue);
        edit->selectAll();
        QTest::keyClicks(edit, "12x");
        // Registered before the OK click, because the box opens inside that click and the click
        // only returns after the box closes.
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            boxText = box->text().toStdString();
            box->accept();
            // Back in the dialog: still open, the field has the focus; fix it and confirm.
            QTimer::singleShot(0, [&, window] {
                EXPECT_TRUE(window->isVisible());
                EXPECT_EQ(dialog.GetControls().Focus(), kValue);
                auto* e = Find<QLineEdit>(*window, kValue);
                e->selectAll();
                QTest::keyClicks(e, "12");
                Find<QPushButton>(*window, kIdOk)->click();
            });
        });
        Find<QPushButton>(*window, kIdOk)->click();
    });
    EXPECT_EQ(prompter.RunModal(dialog), kIdOk);
    EXPECT_EQ(boxText, exchange_texts::kNotANumber);
    // The second OK parsed the corrected "12" into the bound field.
    EXPECT_FLOAT_EQ(dialog.value, 12.0f);
}

TEST(TemplateView, EscapeCancelsUnlessCancelIsDisabled)
{
    qt::QtPrompter prompter;
    SampleDialog dialog;
    WhenShown<TemplateDialog>([](TemplateDialog* window) { QTest::keyClick(window, Qt::Key_Escape); });
    // Escape acts as a press on Cancel.
    EXPECT_EQ(prompter.RunModal(dialog), kIdCancel);

    DialogTemplate t = SampleTemplate(kNoCloseBox);
    // The last control is Cancel, here hidden and disabled; with kNoCloseBox as well, neither
    // Escape nor close() ends the dialog, and only OK does.
    t.controls.back().flags = kHidden | kDisabled;
    SampleDialog locked(t);
    WhenShown<TemplateDialog>([](TemplateDialog* window) {
        QTest::keyClick(window, Qt::Key_Escape);
        window->close();
        EXPECT_TRUE(window->isVisible());
        Find<QPushButton>(*window, kIdOk)->click();
    });
    EXPECT_EQ(prompter.RunModal(locked), kIdOk);
}
