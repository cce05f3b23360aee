// The dialogs for a person who works with the keyboard and a screen reader, on the offscreen
// platform: every control a person can reach has a name of its own, read-only and inactive
// controls say so, Tab follows the template, and a whole Parameter Settings change needs no
// mouse.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include "QtTestSupport.h"
#include "document/Q318conDoc.h"
#include "qt/QtPrompter.h"
#include "qt/TemplateView.h"
#include "service/Outputsmulation.h"
#include "service/SpanZeroAdjust.h"
#include "settings/ConfigPar.h"
#include "settings/DlgTrip.h"
#include "sim/PtySimulator.h"
#include "support/FakeClock.h"

using namespace q318;

namespace {

// The controls Tab reaches, in the order of the template.
std::vector<QWidget*> Reachable(qt::TemplateDialog& d, const ui::Dialog& dialog)
{
    std::vector<QWidget*> out;
    for (const auto& c : dialog.Template().controls) {
        QWidget* w = c.id == ui::kIdStatic ? nullptr : d.View().Widget(c.id);
        if (w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            out.push_back(w);
    }
    return out;
}

// Walks a dialog through QAccessible: a name for every control a person can reach, none of
// them shared, none a bare kind of control; read-only and inactive controls say so; Tab
// visits them in template order.
void CheckDialog(qt::TemplateDialog& d, const ui::Dialog& dialog)
{
    const std::vector<QWidget*> reachable = Reachable(d, dialog);
    ASSERT_GE(reachable.size(), 3u);
    QSet<QString> names;
    for (QWidget* w : reachable) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        // On Linux Qt names a closed list by its entry and relates it to its label; the name
        // given to the widget is what other platforms read.
        const QString name = qobject_cast<QComboBox*>(w) ? w->accessibleName() : a->text(QAccessible::Name);
        SCOPED_TRACE(w->objectName().toStdString() + " \"" + name.toStdString() + "\"");
        EXPECT_FALSE(name.trimmed().isEmpty());
        EXPECT_FALSE(names.contains(name)) << "two controls share the name";
        names.insert(name);
        for (const char* bare : {"Edit", "Combo box", "Check box", "Button", "edit", "combo"})
            EXPECT_NE(name, QString::fromLatin1(bare));
        const int id = w->property(qt::kControlIdProperty).toInt();
        const ui::Controls& controls = dialog.GetControls();
        if (qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(a->state().readOnly, controls.ReadOnly(id));
        }
        if (controls.Style(id) == ui::ButtonStyle::Inert) {
            EXPECT_FALSE(a->text(QAccessible::Description).isEmpty()) << "an inert option says it is not open";
        }
    }
    // Inactive controls are reported as such (and are not reachable).
    for (const auto& c : dialog.Template().controls) {
        QWidget* w = c.id == ui::kIdStatic ? nullptr : d.View().Widget(c.id);
        if (w && w->isVisible() && !w->isEnabled()) {
            EXPECT_TRUE(QAccessible::queryAccessibleInterface(w)->state().disabled) << c.id;
        }
    }
    // Tab from the first reachable control visits all of them in template order.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    reachable.front()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), reachable.front());
    for (std::size_t i = 1; i < reachable.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), reachable[i])
            << "after " << reachable[i - 1]->accessibleName().toStdString();
    }
}

class KeyboardAccess : public ::testing::Test {
protected:
    qt::QtPrompter prompter;
    ui::FakeClock clock;
    document::CQ318conDoc document{prompter, clock};
};

TEST_F(KeyboardAccess, ParameterSettingsNamesEveryControl)
{
    // Average temperature on a Q318 (every auxiliary field in use), then a KVT with output 1.
    link::ConfigRecord& r = document.Record;
    r.InputConfig = 0x03;
    r.SensorConfig = (1 << 5) | 2;
    r.InputHigh = 400;
    r.ReferenceTemperature = 20;
    for (int device : {link::kQ318, link::kKvt}) {
        r.DeviceType = device;
        bool checked = false;
        qttest::WhenShown<qt::TemplateDialog>([&](qt::TemplateDialog* d) {
            CheckDialog(*d, document.ConfigPar);
            // The table's fields carry their row and their column.
            EXPECT_EQ(d->View().AccessibleName(settings::configpar::kOut2Min).toStdString(), "Minimum, Output 2");
            EXPECT_EQ(d->View().AccessibleName(settings::configpar::kOut1Max).toStdString(), "Maximum, Output 1");
            checked = true;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        EXPECT_EQ(document.OnParameterSettings(), document::Outcome::Cancelled);
        EXPECT_TRUE(checked);
    }
}

TEST_F(KeyboardAccess, TripPointNamesEveryControl)
{
    bool checked = false;
    qttest::WhenShown<qt::TemplateDialog>([&](qt::TemplateDialog* d) {
        CheckDialog(*d, document.DlgTrip);
        EXPECT_EQ(d->View().AccessibleName(settings::trip::kEnergized).toStdString(), "Relay (K): Energized");
        EXPECT_EQ(d->View().AccessibleName(settings::trip::kTripPoint).toStdString(), "Trip Point");
        checked = true;
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(document.OnTripPoint(), document::Outcome::Cancelled);
    EXPECT_TRUE(checked);
}

TEST_F(KeyboardAccess, ServiceDialogsNameEveryControlAndEscLeaves)
{
    sim::PtySimulator simulator;
    std::string error;
    ASSERT_TRUE(simulator.Start(&error)) << error;
    document.PortOverride = simulator.DevicePath();

    bool checked = false;
    qttest::WhenShown<qt::TemplateDialog>([&](qt::TemplateDialog* d) {
        CheckDialog(*d, document.OutputSimulation);
        EXPECT_EQ(d->View().AccessibleName(service::outsim::kOut2Value).toStdString(), "Output 2 value");
        EXPECT_EQ(d->View().AccessibleName(service::outsim::kOut2Unit).toStdString(), "Output 2 unit");
        checked = true;
        QTest::keyClick(d, Qt::Key_Escape);  // Exit
    });
    EXPECT_EQ(document.OnOutputSimulation(), document::Outcome::Done);
    EXPECT_TRUE(checked);

    checked = false;
    qttest::WhenShown<qt::TemplateDialog>([&](qt::TemplateDialog* d) {
        CheckDialog(*d, document.SpanZeroAdjust);
        // Up and Down in an entry step it as its arrows do (a step shows the position it
        // leaves, so the second one moves the text).
        auto* zero = qobject_cast<QLineEdit*>(d->View().Widget(service::kIdZeroEntry));
        zero->setFocus(Qt::TabFocusReason);
        QTest::keyClick(zero, Qt::Key_Up);
        QTest::keyClick(zero, Qt::Key_Up);
        QTest::keyClick(zero, Qt::Key_Up);
        EXPECT_EQ(zero->text(), QStringLiteral("0.020"));
        checked = true;
        QTest::keyClick(d, Qt::Key_Escape);  // Exit
    });
    EXPECT_EQ(document.OnAdjustmentZeroSpan(), document::Outcome::Done);
    EXPECT_TRUE(checked);
    simulator.Stop();
}

TEST_F(KeyboardAccess, AParameterSettingsChangeWithKeysOnly)
{
    using namespace settings::configpar;
    bool played = false;
    qttest::WhenShown<qt::TemplateDialog>([&](qt::TemplateDialog* d) {
        // Tab to the measured variable, pick Current with the arrow key.
        auto tabTo = [&](int id) {
            QWidget* target = d->View().Widget(id);
            for (int i = 0; i < 80 && QApplication::focusWidget() != target; ++i)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), target) << id;
        };
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        tabTo(kMeasuredVariableList);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // Voltage -> Current
        tabTo(kUpperLimit);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "16");
        tabTo(kOut2Voltage);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        tabTo(kOut2Max);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "10");
        played = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // OK
    });
    EXPECT_EQ(document.OnParameterSettings(), document::Outcome::Done);
    EXPECT_TRUE(played);
    EXPECT_EQ(document.Record.MeasuredVariable, 1);  // current
    EXPECT_FLOAT_EQ(document.Record.InputHigh, 16.0f);
    EXPECT_FLOAT_EQ(document.Record.Out2Max, 10.0f);
    EXPECT_EQ(document.Record.Out2Flags & 0x20, 0) << "output 2 is a voltage output now";
}

}  // namespace
