// Unsaved changes: what makes the document changed, and the save question before a command
// replaces or discards a changed configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "document/ConfigFile.h"
#include "document/Q318conDoc.h"
#include "service/SpanZeroAdjust.h"
#include "settings/DlgTrip.h"
#include "support/FakeClock.h"
#include "support/MemorySerialPort.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "ui/DialogDriver.h"

using namespace q318;
using testsupport::TempDir;

namespace {

// The question text must match exactly for AskedToSave to count a box.
constexpr const char* kAskSave = "Do you want to save current configuration ?";

class UnsavedChanges : public ::testing::Test {
public:
    // Turning the question on makes every discarding command ask. TheCommandLineNeverAsks turns it
    // off again.
    UnsavedChanges() { document.AskBeforeDiscarding = true; }

    // Parameter Settings with the upper limit typed, closed with OK.
    void EditUpperLimit(const std::string& value)
    {
        // The script is queued first and then consumed when OnParameterSettings opens its dialog.
        prompter.QueueDialogScript([value](ui::DialogDriver& d) {
            ASSERT_TRUE(d.Type(settings::configpar::kUpperLimit, value));
            d.PressOk();
        });
        ASSERT_EQ(document.OnParameterSettings(), document::Outcome::Done);
    }

    // A file holding the defaults with this upper limit.
    std::string FileWithHigh(float high)
    {
        link::ConfigRecord r;
        link::ApplyDocumentDefaults(r);
        r.InputHigh = high;
        // Sets the device bits in Out2Flags so they agree with the record's DeviceType before the
        // file is stored.
        r.Out2Flags = link::WithDeviceBits(r.Out2Flags, r.DeviceType);
        // The name comes from the integer part, so FileWithHigh(2) writes "high2.velt" and calls
        // with equal values write the same file.
        const std::string path = dir.File("high" + std::to_string(static_cast<int>(high)) + ".velt");
        // An empty string from WriteFileAtomically is what the test treats as success.
        EXPECT_EQ(document::WriteFileAtomically(path, document::StoreConfiguration(r)), "");
        return path;
    }

    // Counts only boxes with this exact text and Yes/No/Cancel buttons, ignoring any other
    // message.
    int AskedToSave() const
    {
        int n = 0;
        for (const auto& b : prompter.Boxes())
            n += b.text == kAskSave && b.buttons == ui::Buttons::YesNoCancel ? 1 : 0;
        return n;
    }

    TempDir dir;
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    test::MemoryLine line{clock};
    // Declared last because it takes the prompter, the clock and the line's factory, all declared
    // above it.
    document::CQ318conDoc document{prompter, clock, line.Factory()};
};

TEST_F(UnsavedChanges, ADialogOkMarksTheDocumentOnlyWhenItChangedTheRecord)
{
    EXPECT_FALSE(document.IsModified());
    // Retyping the value the record already holds leaves the document unmarked.
    EditUpperLimit("5");  // the value it holds
    EXPECT_FALSE(document.IsModified());
    EditUpperLimit("4");
    EXPECT_TRUE(document.IsModified());

    document.SetUnmodified();
    prompter.QueueDialogScript([](ui::DialogDriver& d) {
        // Clicking the high-alarm box and pressing OK counts as a change of the record.
        d.Click(settings::trip::kHighAlarm);
        d.PressOk();
    });
    ASSERT_EQ(document.OnTripPoint(), document::Outcome::Done);
    EXPECT_TRUE(document.IsModified());

    document.SetUnmodified();
    prompter.QueueDialogScript([](ui::DialogDriver& d) {
        d.Type(settings::configpar::kUpperLimit, "3");
        d.Click(ui::kIdCancel);
    });
    document.OnParameterSettings();
    EXPECT_FALSE(document.IsModified()) << "a cancelled dialog stores nothing";
}

TEST_F(UnsavedChanges, ADeviceChoiceThatChangesTheDeviceMarksTheDocument)
{
    prompter.QueueDialogScript([](ui::DialogDriver& d) {
        d.Click(settings::kIdKvtBox);
        d.PressOk();
    });
    // No second script is queued, so the parameter settings dialog that follows returns Cancel
    // unopened, yet the device choice stays stored.
    document.OnDevice();  // the parameter settings that follow are cancelled
    EXPECT_EQ(document.Record.DeviceType, link::kKvt);
    EXPECT_TRUE(document.IsModified());
}

TEST_F(UnsavedChanges, OpenSaveReadAndNewLeaveTheDocumentUnchanged)
{
    EditUpperLimit("4");
    ASSERT_EQ(document.SaveDocumentFile(dir.File("saved.velt")), document::Outcome::Done);
    EXPECT_FALSE(document.IsModified());

    EditUpperLimit("3");
    ASSERT_EQ(document.OpenDocumentFile(FileWithHigh(2)), document::Outcome::Done);
    EXPECT_FALSE(document.IsModified());

    EditUpperLimit("3");
    // Reading and New each ask first; No lets them go on without saving.
    prompter.QueueAnswer(ui::Answer::No);
    ASSERT_EQ(document.OnReadConfiguration(), document::Outcome::Done);
    EXPECT_FALSE(document.IsModified());

    EditUpperLimit("3");
    prompter.QueueAnswer(ui::Answer::No);
    ASSERT_EQ(document.OnNewFile(), document::Outcome::Done);
    EXPECT_FALSE(document.IsModified()) << "a fresh configuration holds nothing to lose";
}

TEST_F(UnsavedChanges, NothingAsksWhenNothingChanged)
{
    // The file is opened and read back unchanged, so SaveModified returns true and no box of any
    // kind appears.
    prompter.QueueOpenPath(FileWithHigh(2));
    ASSERT_EQ(document.OnOpenFile(), document::Outcome::Done);
    ASSERT_EQ(document.OnReadConfiguration(), document::Outcome::Done);
    EXPECT_TRUE(document.SaveModified());
    EXPECT_EQ(AskedToSave(), 0);
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(UnsavedChanges, TheCommandLineNeverAsks)
{
    document.AskBeforeDiscarding = false;
    EditUpperLimit("4");
    EXPECT_TRUE(document.SaveModified());
    ASSERT_EQ(document.OnReadConfiguration(), document::Outcome::Done);
    EXPECT_EQ(AskedToSave(), 0);
}

// Each command that replaces the record, with each answer to the question.
struct Replacing {
    const char* name;
    std::function<document::Outcome(UnsavedChanges&)> run;
};

struct Answering {
    const char* name;
    std::optional<ui::Answer> answer;
    // An empty function queues no save path; a function returning no value stands for a cancelled
    // save box.
    std::function<std::optional<std::string>(TempDir&)> savePath;  // asked for after Yes
    bool goesOn;
};

class SaveQuestion : public UnsavedChanges,
                     public ::testing::WithParamInterface<std::tuple<Replacing, Answering>> {
public:
    // Queues the path of a freshly written file for the open box, then runs the Open command.
    document::Outcome Open()
    {
        prompter.QueueOpenPath(FileWithHigh(2));
        return document.OnOpenFile();
    }
    document::Outcome ZeroSpan()
    {
        // The script just clicks the exit button once the adjustment dialog is open.
        prompter.QueueDialogScript([](ui::DialogDriver& d) { d.Click(service::kIdExit); });
        return document.OnAdjustmentZeroSpan();
    }
};

TEST_P(SaveQuestion, AsksBeforeTheChangedConfigurationIsReplaced)
{
    const auto& [command, answer] = GetParam();
    EditUpperLimit("4");
    // Clearing the boxes left by EditUpperLimit makes the save question the first box.
    prompter.Clear();
    if (answer.answer)
        prompter.QueueAnswer(*answer.answer);
    std::optional<std::string> saveTo;
    if (answer.savePath) {
        saveTo = answer.savePath(dir);
        prompter.QueueSavePath(saveTo);
    }

    const document::Outcome outcome = command.run(*this);

    ASSERT_FALSE(prompter.Boxes().empty());
    EXPECT_EQ(prompter.Boxes()[0].text, kAskSave);
    EXPECT_EQ(prompter.Boxes()[0].buttons, ui::Buttons::YesNoCancel);
    EXPECT_EQ(AskedToSave(), 1);
    // goesOn means the command replaced the record and left it unmarked. Otherwise the changed
    // record, the mark and an unopened line must all survive.
    if (answer.goesOn) {
        EXPECT_NE(outcome, document::Outcome::Cancelled);
        EXPECT_NE(document.Record.InputHigh, 4.0f) << "the configuration was replaced";
        EXPECT_FALSE(document.IsModified());
    } else {
        EXPECT_NE(outcome, document::Outcome::Done);
        EXPECT_EQ(document.Record.InputHigh, 4.0f) << "the changed configuration is kept";
        EXPECT_TRUE(document.IsModified());
        EXPECT_EQ(line.Opens(), 0) << "nothing reaches the device";
    }
    // Yes saved the changed configuration before it was replaced.
    if (answer.answer == ui::Answer::Yes && answer.goesOn) {
        link::ConfigRecord saved;
        std::vector<link::byte> bytes;
        ASSERT_EQ(document::ReadWholeFile(*saveTo, bytes, 1000).status, document::LoadStatus::Ok);
        ASSERT_EQ(document::ParseConfiguration(bytes, saved).status, document::LoadStatus::Ok);
        EXPECT_EQ(saved.InputHigh, 4.0f);
    }
}

// Every command is paired with every answer, 3 × 5 cases, each named "Command_Answer".
INSTANTIATE_TEST_SUITE_P(
    Commands, SaveQuestion,
    ::testing::Combine(
        ::testing::Values(Replacing{"Open", [](UnsavedChanges& t) { return static_cast<SaveQuestion&>(t).Open(); }},
                          Replacing{"ReadConfiguration",
                                    [](UnsavedChanges& t) { return static_cast<SaveQuestion&>(t).document.OnReadConfiguration(); }},
                          Replacing{"AdjustmentZeroSpan",
                                    [](UnsavedChanges& t) { return static_cast<SaveQuestion&>(t).ZeroSpan(); }}),
        ::testing::Values(Answering{"Yes", ui::Answer::Yes, [](TempDir& d) { return d.File("kept.velt"); }, true},
                          Answering{"No", ui::Answer::No, {}, true},
                          Answering{"Cancel", ui::Answer::Cancel, {}, false},
                          Answering{"YesThenSaveCancelled", ui::Answer::Yes,
                                    [](TempDir&) { return std::optional<std::string>{}; }, false},
                          Answering{"YesThenSaveFailed", ui::Answer::Yes,
                                    [](TempDir& d) {
                                        // A directory at the save path makes the save fail, so the
                                        // command must stop.
                                        std::filesystem::create_directory(d.File("folder.velt"));
                                        return d.File("folder.velt");
                                    },
                                    false})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST_F(UnsavedChanges, NewAsksEvenWithoutChangesAndStopsAfterAFailedSave)
{
    // New asks even when nothing changed, unlike the replacing commands.
    prompter.QueueAnswer(ui::Answer::No);
    ASSERT_EQ(document.OnNewFile(), document::Outcome::Done);
    EXPECT_EQ(AskedToSave(), 1);

    EditUpperLimit("4");
    std::filesystem::create_directory(dir.File("folder.velt"));
    prompter.QueueAnswer(ui::Answer::Yes);
    prompter.QueueSavePath(dir.File("folder.velt"));
    // The save into the directory fails, so New stops with FileFailed and keeps the changed record
    // and its mark.
    EXPECT_EQ(document.OnNewFile(), document::Outcome::FileFailed);
    EXPECT_EQ(document.Record.InputHigh, 4.0f);
    EXPECT_TRUE(document.IsModified());
}

}  // namespace
