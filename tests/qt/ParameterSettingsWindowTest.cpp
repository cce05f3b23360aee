// The parameter settings in a real window on the offscreen platform: opened by Alt+P from the
// main window, every control at its dialog-unit place inside the dialog with its text fitting,
// and the read-only fields and inactive boxes drawn as such, on each device type.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "QtTestSupport.h"
#include "app/MainFrm.h"
#include "app/Q318con.h"
#include "document/Q318conDoc.h"
#include "qt/QtPrompter.h"
#include "qt/TemplateView.h"
#include "qt/frame/FramePrompter.h"
#include "qt/frame/MainWindow.h"
#include "settings/ConfigPar.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"

using namespace q318;
using namespace q318::settings::configpar;

namespace {

// Starts from the document defaults and then sets the device type. For kQ318 it also sets a
// reference temperature and a lead resistance, with an input high of 400. Every other device gets
// its own input and sensor configuration and an input high of 2000.
void Configure(link::ConfigRecord& r, int device)
{
    link::ApplyDocumentDefaults(r);
    r.DeviceType = device;
    if (device == link::kQ318) {
        r.InputConfig = 0x03;  // average temperature: every auxiliary field in use
        r.SensorConfig = (1 << 5) | 2;
        r.InputHigh = 400;
        r.ReferenceTemperature = 20;
        r.LeadResistance = 4;
    } else {
        r.InputConfig = 0x05;
        r.SensorConfig = 2 << 5;
        r.InputHigh = 2000;
    }
}

// The prompter and the fake clock are declared before the document. Members are built in
// declaration order, so both exist before the document's constructor takes references to them.
class ParameterSettingsWindow : public ::testing::TestWithParam<int> {
protected:
    qt::QtPrompter prompter;
    ui::FakeClock clock;
    document::CQ318conDoc document{prompter, clock};
};

// The check runs inside the modal dialog that OnParameterSettings opens. `checked` proves the
// callback really ran and did not just time out.
TEST_P(ParameterSettingsWindow, EveryControlInPlaceAndReadable)
{
    const int device = GetParam();
    Configure(document.Record, device);
    bool checked = false;
    // This must be registered before OnParameterSettings is called. That call blocks in the
    // dialog's modal loop, and only the polling timer started here can reach the window from
    // inside it.
    qttest::WhenShown<qt::TemplateDialog>([&](qt::TemplateDialog* window) {
        checked = true;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Parameter settings"));
        const QRect surface = window->rect();
        const ui::Controls& controls = document.ConfigPar.GetControls();
        for (const auto& c : document.ConfigPar.Template().controls) {
            // Static labels and hidden controls are skipped. Every remaining control must have a
            // visible widget.
            if (c.id == ui::kIdStatic || c.Has(ui::kHidden))
                continue;
            SCOPED_TRACE(c.id);
            QWidget* w = window->View().Widget(c.id);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            // The whole widget rectangle must lie inside the dialog's surface, so nothing is
            // clipped at an edge.
            EXPECT_TRUE(surface.contains(w->geometry())) << c.id;
            // The widget's corner must equal the place the view computes for the template entry,
            // which ties the Qt layout to the dialog-unit coordinates.
            EXPECT_EQ(w->geometry().topLeft(), window->View().PlaceOf(c).topLeft());
            // Texts fit their boxes.
            if (auto* box = qobject_cast<QCheckBox*>(w)) {
                // Allows two pixels of slack between the check box's preferred width and its
                // actual width.
                EXPECT_LE(box->sizeHint().width(), box->width() + 2) << box->text().toStdString();
            }
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width())
                    << edit->text().toStdString();
                // Read-only state comes from the controls table, so each edit must agree with it.
                EXPECT_EQ(edit->isReadOnly(), controls.ReadOnly(c.id));
                // A read-only field is drawn on the dialog's face.
                EXPECT_EQ(edit->palette().color(QPalette::Base) == edit->palette().color(QPalette::Window),
                          controls.ReadOnly(c.id));
            }
            if (auto* label = qobject_cast<QLabel*>(w)) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text().trimmed()), label->width())
                    << label->text().toStdString();
            }
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                // Each list holds exactly as many entries as the controls table gives for that id.
                EXPECT_EQ(combo->count(), static_cast<int>(controls.Items(c.id).size()));
            }
            // An inert box looks greyed but still takes the click to its handler.
            if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
                // An inert box is recognised by its palette: its normal text colour equals its
                // disabled text colour and differs from the window's text colour. It must still be
                // enabled so that clicks reach the handler.
                const bool inert = controls.Style(c.id) == ui::ButtonStyle::Inert;
                EXPECT_EQ(button->palette().color(QPalette::WindowText) ==
                              button->palette().color(QPalette::Disabled, QPalette::WindowText) &&
                              button->palette().color(QPalette::WindowText) !=
                                  window->palette().color(QPalette::WindowText),
                          inert);
                EXPECT_TRUE(button->isEnabled());
            }
        }
        // The longest list entries are readable in the closed lists.
        for (int id : {kMeasuredVariableList, kConnectionList, kSensorList}) {
            auto* combo = qobject_cast<QComboBox*>(window->View().Widget(id));
            // An empty list has no text to measure and is skipped.
            if (combo->count() > 0) {
                EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->currentText()), combo->width() - 20)
                    << combo->currentText().toStdString();
            }
        }
        // Escape closes the dialog without accepting, which is why the call below reports
        // Cancelled.
        QTest::keyClick(window, Qt::Key_Escape);
    });
    EXPECT_EQ(document.OnParameterSettings(), document::Outcome::Cancelled);
    EXPECT_TRUE(checked);
}

// The name generator gives each device a readable suffix. Any value other than kQ318 or kKvt is
// named HX40B.
INSTANTIATE_TEST_SUITE_P(Devices, ParameterSettingsWindow,
                         ::testing::Values(link::kQ318, link::kHx40b, link::kKvt),
                         [](const auto& info) {
                             return std::string(info.param == link::kQ318 ? "Q318" : info.param == link::kKvt ? "KVT" : "HX40B");
                         });

// Drives the real main window: the command must be enabled in the frame, the menu and the toolbar.
// Then it is opened once by Alt+P and once by the toolbar.
TEST(ParameterSettingsFrame, AltPAndTheToolbarOpenTheParameterSettings)
{
    ui::ScriptedPrompter person;
    qt::frame::FramePrompter prompter{person, false};
    ui::FakeClock clock;
    document::CQ318conDoc document{prompter, clock};
    app::CQ318conApp application;
    app::CMainFrame frame{document};
    qt::frame::MainWindow window{frame, application, prompter};
    window.show();
    // Action states are refreshed from the frame before they are read.
    window.UpdateActions();
    EXPECT_TRUE(frame.IsEnabled(app::ID_PARAMETER_SETTINGS));
    EXPECT_TRUE(window.MenuAction(app::ID_PARAMETER_SETTINGS)->isEnabled());
    EXPECT_TRUE(window.ToolbarAction(app::ID_PARAMETER_SETTINGS)->isEnabled());

    std::string caption;
    // The script is queued before the key press. When the dialog opens, the scripted person
    // records its caption, types 8 into the upper limit and presses OK, so InputHigh becomes 8.
    person.QueueDialogScript([&](ui::DialogDriver& d) {
        caption = d.GetDialog().Template().caption;
        d.Type(kUpperLimit, "8");
        d.PressOk();
    });
    QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
    // Lets any queued events from the command finish before the results are read.
    QApplication::processEvents();
    EXPECT_EQ(caption, "Parameter settings");
    EXPECT_EQ(document.Record.InputHigh, 8.0f);

    // The second run is cancelled, so InputHigh must keep the 8 written by the first run.
    person.QueueDialogScript([&](ui::DialogDriver& d) { d.Click(ui::kIdCancel); });
    window.ToolbarAction(app::ID_PARAMETER_SETTINGS)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(person.AbandonedDialogs(), 0);
    EXPECT_EQ(document.Record.InputHigh, 8.0f);
}

}  // namespace
