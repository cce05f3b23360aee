// Every text of the dialogs fits its control, at whatever scale the suite runs (run it with
// QT_SCALE_FACTOR=1.5 or 2 to check a high-resolution screen). With Q318_SCREENSHOT_DIR set,
// each dialog is also saved there as a picture to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "QtTestSupport.h"
#include "app/MainFrm.h"
#include "app/Q318con.h"
#include "document/Q318conDoc.h"
#include "qt/frame/FramePrompter.h"
#include "qt/frame/MainWindow.h"
#include "qt/QtPrompter.h"
#include "qt/TemplateView.h"
#include "sim/PtySimulator.h"
#include "support/FakeClock.h"

using namespace q318;

namespace {

void Save(QWidget* window, const QString& name)
{
    // With the variable unset nothing is saved, so the size checks run without writing any file.
    const QString folder = qEnvironmentVariable("Q318_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral("@") + scale + QStringLiteral(".png"));
}

// The texts of every shown control fit inside it (a check box's box and gap included).
void ExpectTextsFit(qt::TemplateDialog& d, const QString& name)
{
    // The dialog is checked only once it is visible, since geometry and font metrics are reliable
    // only after it is shown.
    ASSERT_TRUE(qttest::SpinUntil([&] { return d.isVisible(); }));
    Save(&d, name);
    const QRect surface = d.rect();
    for (QWidget* w : d.findChildren<QWidget*>()) {
        // Only direct children of the dialog are checked, so widgets inside composite controls are
        // skipped.
        if (!w->isVisible() || w->parentWidget() != &d)
            continue;
        SCOPED_TRACE(name.toStdString() + " " + w->objectName().toStdString());
        EXPECT_TRUE(surface.contains(w->geometry()));
        const QFontMetrics m = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull() && !label->wordWrap()) {
            EXPECT_LE(m.horizontalAdvance(label->text().trimmed()), label->width()) << label->text().toStdString();
        } else if (label && label->pixmap().isNull()) {
            // Wrapped texts: every line the label needs is inside it.
            const QRect needed = m.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap,
                                                label->text().trimmed());
            // The 10000 height lets the text wrap freely, so only the label's width limits it; the
            // needed height may exceed the label by one pixel.
            EXPECT_LE(needed.height(), label->height() + 1) << label->text().toStdString();
        }
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            // The size hint includes the box and its gap, and two pixels of slack are allowed.
            EXPECT_LE(box->sizeHint().width(), box->width() + 2) << box->text().toStdString();
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            // The text must leave at least four pixels of the button's width free.
            EXPECT_LE(m.horizontalAdvance(button->text()), button->width() - 4) << button->text().toStdString();
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            EXPECT_LE(m.horizontalAdvance(edit->text()), edit->width()) << edit->text().toStdString();
        }
        if (auto* group = qobject_cast<QGroupBox*>(w)) {
            // The title plus four spaces' width must fit, leaving room for the frame around the
            // title.
            EXPECT_LE(m.horizontalAdvance(group->title()) + 4 * m.horizontalAdvance(QLatin1Char(' ')), group->width())
                << group->title().toStdString();
        }
    }
}

class DialogTextFit : public ::testing::Test {
protected:
    qt::QtPrompter prompter;
    ui::FakeClock clock;
    document::CQ318conDoc document{prompter, clock};

    // Opens a dialog through `command` and checks it.
    void Check(const QString& name, const std::function<void()>& command)
    {
        bool seen = false;
        // The handler is registered before the command runs because the dialog is modal: command()
        // returns only after Escape closes it.
        qttest::WhenShown<qt::TemplateDialog>([&](qt::TemplateDialog* d) {
            seen = true;
            ExpectTextsFit(*d, name);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        command();
        // If no TemplateDialog ever appeared, the command did not open one and the check fails.
        EXPECT_TRUE(seen) << name.toStdString();
    }
};

TEST_F(DialogTextFit, EditingDialogs)
{
    link::ConfigRecord& r = document.Record;
    // The record is set first so that the parameter dialog opens in its KVT form with these
    // settings; the fields are then reset for the trip-point dialog.
    r.DeviceType = link::kKvt;
    r.InputConfig = 0x03;
    r.SensorConfig = (1 << 5) | 2;
    r.InputHigh = 400;
    Check(QStringLiteral("parameter-settings"), [&] { document.OnParameterSettings(); });
    r.DeviceType = link::kQ318;
    r.InputConfig = 0x40;
    r.SensorConfig = 0;
    Check(QStringLiteral("trip-point"), [&] { document.OnTripPoint(); });
}

TEST_F(DialogTextFit, ServiceDialogs)
{
    sim::PtySimulator simulator;
    std::string error;
    ASSERT_TRUE(simulator.Start(&error)) << error;
    // The service dialogs talk to the device, so the document is pointed at the simulator's pty
    // before they are opened.
    document.PortOverride = simulator.DevicePath();
    Check(QStringLiteral("output-simulation"), [&] { document.OnOutputSimulation(); });
    Check(QStringLiteral("adjustment-span-zero"), [&] { document.OnAdjustmentZeroSpan(); });
    simulator.Stop();
}

TEST_F(DialogTextFit, MainWindowForm)
{
    qt::frame::FramePrompter frame{prompter, false};
    app::CQ318conApp application;
    app::CMainFrame mainFrame{document};
    qt::frame::MainWindow window{mainFrame, application, frame};
    // Refreshing first fills the form labels with the record's texts; otherwise empty labels would
    // pass the check trivially.
    window.RefreshView();  // the form shows the texts of the record
    window.resize(1280, 860);
    window.show();
    ASSERT_TRUE(qttest::SpinUntil([&] { return window.isVisible(); }));
    Save(&window, QStringLiteral("main-window"));
    for (QLabel* label : window.Form()->findChildren<QLabel*>()) {
        // Labels that are hidden, show a picture or have no text are skipped, since they have no
        // text to measure.
        if (!label->isVisible() || !label->pixmap().isNull() || label->text().isEmpty())
            continue;
        const QFontMetrics m = label->fontMetrics();
        const QRect needed =
            m.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text().trimmed());
        EXPECT_LE(needed.height(), label->height() + 1) << label->text().toStdString();
    }
}

}  // namespace
