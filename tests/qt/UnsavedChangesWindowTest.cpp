// Unsaved changes in the main window: the title's "*", and the save question before the window
// closes or a command replaces the configuration; the status line after a service action.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/MainFrm.h"
#include "app/Q318con.h"
#include "document/Q318conDoc.h"
#include "qt/frame/FramePrompter.h"
#include "qt/frame/MainWindow.h"
#include "settings/ConfigPar.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "ui/DialogDriver.h"

using namespace q318;

namespace {

// The save question's text, compared with the boxes the scripted person recorded.
constexpr const char* kAskSave = "Do you want to save current configuration ?";

// Members are built in declaration order: person before the FramePrompter that wraps it, and
// document before the frame and window that use it.
class UnsavedWindow : public testing::Test {
protected:
    UnsavedWindow() : document(prompter, clock)
    {
        // This turns on the save question. The port path points at a file that does not exist, so
        // any attempt to use the port would add a box of its own.
        document.AskBeforeDiscarding = true;
        document.PortOverride = dir.File("no-such-port");
        window.show();
    }

    // Queues a script that types value into the upper limit field and presses OK, then runs
    // Parameter Settings, which plays the script when its dialog opens; the value lands in
    // Record.InputHigh.
    void EditUpperLimit(const std::string& value)
    {
        person.QueueDialogScript([value](ui::DialogDriver& d) {
            d.Type(settings::configpar::kUpperLimit, value);
            d.PressOk();
        });
        ASSERT_TRUE(frame.OnCommand(app::ID_PARAMETER_SETTINGS));
    }

    testsupport::TempDir dir;
    ui::ScriptedPrompter person;
    qt::frame::FramePrompter prompter{person, false};
    ui::FakeClock clock;
    document::CQ318conDoc document;
    app::CQ318conApp application;
    app::CMainFrame frame{document};
    qt::frame::MainWindow window{frame, application, prompter};
};

TEST_F(UnsavedWindow, TheTitleMarksUnsavedChangesUntilTheyAreSaved)
{
    // Qt shows "[*]" as "*" only while windowModified is set, so the title text stays the same
    // throughout.
    const QString title = QStringLiteral("Configuration Software for Vantor Q318-II and Tap Position transducer[*]");
    EXPECT_EQ(window.windowTitle(), title);
    EXPECT_FALSE(window.isWindowModified());
    EditUpperLimit("4");
    EXPECT_TRUE(window.isWindowModified());
    person.QueueSavePath(dir.File("saved.velt"));
    ASSERT_TRUE(frame.OnCommand(app::ID_SAVE_FILE));
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_EQ(window.windowTitle(), title);
}

TEST_F(UnsavedWindow, ClosingAsksAndCancelKeepsTheWindow)
{
    EditUpperLimit("4");
    person.QueueAnswer(ui::Answer::Cancel);
    // Cancel on the question refuses the close, and the window stays shown.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(person.Boxes().size(), 1u);
    EXPECT_EQ(person.Boxes()[0].text, kAskSave);

    // Yes with a cancelled save dialog keeps it open too; No lets File > Exit go.
    person.QueueAnswer(ui::Answer::Yes);
    // nullopt stands for a save dialog the person cancelled, so the close is refused again.
    person.QueueSavePath(std::nullopt);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    person.QueueAnswer(ui::Answer::No);
    EXPECT_TRUE(frame.OnCommand(app::ID_APP_EXIT));
    EXPECT_FALSE(window.isVisible());
    // One question for each of the three attempts.
    EXPECT_EQ(person.Boxes().size(), 3u);
}

TEST_F(UnsavedWindow, ClosingWithoutChangesAsksNothing)
{
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(person.Boxes().empty());
}

TEST_F(UnsavedWindow, ReadConfigurationCancelledSendsNothing)
{
    EditUpperLimit("4");
    person.QueueAnswer(ui::Answer::Cancel);
    // The command reports success even though Cancel stopped it before the port was tried.
    ASSERT_TRUE(frame.OnCommand(app::ID_READ_CONFIGURATION));
    // The port (which does not exist) was never tried: its box would follow the question.
    ASSERT_EQ(person.Boxes().size(), 1u);
    EXPECT_EQ(person.Boxes()[0].text, kAskSave);
    // The edit is still in the record and still marked unsaved.
    EXPECT_FLOAT_EQ(document.Record.InputHigh, 4.0f);
    EXPECT_TRUE(window.isWindowModified());
}

TEST_F(UnsavedWindow, AStatusLineShowsInTheMessagePane)
{
    auto* pane = window.MessagePane();
    prompter.Status("Output 2 driven to 12.000 mA");
    EXPECT_EQ(pane->text(), QStringLiteral("Output 2 driven to 12.000 mA"));
}

}  // namespace
