// Adjustment Zero/Span in the window, on the offscreen platform against the in-process
// simulator: the trim dialog as widgets, its arrows and Store, and a window that is not busy
// while the dialog is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include "QtTestSupport.h"
#include "app/MainFrm.h"
#include "app/Q318con.h"
#include "document/Q318conDoc.h"
#include "qt/QtPrompter.h"
#include "qt/TemplateView.h"
#include "qt/frame/FramePrompter.h"
#include "qt/frame/MainWindow.h"
#include "service/SpanZeroAdjust.h"
#include "sim/PtySimulator.h"
#include "support/FakeClock.h"

using namespace q318;

namespace {

// qobject_cast gives null when the widget under this id is of another class, so a wrong control
// kind shows up in the ASSERT_TRUE further down.
template <typename T>
T* Find(qt::TemplateDialog& d, int id)
{
    return qobject_cast<T*>(d.View().Widget(id));
}

// The up-down widget holds its two arrows as QToolButton children; this returns the one whose
// arrow type matches, or nullptr when none does.
QToolButton* Arrow(qt::TemplateDialog& d, int id, bool up)
{
    const auto buttons = d.View().Widget(id)->findChildren<QToolButton*>();
    for (QToolButton* b : buttons)
        if (b->arrowType() == (up ? Qt::UpArrow : Qt::DownArrow))
            return b;
    return nullptr;
}

}  // namespace

TEST(SpanZeroWindow, ArrowsMoveTheEntriesStoreIsKeptAndTheWindowIsNotBusy)
{
    sim::PtySimulator simulator;
    std::string error;
    // The simulator has to be running before the window exists, because the document opens the
    // device path it gives; on failure Start fills error with the reason.
    ASSERT_TRUE(simulator.Start(&error)) << error;

    qt::QtPrompter person;
    qt::frame::FramePrompter prompter{person, false};
    ui::FakeClock clock;  // the worker never sends here: only the dialog's own frames
    document::CQ318conDoc document(prompter, clock);
    // PortOverride makes the document talk to the simulator's device path and not to a real serial
    // port.
    document.PortOverride = simulator.DevicePath();
    app::CQ318conApp application;
    app::CMainFrame frame{document};
    qt::frame::MainWindow window{frame, application, prompter};
    window.show();

    // If the dialog never appeared, none of the checks inside the callback would run; played turns
    // that into a failure. An ASSERT inside the lambda leaves only the lambda, which also leaves
    // played false.
    bool played = false;
    // OnCommand runs the dialog modally and returns only after Exit, so this callback does all its
    // work while the dialog is open.
    qttest::WhenShown<qt::TemplateDialog>([&](qt::TemplateDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Adjustment Span/Zero"));
        // An arrow override cursor and the "Ready" text show the window is not in its busy state
        // while the dialog waits for the user.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        EXPECT_EQ(window.statusBar()->findChild<QLabel*>(QStringLiteral("messagePane"))->text(), QStringLiteral("Ready"));
        auto* zero = Find<QLineEdit>(*d, service::kIdZeroEntry);
        auto* span = Find<QLineEdit>(*d, service::kIdSpanEntry);
        ASSERT_TRUE(zero && span);
        EXPECT_EQ(zero->text(), QStringLiteral("0.000"));
        EXPECT_EQ(span->text(), QStringLiteral("20.000"));
        // Three up-steps on zero and two down-steps on span give the entry texts checked below.
        for (int i = 0; i < 3; ++i)
            Arrow(*d, service::kIdZeroSpin, true)->click();
        Arrow(*d, service::kIdSpanSpin, false)->click();
        Arrow(*d, service::kIdSpanSpin, false)->click();
        EXPECT_EQ(zero->text(), QStringLiteral("0.020"));
        EXPECT_EQ(span->text(), QStringLiteral("19.990"));
        Find<QPushButton>(*d, service::kIdStore)->click();
        // Store writes the modified row; it is read back through the dialog's driver as plain
        // text.
        EXPECT_EQ(d->Driver().Text(service::kIdModified), "0.020    ........  19.990");
        // Store says in the status bar that it was done.
        EXPECT_EQ(window.MessagePane()->text(), QStringLiteral("Zero and span of output 2 stored in the device"));
        Find<QPushButton>(*d, service::kIdExit)->click();
        played = true;
    });
    EXPECT_TRUE(frame.OnCommand(app::ID_ADJUSTMENT_ZERO_SPAN));
    EXPECT_TRUE(played);
    // Once the command has returned, no override cursor is left behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const sim::Device device = simulator.Snapshot();
    EXPECT_EQ(device.Stored(1), (sim::Correction{-5, 10}));
    EXPECT_EQ(device.Live(1), (sim::Correction{-5, 10}));  // the end of the adjustment kept the stored
    // The adjustment's worker has stopped by the time the command returns.
    EXPECT_FALSE(document.SpanZeroAdjust.WorkerRunning());
    simulator.Stop();
}
