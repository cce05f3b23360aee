// The line a service action leaves in the status bar: what it did, or that it failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/Q318conDoc.h"
#include "service/Outputsmulation.h"
#include "service/SpanZeroAdjust.h"
#include "support/FakeClock.h"
#include "support/MemorySerialPort.h"
#include "support/ScriptedPrompter.h"
#include "ui/DialogDriver.h"

using namespace q318;
using namespace q318::service::outsim;
using Lines = std::vector<std::string>;

namespace {

// The fakes the document runs on. Members are built in declaration order, so prompter, clock and
// line all exist before doc's initializer hands them to it.
struct Bench {
    // The line is built over clock, which is declared above it. Any device options pass straight
    // through to the line.
    explicit Bench(sim::DeviceOptions options = {}) : line(clock, options) {}
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    test::MemoryLine line;
    document::CQ318conDoc doc{prompter, clock, line.Factory()};
};

TEST(Feedback, OutputSimulationSaysWhatItDroveAndSwitched)
{
    Bench b;
    // The script plays only once the dialog is open. Its clicks therefore come after the opening's
    // relay-off, which is why that status leads the list.
    b.prompter.QueueDialogScript([](ui::DialogDriver& d) {
        ASSERT_TRUE(d.Click(kOut2Voltage));
        ASSERT_TRUE(d.Type(kOut2Value, "-2.5"));
        ASSERT_TRUE(d.Click(kOut2Drive));
        ASSERT_TRUE(d.Click(kRelayOn));
        ASSERT_TRUE(d.Click(ui::kIdCancel));
    });
    ASSERT_EQ(b.doc.OnOutputSimulation(), document::Outcome::Done);
    EXPECT_EQ(b.prompter.Statuses(),
              (Lines{"Relay switched off", "Output 2 driven to -2.500 V", "Relay switched on", "Simulation ended; the outputs follow the input again"}));
    EXPECT_TRUE(b.prompter.Boxes().empty());
}

TEST(Feedback, AFailedActionSaysWhatFailed)
{
    Bench b;
    b.prompter.QueueDialogScript([&](ui::DialogDriver& d) {
        // The fault is set inside the script, so the connection check and the opening's relay-off
        // still succeed. Only the later drive, relay and end of simulation fail.
        b.line.Device().SetFault(sim::Fault::Fail);
        d.Type(kOut2Value, "4");
        d.Click(kOut2Drive);
        d.Click(kRelayOn);
        d.Click(ui::kIdCancel);
    });
    EXPECT_EQ(b.doc.OnOutputSimulation(), document::Outcome::DeviceFailed);
    EXPECT_EQ(b.prompter.Statuses(),
              (Lines{"Relay switched off", "Output 2 was not driven", "Relay was not switched on",
                     "Simulation could not be ended; the device may still be simulating"}));
    EXPECT_FALSE(b.prompter.Boxes().empty()) << "the device's refusal has its own box";
}

TEST(Feedback, AValueOutsideTheBandIsReportedAsNotDriven)
{
    Bench b;
    b.prompter.QueueDialogScript([](ui::DialogDriver& d) {
        // 36 lies above the 35 mA bound of the default current mode, so the drive is refused
        // without a frame. The exit still ends the simulation normally.
        d.Type(kOut2Value, "36");
        d.Click(kOut2Drive);
        d.Click(ui::kIdCancel);
    });
    b.doc.OnOutputSimulation();
    EXPECT_EQ(b.prompter.Statuses(), (Lines{"Relay switched off", "Output 2 was not driven",
                                            "Simulation ended; the outputs follow the input again"}));
}

TEST(Feedback, ZeroSpanStoreAndEndAreReported)
{
    Bench b;
    b.prompter.QueueDialogScript([](ui::DialogDriver& d) {
        ASSERT_TRUE(d.Click(service::kIdStore));
        ASSERT_TRUE(d.Click(service::kIdExit));
    });
    ASSERT_EQ(b.doc.OnAdjustmentZeroSpan(), document::Outcome::Done);
    EXPECT_EQ(b.prompter.Statuses(), (Lines{"Zero and span of output 2 stored in the device",
                                            "Adjustment ended; the stored zero and span apply again"}));
}

TEST(Feedback, ZeroSpanStoreThatFailsSaysSo)
{
    Bench b;
    b.prompter.QueueDialogScript([&](ui::DialogDriver& d) {
        // From here on the device answers nothing. Only the first status, the store's, is checked.
        b.line.Device().SetFault(sim::Fault::Silent);
        d.Click(service::kIdStore);
        d.Click(service::kIdExit);
    });
    b.doc.OnAdjustmentZeroSpan();
    ASSERT_FALSE(b.prompter.Statuses().empty());
    EXPECT_EQ(b.prompter.Statuses().front(), "Zero and span of output 2 were not stored");
}

}  // namespace
