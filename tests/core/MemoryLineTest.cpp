// The in-memory line the fault table runs on: whole exchanges cost no fake time beyond the
// link's own waits, and a late reply is flushed before the next request, as on a real port.
#include <gtest/gtest.h>

#include "link/Messages.h"
#include "support/MemorySerialPort.h"
#include "support/ResultPrint.h"

using namespace q318;
using namespace link;

TEST(MemoryLine, ServiceSessionOnOneOpenPort)
{
    test::MemoryLink host({.model = sim::Model::Kvt});
    ASSERT_EQ(host.Open(), Result::Ok);
    EXPECT_EQ(host.link.SetRelay(1), Result::Ok);
    EXPECT_TRUE(host.line.Device().RelayOn());
    EXPECT_EQ(host.link.AdjustSpanZero(-500, 500, 0, 2), Result::Ok);
    EXPECT_EQ(host.link.SpanReadback, -500);
    EXPECT_EQ(host.link.ZeroReadback, 500);
    EXPECT_EQ(host.line.Device().Live(2), (sim::Correction{-500, 500}));
    EXPECT_EQ(host.link.EndSimulation(), Result::Ok);
    EXPECT_FALSE(host.line.Device().RelayForced());
    host.link.ClosePort();
    EXPECT_TRUE(host.prompter.Boxes().empty());
    EXPECT_EQ(host.clock.Sleeps(), (std::vector<int>{kSettleMs, kServiceDelayMs, kServiceDelayMs, kServiceDelayMs}));
}

TEST(MemoryLine, LateReplyIsNotTakenForTheNextOne)
{
    test::MemoryLink host({.fault = sim::Fault::Slow});
    ASSERT_EQ(host.Open(), Result::Ok);
    EXPECT_EQ(host.link.SetRelay(1), Result::NoReply);
    EXPECT_EQ(host.clock.TotalMs(), kSettleMs + kServiceDelayMs + ReadTotalTimeoutMs(kServiceReplySize));
    host.line.Device().SetFault(sim::Fault::None);
    host.clock.Sleep(500);  // the relay's 'l' has arrived by now
    EXPECT_EQ(host.link.CheckConnection(), Result::Ok);
    host.link.ClosePort();
}

TEST(MemoryLine, RefusedOpensShowTheirBoxAndLeaveThePortClosed)
{
    struct Case {
        Result how;
        const char* text;
        ui::Icon icon;
    } cases[] = {
        {Result::CannotOpen, msg::kOpenFailed, ui::Icon::None},
        {Result::CannotSetUp, msg::kSetupFailed, ui::Icon::Stop},
    };
    for (const auto& c : cases) {
        test::MemoryLink host;
        host.line.FailOpen(c.how);
        EXPECT_EQ(host.Open(), c.how);
        EXPECT_FALSE(host.link.IsOpen());
        ASSERT_EQ(host.prompter.Boxes().size(), 1u);
        EXPECT_EQ(host.prompter.Boxes()[0].text, c.text);
        EXPECT_EQ(host.prompter.Boxes()[0].icon, c.icon);
        EXPECT_EQ(host.line.Opens(), 1);
        // Nothing was waited for a port that never opened.
        EXPECT_EQ(host.clock.TotalMs(), 0);
    }
}

// A built service frame goes out as it is, judged as the command of its letter; what is not
// a service frame never reaches the device.
TEST(MemoryLine, BuiltServiceFramesGoOutAsTheyAre)
{
    test::MemoryLink host({.model = sim::Model::Kvt});
    ASSERT_EQ(host.Open(), Result::Ok);
    EXPECT_EQ(host.link.SendService(SetRelayFrame(1)), Result::Ok);
    EXPECT_TRUE(host.line.Device().RelayOn());
    EXPECT_EQ(host.link.SendService(AdjustSpanZeroFrame(-500, 500, 0, 2)), Result::Ok);
    EXPECT_EQ(host.link.SpanReadback, -500);
    EXPECT_EQ(host.link.ZeroReadback, 500);
    EXPECT_EQ(host.link.SendService(EndSimulationFrame()), Result::Ok);
    EXPECT_FALSE(host.line.Device().RelayForced());

    const std::size_t seen = host.line.Device().RequestsSeen();
    EXPECT_EQ(host.link.SendService(MakeServiceFrame('D', {1, 2, 3, 4, 5, 6, 7})), Result::UnexpectedReply);
    EXPECT_EQ(host.line.Device().RequestsSeen(), seen);
    host.link.ClosePort();
    EXPECT_TRUE(host.prompter.Boxes().empty());
}
