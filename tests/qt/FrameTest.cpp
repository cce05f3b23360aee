// The main window on the offscreen platform: built from the shell's tables, keys routed to
// the document, prompts in the status bar, and device work that keeps the window alive.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "QtTestSupport.h"
#include "app/MainFrm.h"
#include "app/Q318con.h"
#include "document/Q318conDoc.h"
#include "qt/QtPrompter.h"
#include "qt/frame/FramePrompter.h"
#include "qt/frame/MainWindow.h"
#include "sim/PtySimulator.h"
#include "../support/TempDir.h"
#include "service/Outputsmulation.h"
#include "support/FakeClock.h"
#include "ui/Clock.h"
#include "ui/DialogDriver.h"
#include "support/ScriptedPrompter.h"

using namespace q318;

namespace {

using qt::frame::MainWindow;

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The window with a scripted person behind it; the port is a path nothing answers on, so
// device commands end after the link's message.
class FrameFixture : public testing::Test {
protected:
    // The clock defaults to the shared static fake clock, so settle waits cost no real time;
    // DeviceWorkFixture passes the real clock instead. Members are built in declaration order, so
    // dir, person and prompter exist before document takes prompter and clock, and window is built
    // last from frame, application and prompter.
    explicit FrameFixture(ui::Clock& clock = fakeClock_) : document(prompter, clock)
    {
        // The path is set in the body because it needs both dir and document; no file of that name
        // is ever created, so opening it fails.
        document.PortOverride = dir.File("no-such-port");
    }

    // Showing the window before each test lets key clicks, hover prompts and visibility checks act
    // on a shown window; construction alone leaves it hidden.
    void SetUp() override { window.show(); }

    testsupport::TempDir dir;
    ui::ScriptedPrompter person;
    // The frame's prompter forwards to the scripted person, so boxes, file dialogs and progress
    // texts end up in the person's records that the tests read back.
    qt::frame::FramePrompter prompter{person, false};
    // Static inline so the constructor's default argument can name it; every FrameFixture test
    // shares this one fake clock.
    static inline ui::FakeClock fakeClock_;
    document::CQ318conDoc document;
    app::CQ318conApp application;
    app::CMainFrame frame{document};
    MainWindow window{frame, application, prompter};
};

TEST_F(FrameFixture, TitleNeverChangesAlsoAfterSave)
{
    // "[*]" is where the window shows its unsaved changes; the text itself stays.
    const QString title = QStringLiteral("Configuration Software for Vantor Q318-II and Tap Position transducer[*]");
    EXPECT_EQ(window.windowTitle(), title);
    // Queues the path the scripted person returns from the save dialog, so ID_SAVE_FILE writes
    // there without waiting on a real dialog.
    person.QueueSavePath(dir.File("saved.velt"));
    EXPECT_TRUE(frame.OnCommand(app::ID_SAVE_FILE));
    EXPECT_EQ(document.PathName, dir.File("saved.velt"));
    EXPECT_EQ(window.windowTitle(), title);
    // The save clears the modified marker, yet the title text itself is unchanged even though
    // PathName now names the file.
    EXPECT_FALSE(window.isWindowModified());
}

// Compares one level of the menu table with the built actions and recurses into popups; the sizes
// must match first so that index i pairs each table item with its action.
void CheckMenu(MainWindow& window, app::CMainFrame& frame, const QList<QAction*>& actions,
               const std::vector<app::MenuItem>& items)
{
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const app::MenuItem& item = items[i];
        QAction* action = actions[static_cast<qsizetype>(i)];
        SCOPED_TRACE(item.text);
        switch (item.kind) {
        case app::MenuItem::Kind::Separator: EXPECT_TRUE(action->isSeparator()); break;
        case app::MenuItem::Kind::Command:
            EXPECT_EQ(action->text(), Q(item.text));
            // The action in the tree must be the very object MenuAction returns for the id, so
            // looking an action up by id and finding it in the menu give the same thing.
            EXPECT_EQ(action, window.MenuAction(item.id));
            // Enabled state is compared with the frame at the moment of the check, so callers run
            // UpdateActions first.
            EXPECT_EQ(action->isEnabled(), frame.IsEnabled(item.id));
            break;
        case app::MenuItem::Kind::Popup:
            EXPECT_EQ(action->text(), Q(item.text));
            ASSERT_NE(action->menu(), nullptr);
            // Popups have no command id to ask the frame about, so their enabled state follows the
            // table's grayed flag instead.
            EXPECT_EQ(action->isEnabled(), !item.grayed);
            CheckMenu(window, frame, action->menu()->actions(), item.items);
            break;
        }
    }
}

TEST_F(FrameFixture, MenuTreeFollowsTheTable)
{
    // Brings each action's enabled state up to date with the frame before CheckMenu compares them.
    window.UpdateActions();
    const QList<QAction*> top = window.menuBar()->actions();
    ASSERT_EQ(top.size(), static_cast<qsizetype>(app::MainMenu().size()));
    for (std::size_t i = 0; i < app::MainMenu().size(); ++i) {
        const app::MenuItem& menu = app::MainMenu()[i];
        QAction* action = top[static_cast<qsizetype>(i)];
        EXPECT_EQ(action->text(), Q(menu.text));
        ASSERT_NE(action->menu(), nullptr);
        CheckMenu(window, frame, action->menu()->actions(), menu.items);
    }
    // The pieces that matter most, spelled out.
    EXPECT_TRUE(window.menuBar()->actions()[0]->menu()->actions()[0]->isSeparator());
    // The third entry of the second top menu is the INTERFACE popup; it and both of its commands
    // must be disabled, while Read Configuration stays enabled.
    QAction* interface = window.menuBar()->actions()[1]->menu()->actions()[2];
    EXPECT_EQ(interface->text(), QStringLiteral("INTERFACE"));
    EXPECT_FALSE(interface->isEnabled());
    EXPECT_FALSE(window.MenuAction(app::ID_INTERFACE_SERIAL)->isEnabled());
    EXPECT_FALSE(window.MenuAction(app::ID_INTERFACE_MODBUS)->isEnabled());
    EXPECT_TRUE(window.MenuAction(app::ID_READ_CONFIGURATION)->isEnabled());
}

// What one key does, seen through the person's boxes, file dialogs and the progress texts.
struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* firstBox;  // nullptr: none; "": any
    // True when exactly one file dialog must be recorded for the key.
    bool fileDialog;
    const char* progressStart;  // nullptr: no device work
};

// Each row pairs a key with what it must cause when the person answers Cancel: Ctrl+N asks about
// saving, Ctrl+O and Ctrl+S open a file dialog, the three device keys show some box and start
// device work, and every other row causes neither a box nor a file dialog.
const KeyCase kKeys[] = {
    {Qt::Key_N, Qt::ControlModifier, "Do you want to save current configuration ?", false, nullptr},
    {Qt::Key_O, Qt::ControlModifier, nullptr, true, nullptr},
    {Qt::Key_S, Qt::ControlModifier, nullptr, true, nullptr},
    {Qt::Key_V, Qt::ControlModifier, "", false, "Reading firmware version from "},
    {Qt::Key_C, Qt::AltModifier, "", false, "Writing configuration on "},
    {Qt::Key_R, Qt::AltModifier, "", false, "Reading configuration from "},
    {Qt::Key_I, Qt::ControlModifier, nullptr, false, nullptr},
    {Qt::Key_A, Qt::ControlModifier, nullptr, false, nullptr},
    {Qt::Key_C, Qt::ControlModifier, nullptr, false, nullptr},
    {Qt::Key_X, Qt::ControlModifier, nullptr, false, nullptr},
    {Qt::Key_Insert, Qt::ShiftModifier, nullptr, false, nullptr},
    {Qt::Key_Delete, Qt::ShiftModifier, nullptr, false, nullptr},
    {Qt::Key_Backspace, Qt::AltModifier, nullptr, false, nullptr},
    {Qt::Key_F6, Qt::NoModifier, nullptr, false, nullptr},
};

TEST_F(FrameFixture, AcceleratorsRunTheirCommands)
{
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        // The records are cleared and one Cancel is queued for each key, so each case sees only
        // its own boxes, and a Cancel ends any prompt before the document changes.
        person.Clear();
        person.QueueAnswer(ui::Answer::Cancel);
        QTest::keyClick(&window, c.key, c.modifiers);
        // Lets any events queued by the key run before the records are read.
        QApplication::processEvents();
        const auto boxes = person.Texts();
        if (!c.firstBox) {
            // On failure the first unexpected box text is printed; the conditional keeps an empty
            // vector from being indexed.
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
        } else {
            ASSERT_FALSE(boxes.empty());
            if (*c.firstBox) {
                EXPECT_EQ(boxes[0], c.firstBox);
            }
        }
        EXPECT_EQ(person.FileDialogs().size(), c.fileDialog ? 1u : 0u);
        const auto progress = person.ProgressTexts();
        if (c.progressStart) {
            EXPECT_FALSE(progress.empty());
            // Once the device work is done, the pane must be back at its idle text.
            EXPECT_EQ(window.MessagePane()->text(), QStringLiteral("Ready"));
        }
        // No menu opened on the way (Alt+C and Alt+R are commands, not mnemonics).
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(FrameFixture, PromptsInTheStatusBarAndToolTips)
{
    EXPECT_EQ(window.MessagePane()->text(), QStringLiteral("Ready"));
    // Hovering makes the action send its status tip to the pane; each hover replaces the prompt
    // left by the one before it.
    window.MenuAction(app::ID_NEW_FILE)->hover();
    EXPECT_EQ(window.MessagePane()->text(), QStringLiteral("Create new configuration file"));
    window.ToolbarAction(app::ID_WRITE_CONFIGURATION)->hover();
    // This prompt comes from the toolbar action and keeps its trailing spaces exactly.
    EXPECT_EQ(window.MessagePane()->text(), QStringLiteral("program parameter and trip point settings  "));
    window.MenuAction(app::ID_READ_FIRMWARE_VERSION)->hover();
    EXPECT_EQ(window.MessagePane()->text(), QStringLiteral("Reads the software version"));
    // Leaving the menu goes back to idle.
    QMenu* file = window.menuBar()->actions()[0]->menu();
    // Only opening and then hiding a menu brings the pane back to Ready; the prompt from the last
    // hover stays until then.
    file->popup(QPoint(0, 0));
    file->hide();
    EXPECT_EQ(window.MessagePane()->text(), QStringLiteral("Ready"));

    // Tooltips are texts of their own, separate from the status prompts: the New File tip has a
    // leading space, and the write command's tip is a short title.
    EXPECT_EQ(window.ToolbarAction(app::ID_NEW_FILE)->toolTip(), QStringLiteral(" New file"));
    EXPECT_EQ(window.ToolbarAction(app::ID_WRITE_CONFIGURATION)->toolTip(), QStringLiteral("Configure transducer"));
}

TEST_F(FrameFixture, ToolbarLayout)
{
    QToolBar* bar = window.ToolBar();
    EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_EQ(bar->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_TRUE(bar->isMovable());
    std::vector<int> layout;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            // A separator is recorded as app::kToolbarSeparator, so the whole bar can be compared
            // with app::ToolbarLayout in a single check.
            layout.push_back(app::kToolbarSeparator);
            continue;
        }
        // Each button's action holds its command id in data(), which is how the layout is read
        // back.
        layout.push_back(a->data().toInt());
        EXPECT_FALSE(a->icon().isNull());
        QWidget* button = bar->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        // Every toolbar button must be exactly 35 by 35 pixels.
        EXPECT_EQ(button->size(), QSize(35, 35));
    }
    EXPECT_EQ(layout, app::ToolbarLayout());
}

TEST_F(FrameFixture, CommandsMissingInThisBuildAreDisabledWithATip)
{
    // UpdateActions must run first, so that disabled states and the not-available tips are in
    // place before they are read.
    window.UpdateActions();
    // Every command of the menus has its handler now; the rule stays for any that has none.
    const std::vector<int> missing = frame.UnavailableCommands();
    // When UnavailableCommands is empty the loop does nothing; the checks only apply to ids it
    // returns.
    for (int id : missing) {
        SCOPED_TRACE(id);
        if (QAction* a = window.ToolbarAction(id)) {
            EXPECT_FALSE(a->isEnabled());
            EXPECT_EQ(a->toolTip(), QString::fromUtf8(app::kNotAvailable));
        }
        if (QAction* a = window.MenuAction(id)) {
            EXPECT_FALSE(a->isEnabled());
            // The two interface commands are disabled in any case (see MenuTreeFollowsTheTable),
            // so only their disabled state is required here, not the tip.
            if (id != app::ID_INTERFACE_SERIAL && id != app::ID_INTERFACE_MODBUS) {
                EXPECT_EQ(a->toolTip(), QString::fromUtf8(app::kNotAvailable));
            }
        }
    }
    // Print is one of them until the view can print.
    if (!frame.IsEnabled(app::ID_FILE_PRINT)) {
        EXPECT_FALSE(window.ToolbarAction(app::ID_FILE_PRINT)->isEnabled());
    }
}

TEST_F(FrameFixture, ViewTogglesAndHelpTopics)
{
    // ID_VIEW_TOOLBAR toggles, so a second call restores the start state; the menu item's check
    // mark follows whether the toolbar is shown.
    EXPECT_TRUE(frame.OnCommand(app::ID_VIEW_TOOLBAR));
    EXPECT_TRUE(window.ToolBar()->isHidden());
    EXPECT_FALSE(window.MenuAction(app::ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_TRUE(frame.OnCommand(app::ID_VIEW_TOOLBAR));
    EXPECT_FALSE(window.ToolBar()->isHidden());
    EXPECT_TRUE(window.MenuAction(app::ID_VIEW_TOOLBAR)->isChecked());

    // The status bar toggles the same way, and two calls leave it shown.
    EXPECT_TRUE(frame.OnCommand(app::ID_VIEW_STATUS_BAR));
    EXPECT_TRUE(window.statusBar()->isHidden());
    EXPECT_TRUE(frame.OnCommand(app::ID_VIEW_STATUS_BAR));
    EXPECT_FALSE(window.statusBar()->isHidden());

    // Help Topics opens the help window as a QTextBrowser, and its plain text must name each
    // command in the list below.
    window.MenuAction(app::ID_HELP_INDEX)->trigger();
    auto* help = qobject_cast<QTextBrowser*>(window.HelpWindow());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    const QString text = help->toPlainText();
    for (const char* command : {"New File", "COM PORT", "Write Configuration", "Read Configuration",
                                "Adjustment Zero/Span", "Read Firmware Version", "Help Topics"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(command))) << command;
}

TEST_F(FrameFixture, AboutBoxRunsTemplate100)
{
    int shown = 0;
    // The queued dialog handler records the template id of whatever dialog runs and returns OK to
    // close it; About must run template 100.
    person.QueueDialog([&](ui::Dialog& d) {
        shown = d.Template().id;
        return ui::kIdOk;
    });
    window.ToolbarAction(app::ID_APP_ABOUT)->trigger();
    EXPECT_EQ(shown, 100);
}

TEST_F(FrameFixture, TripPointButtonOpensTemplate131)
{
    int shown = 0;
    // Cancel closes the trip point dialog without changing any settings.
    person.QueueDialog([&](ui::Dialog& d) {
        shown = d.Template().id;
        return ui::kIdCancel;
    });
    // Updates enabled states so the trip point button can be checked before it is triggered.
    window.UpdateActions();
    ASSERT_TRUE(window.ToolbarAction(app::ID_TRIP_POINT)->isEnabled());
    window.ToolbarAction(app::ID_TRIP_POINT)->trigger();
    EXPECT_EQ(shown, 131);
}

TEST_F(FrameFixture, LockKeyIndicatorsFollowTheKeys)
{
    QLabel* cap = window.IndicatorPane(QStringLiteral("CAP"));
    ASSERT_NE(cap, nullptr);
    ASSERT_NE(window.IndicatorPane(QStringLiteral("NUM")), nullptr);
    ASSERT_NE(window.IndicatorPane(QStringLiteral("SCRL")), nullptr);
    // An empty text means the lock is off; the pane shows its name when the lock is on.
    EXPECT_EQ(cap->text(), QString());
    // The indicator follows the keys the window sees: clicking Caps Lock turns CAP on.
    QTest::keyClick(&window, Qt::Key_CapsLock);
    EXPECT_EQ(cap->text(), QStringLiteral("CAP"));
    // A lower-case letter typed without Shift says Caps Lock is off.
    QTest::keyClick(&window, Qt::Key_Q, Qt::NoModifier);
    EXPECT_EQ(cap->text(), QString());
    QTest::keyClick(&window, Qt::Key_ScrollLock);
    // NUM is only checked to exist; SCRL must show its name after Scroll Lock.
    EXPECT_EQ(window.IndicatorPane(QStringLiteral("SCRL"))->text(), QStringLiteral("SCRL"));
}

TEST_F(FrameFixture, FormShowsTheRecord)
{
    // Fills the form from the record the fixture's document starts with; control 1203 must have
    // some text and control 1220 must show 50 Hz.
    window.RefreshView();
    EXPECT_FALSE(window.FormText(1203).isEmpty());
    EXPECT_EQ(window.FormText(1220), QStringLiteral("50 Hz"));
}

TEST(FrameBoxes, BoxesWithoutCaptionShowTheApplicationTitle)
{
    testsupport::TempDir dir;
    // A real QtPrompter is used here, so an actual QMessageBox appears; SetWindow links it to the
    // window.
    qt::QtPrompter real;
    qt::frame::FramePrompter prompter(real, false);
    ui::FakeClock clock;
    document::CQ318conDoc document(prompter, clock);
    app::CQ318conApp application;
    app::CMainFrame frame(document);
    MainWindow window(frame, application, prompter);
    real.SetWindow(&window);
    window.show();

    QString title, text;
    // The box holds up the key click until it closes, so the handler is registered first; it reads
    // the title and text and clicks Cancel to let the click return.
    qttest::WhenShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    // No caption was given for the box, so it takes the application title, including its leading
    // space.
    EXPECT_EQ(title, QStringLiteral(" Transducer"));
    EXPECT_EQ(text, QStringLiteral("Do you want to save current configuration ?"));
}

// Real time and a real simulated transducer: the command takes its 1200 ms settle time and
// more, and the window must stay alive through it.
class DeviceWorkFixture : public FrameFixture {
protected:
    // The real clock makes the 1200 ms settle time actually pass.
    DeviceWorkFixture() : FrameFixture(ui::RealClock::Instance()) {}
};

TEST_F(DeviceWorkFixture, EventLoopRunsWhileTheDeviceWorks)
{
    sim::PtySimulator simulator;
    std::string error;
    // Start fills error when the simulator cannot start, and the failure message prints it.
    ASSERT_TRUE(simulator.Start(&error)) << error;
    document.PortOverride = simulator.DevicePath();

    // The 20 ms timer keeps ticking while the key click is still running; ticks counted during
    // IsBusy show the event loop kept turning during the device work.
    int ticks = 0;
    int ticksBusy = 0;
    bool sawWaitCursor = false;
    QString busyText;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (!window.IsBusy())
            return;
        ++ticksBusy;
        if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            sawWaitCursor = true;
        busyText = window.MessagePane()->text();
        // Input is refused while the device works: this would ask about saving.
        if (ticksBusy == 3)
            QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    });
    // At 20 ms per tick, a 1200 ms settle time allows about 60 ticks, well above the 20 busy ticks
    // required below.
    timer.start(20);

    QElapsedTimer clock;
    clock.start();
    // The key click returns only once the version read has ended, so elapsed covers the whole
    // command.
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    const qint64 elapsed = clock.elapsed();

    EXPECT_GE(elapsed, 1200);
    EXPECT_GE(ticksBusy, 20);  // the loop kept turning through the settle time
    EXPECT_TRUE(sawWaitCursor);
    EXPECT_TRUE(busyText.startsWith(QStringLiteral("Reading firmware version from "))) << busyText.toStdString();
    // Once the work ends, the busy flag, the override cursor and the pane text must all be back to
    // their idle states.
    EXPECT_FALSE(window.IsBusy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window.MessagePane()->text(), QStringLiteral("Ready"));
    // One box, the version, shown for the worker; nothing from the key pressed meanwhile.
    const auto boxes = person.Texts();
    // Exactly one box: the Ctrl+N sent on the third busy tick must not add a save question.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("3.2"), std::string::npos) << boxes[0];
    simulator.Stop();
}

TEST_F(DeviceWorkFixture, ReadConfigurationRefreshesTheFormFromTheWorker)
{
    // The options pick the Kvt model for the simulated device.
    sim::PtySimulator simulator(sim::SimulatorOptions{{sim::Model::Kvt}, false, {}, {}});
    std::string error;
    ASSERT_TRUE(simulator.Start(&error)) << error;
    document.PortOverride = simulator.DevicePath();
    window.RefreshView();
    // Before any read, control 1259 shows the placeholder "---".
    EXPECT_EQ(window.FormText(1259), QStringLiteral("---"));

    EXPECT_TRUE(frame.OnCommand(app::ID_READ_CONFIGURATION));
    EXPECT_TRUE(person.Texts().empty()) << person.Texts()[0];
    // The record now holds the device type read from the Kvt simulator, which is 2.
    EXPECT_EQ(document.Record.DeviceType, 2);
    window.RefreshView();
    EXPECT_NE(window.FormText(1259), QStringLiteral("---"));
    simulator.Stop();
}

// The output simulation dialog stays open for as long as the person likes: the connection
// check is device work, the dialog is not.
TEST_F(FrameFixture, OutputSimulationIsNoBusyWorkWhileItsDialogIsOpen)
{
    sim::PtySimulator simulator;
    std::string error;
    ASSERT_TRUE(simulator.Start(&error)) << error;
    // The simulator's path replaces the fixture's dead port, so the connection check succeeds and
    // the dialog opens.
    document.PortOverride = simulator.DevicePath();
    window.UpdateActions();
    EXPECT_TRUE(window.MenuAction(app::ID_OUTPUT_SIMULATION)->isEnabled());

    // waitCursor starts as true, so the test fails if the dialog script never runs.
    bool waitCursor = true;
    QString pane;
    bool driven = false;
    person.QueueDialogScript([&](ui::DialogDriver& d) {
        const QCursor* cursor = QApplication::overrideCursor();
        waitCursor = cursor && cursor->shape() == Qt::WaitCursor;
        pane = window.MessagePane()->text();
        d.Type(service::outsim::kOut2Value, "12");
        d.Click(service::outsim::kOut2Drive);
        // The simulator's snapshot is read while the dialog is still open, to confirm the drive
        // reached the device.
        driven = simulator.Snapshot().Output(1).active;
        // Cancel closes the dialog; afterwards the same snapshot output must be inactive again.
        d.Click(ui::kIdCancel);
    });
    // Ctrl+U opens output simulation; the queued script runs while its dialog is open.
    QTest::keyClick(&window, Qt::Key_U, Qt::ControlModifier);
    EXPECT_FALSE(waitCursor);
    EXPECT_EQ(pane, QStringLiteral("Ready"));
    EXPECT_TRUE(driven);
    EXPECT_FALSE(simulator.Snapshot().Output(1).active);
    EXPECT_TRUE(person.Texts().empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    simulator.Stop();
}

}  // namespace
