// Services > Output Simulation: the document's connection check, then the dialog on its own
// link, against the simulated device behind an in-memory port that records every request.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "document/DeviceLog.h"
#include "document/Q318conDoc.h"
#include "link/Messages.h"
#include "service/Outputsmulation.h"
#include "service/Texts.h"
#include "sim/Device.h"
#include "support/Bytes.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "ui/DialogDriver.h"
#include "support/ScriptedPrompter.h"
#include "support/ParamName.h"

using namespace q318;
using namespace q318::service::outsim;
using service::COutputsmulation;
using testsupport::Hex;

namespace {

using Frames = std::vector<std::vector<link::byte>>;

// The whole request frames the bench must hear. They are the same bytes FramesTest pins for
// VersionRequest, SetRelayFrame(0) and SetRelayFrame(1), EndSimulationFrame,
// SimulateOutputFrame(20.0f, 1, 1) and SimulateOutputFrame(10.0f, 0, 2).
const auto kVersionRequest = Hex("52 07 08 10 2D 10 2E 91");
const auto kRelayOffFrame = Hex("4C 09 01 02 00 00 00 00 00 1F");
const auto kRelayOnFrame = Hex("4C 09 01 02 01 00 00 00 00 D2");
const auto kEnd = Hex("73 09 01 02 03 04 05 06 07 9E");
const auto kOut2At20mA = Hex("53 09 01 02 03 04 10 27 01 54");
const auto kOut1At10V = Hex("53 09 02 02 03 04 0A 1A 00 C9");

// The bench: a simulated transducer, the requests it heard, and a port that can be made to
// refuse opening from the n-th open on.
struct Bench {
    sim::Device device;
    // Every frame written to any BenchPort, in order, whether or not the device answered it.
    std::vector<std::vector<link::byte>> requests;
    // Counts every Open call, refused ones included. Setting refuseFromOpen to opens + 1 therefore
    // makes exactly the next open fail.
    int opens = 0;
    int refuseFromOpen = 0;  // 0: never refuse
};

// Serial port over the bench. Writes are logged and fed to the simulated device, and the device's
// replies queue up for later reads. Each port the factory makes starts with an empty queue.
class BenchPort : public link::SerialPort {
public:
    explicit BenchPort(Bench& bench) : bench_(bench) {}
    // The port name and the three settings are ignored. A refusal returns CannotOpen with a detail
    // text that the tests read back from the box.
    link::OpenResult Open(const std::string&, int, int, int) override
    {
        ++bench_.opens;
        if (bench_.refuseFromOpen && bench_.opens >= bench_.refuseFromOpen)
            return {link::Result::CannotOpen, "the adapter was unplugged"};
        open_ = true;
        return {};
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    // Always reports all n bytes as written. Each exchange the device completes appends its reply
    // to the queue.
    std::size_t Write(const std::uint8_t* data, std::size_t n) override
    {
        bench_.requests.emplace_back(data, data + n);
        for (const auto& exchange : bench_.device.Feed({data, n}))
            incoming_.insert(incoming_.end(), exchange.reply.begin(), exchange.reply.end());
        return n;
    }
    // Hands out at most n queued bytes, fewer or none when the queue is shorter, and never waits.
    std::size_t Read(std::uint8_t* data, std::size_t n) override
    {
        const std::size_t k = std::min(n, incoming_.size());
        std::copy_n(incoming_.begin(), k, data);
        incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(k));
        return k;
    }

private:
    // Refers into the fixture. Because doc is declared after bench, the document and its ports are
    // destroyed before bench goes away.
    Bench& bench_;
    std::deque<std::uint8_t> incoming_;
    bool open_ = false;
};

class OutputSimulation : public testing::Test {
protected:
    Bench bench;
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    // Declared after bench, prompter and clock so that all three exist when the document is built.
    // Each factory call makes a new BenchPort over the same bench.
    document::CQ318conDoc doc{prompter, clock, [this] { return std::make_unique<BenchPort>(bench); }};

    // Runs the command with the person's actions; returns the command's outcome.
    document::Outcome Run(std::function<void(ui::DialogDriver&)> script)
    {
        // The script waits in the prompter and plays only when the command opens its dialog. If no
        // dialog opens, it never plays.
        prompter.QueueDialogScript(std::move(script));
        return doc.OnOutputSimulation();
    }
    // Requests heard from the given index on.
    std::vector<std::vector<link::byte>> From(std::size_t first) const
    {
        // first is clamped to the log's size, so an index past the end yields an empty list.
        return {bench.requests.begin() + static_cast<std::ptrdiff_t>(std::min(first, bench.requests.size())),
                bench.requests.end()};
    }
};

TEST_F(OutputSimulation, OpeningChecksTheDeviceSwitchesTheRelayOffAndExitEndsTheSimulation)
{
    std::vector<std::string> progressWhileOpen;
    const auto outcome = Run([&](ui::DialogDriver& d) {
        // Captured inside the dialog, so it holds the progress texts shown up to the moment the
        // dialog opened.
        progressWhileOpen = prompter.ProgressTexts();
        EXPECT_TRUE(d.Checked(kOut2Current));
        EXPECT_FALSE(d.Checked(kOut2Voltage));
        EXPECT_TRUE(d.Checked(kOut1Current));
        EXPECT_FALSE(d.Checked(kOut1Voltage));
        EXPECT_EQ(d.Text(kOut2Unit), "mA");
        EXPECT_EQ(d.Text(kOut1Unit), "mA");
        EXPECT_TRUE(d.Checked(kRelayOff));
        EXPECT_FALSE(d.Checked(kRelayOn));
        EXPECT_EQ(d.Text(kOut2Value), "0");
        EXPECT_FALSE(d.GetControls().Visible(ui::kIdOk));
        EXPECT_FALSE(d.Enter()) << "OK is disabled, Enter does nothing";
        EXPECT_TRUE(d.IsOpen());
        EXPECT_TRUE(d.Click(ui::kIdCancel));
    });
    EXPECT_EQ(outcome, document::Outcome::Done);
    // The connection check, the opening's relay-off, and the exit's end of simulation.
    EXPECT_EQ(bench.requests, (Frames{kVersionRequest, kRelayOffFrame, kEnd}));
    // The busy text of the connection check has ended before the dialog opens.
    EXPECT_EQ(progressWhileOpen, (std::vector<std::string>{"Checking the connection on COM1 ...", ""}));
    EXPECT_EQ(clock.Sleeps(), (std::vector<int>{1200, 150, 1000, 150, 1000, 150}));
    EXPECT_TRUE(prompter.Texts().empty());
    EXPECT_FALSE(bench.device.Output(1).active);
    EXPECT_FALSE(bench.device.RelayForced());
    // Every action closed the dialog's port again.
    EXPECT_FALSE(doc.OutputSimulation.Link.IsOpen());
    EXPECT_FALSE(doc.Comm.IsOpen());
}

TEST_F(OutputSimulation, EscAndTheCloseBoxLeaveAsExitDoes)
{
    Run([](ui::DialogDriver& d) { EXPECT_TRUE(d.Escape()); });
    // Two separate runs, each of which must end with its own end-of-simulation frame.
    Run([](ui::DialogDriver& d) { EXPECT_TRUE(d.CloseBox()); });
    EXPECT_EQ(bench.requests.back(), kEnd);
    EXPECT_EQ(std::count(bench.requests.begin(), bench.requests.end(), kEnd), 2);
    EXPECT_EQ(prompter.AbandonedDialogs(), 0);
}

TEST_F(OutputSimulation, DriveSendsTheFramesOfBothOutputsAndTheRelayFrames)
{
    Run([&](ui::DialogDriver& d) {
        // Taken after the opening's frames, so From(first) holds only the frames of the clicks
        // below.
        const std::size_t first = bench.requests.size();
        d.Type(kOut2Value, "20");
        d.Click(kOut2Drive);
        d.Click(kOut1Voltage);
        d.Type(kOut1Value, "10");
        d.Click(kOut1Drive);
        d.Click(kRelayOn);
        d.Click(kRelayOff);
        EXPECT_EQ(From(first), (Frames{kOut2At20mA, kOut1At10V, kRelayOnFrame, kRelayOffFrame}));
        EXPECT_TRUE(d.Checked(kRelayOff));
        EXPECT_FALSE(d.Checked(kRelayOn));
        d.Click(ui::kIdCancel);
    });
    // No box appeared. The open count below is 1 check + 1 opening + 4 clicks + 1 exit.
    EXPECT_TRUE(prompter.Texts().empty());
    // One open per action, the connection check's included.
    EXPECT_EQ(bench.opens, 1 + 1 + 4 + 1);
}

TEST_F(OutputSimulation, DriveChangesWhatTheDeviceOutputs)
{
    Run([&](ui::DialogDriver& d) {
        d.Type(kOut2Value, "12");
        d.Click(kOut2Drive);
        // The dialog's output 2 drives device output 1, and its output 1 drives device output 2.
        // 12 mA at 500 counts per mA gives 6000.
        EXPECT_TRUE(bench.device.Output(1).active);
        EXPECT_EQ(bench.device.Output(1).counts, 6000);
        EXPECT_TRUE(bench.device.Output(1).current);
        d.Click(kOut1Voltage);
        d.Type(kOut1Value, "-5");
        d.Click(kOut1Drive);
        // -5 V at 2000/3 counts per V is -3333.3, which truncates toward zero to -3333.
        EXPECT_EQ(bench.device.Output(2).counts, -3333);
        EXPECT_FALSE(bench.device.Output(2).current);
        d.Click(kRelayOn);
        EXPECT_TRUE(bench.device.RelayOn());
        d.Click(ui::kIdCancel);
    });
    // After Exit, neither output is still driven and the relay is no longer forced.
    EXPECT_FALSE(bench.device.Output(1).active);
    EXPECT_FALSE(bench.device.Output(2).active);
    EXPECT_FALSE(bench.device.RelayForced());
}

// A typed value, its mode (1 for mA, 0 for V) and whether the dialog must send it.
struct BandCase {
    const char* text;
    int current;
    bool accepted;
};

void PrintTo(const BandCase& c, std::ostream* os)
{
    *os << '"' << c.text << "\" " << (c.current ? "mA" : "V") << (c.accepted ? " accepted" : " refused");
}

class OutputBand : public OutputSimulation, public testing::WithParamInterface<BandCase> {};

// Both limits belong to the band; a refused value shows the band's box and sends nothing.
TEST_P(OutputBand, AtItsBounds)
{
    const BandCase c = GetParam();
    std::size_t before = 0;
    Run([&](ui::DialogDriver& d) {
        if (!c.current)
            d.Click(kOut2Voltage);
        d.Type(kOut2Value, c.text);
        // Taken after typing, so sent holds only the drive's frame, if any, and the exit's end
        // frame.
        before = bench.requests.size();
        d.Click(kOut2Drive);
        EXPECT_EQ(d.Text(kOut2Value), c.text) << "the value stays in the box";
        d.Click(ui::kIdCancel);
    });
    const auto sent = From(before);
    const auto& band = service::OutputBandFor(c.current);
    if (c.accepted) {
        // The simulate frame then the end frame. Byte 8 of the simulate frame carries the mode.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0][0], 'S');
        EXPECT_EQ(sent[0][8], c.current ? 1 : 0);
        EXPECT_TRUE(prompter.Boxes().empty());
        EXPECT_FALSE(doc.OutputSimulation.SessionFailed);
    } else {
        // A refused value sends nothing, so only the exit's end frame follows it.
        EXPECT_EQ(sent, (Frames{kEnd}));
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.Boxes()[0].text, band.text);
        EXPECT_EQ(prompter.Boxes()[0].caption, band.caption);
        EXPECT_EQ(prompter.Boxes()[0].icon, ui::Icon::None);
        EXPECT_TRUE(doc.OutputSimulation.SessionFailed);
    }
    // The band predicate on its own agrees with the dialog. Both bounds are inclusive: ±35 mA and
    // ±30 V.
    EXPECT_TRUE(service::InOutputBand(std::strtod(c.text, nullptr), c.current) == c.accepted);
}

// The accepted extremes are the bounds themselves, while anything 0.01 past either bound is
// refused in both modes.
INSTANTIATE_TEST_SUITE_P(Values, OutputBand,
                         testing::Values(BandCase{"35", 1, true}, BandCase{"-35", 1, true},
                                         BandCase{"35.01", 1, false}, BandCase{"-35.01", 1, false},
                                         BandCase{"30", 0, true}, BandCase{"-30", 0, true},
                                         BandCase{"30.01", 0, false}, BandCase{"-30.5", 0, false},
                                         BandCase{"31", 0, false}, BandCase{"0", 0, true}),
                         [](const auto& info) {
                             return testsupport::ParamName(info.param.text) + (info.param.current ? "mA" : "V") +
                                    (info.param.accepted ? "_Accepted" : "_Refused");
                         });

TEST(OutputBandTexts, AreTheDevicesOwn)
{
    EXPECT_STREQ(service::OutputBandFor(1).text, "Allowed range for current output is -35 to 35 mA");
    EXPECT_STREQ(service::OutputBandFor(1).caption, "Current output not withing band");
    EXPECT_STREQ(service::OutputBandFor(0).text, "Allowed range for voltage output is -30 to 30 V ");
    EXPECT_STREQ(service::OutputBandFor(0).caption, "Voltage output not withing band");
}

TEST(OutputBandTexts, ANonFiniteValueIsNeverInTheBand)
{
    for (int current : {0, 1}) {
        EXPECT_FALSE(service::InOutputBand(std::numeric_limits<double>::quiet_NaN(), current));
        EXPECT_FALSE(service::InOutputBand(std::numeric_limits<double>::infinity(), current));
        EXPECT_FALSE(service::InOutputBand(-std::numeric_limits<double>::infinity(), current));
    }
}

// Mend: the field's message, and the value driven before is not driven again in its place.
TEST_F(OutputSimulation, DriveAfterAMalformedValueSendsNothing)
{
    Run([&](ui::DialogDriver& d) {
        d.Type(kOut2Value, "12");
        d.Click(kOut2Drive);
        // Taken after the good 12 mA drive, so each malformed attempt must leave the request log
        // unchanged.
        const std::size_t before = bench.requests.size();
        // Trailing junk, empty text, "inf" and "nan" are all refused. The last two are refused
        // even though strtod would parse them.
        for (const char* bad : {"12a", "", "inf", "nan"}) {
            d.Type(kOut2Value, bad);
            d.Click(kOut2Drive);
            EXPECT_EQ(bench.requests.size(), before) << bad;
        }
        EXPECT_TRUE(d.IsOpen());
        d.Click(ui::kIdCancel);
    });
    // Four drives, then Exit, which also reads the boxes.
    const auto texts = prompter.Texts();
    ASSERT_EQ(texts.size(), 5u);
    for (const auto& t : texts)
        EXPECT_EQ(t, ui::exchange_texts::kNotANumber);
    // Exit still sends its end frame after showing its own not-a-number message.
    EXPECT_EQ(bench.requests.back(), kEnd);
    // Device output 1 keeps the 6000 counts from the 12 mA drive, since no malformed value
    // replaced it.
    EXPECT_EQ(bench.device.Output(1).counts, 6000);
    EXPECT_TRUE(doc.OutputSimulation.SessionFailed);
}

// The whole dialog is read before a drive: a malformed box stops it, whichever output it is.
TEST_F(OutputSimulation, AMalformedBoxOfTheOtherOutputAlsoStopsADrive)
{
    Run([&](ui::DialogDriver& d) {
        d.Type(kOut2Value, "twelve");
        d.Type(kOut1Value, "5");
        const std::size_t before = bench.requests.size();
        d.Click(kOut1Drive);
        // Output 1's value is fine, yet output 2's malformed box blocks the drive and takes the
        // focus.
        EXPECT_EQ(bench.requests.size(), before);
        EXPECT_EQ(d.GetControls().Focus(), kOut2Value);
        d.Type(kOut2Value, "1");
        d.Click(kOut1Drive);
        // Once box 2 is mended, the same click sends exactly one frame.
        EXPECT_EQ(bench.requests.size(), before + 1);
        d.Click(ui::kIdCancel);
    });
    EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{ui::exchange_texts::kNotANumber}));
    // 5 in output 1's default current mode is 5 × 500 = 2500 counts on device output 2.
    EXPECT_EQ(bench.device.Output(2).counts, 2500);
}

// Mend: a port lost on Drive ends the dialog without the end of simulation, and says so.
TEST_F(OutputSimulation, APortFailureOnDriveClosesTheDialogAndSaysTheDeviceMayStillSimulate)
{
    const auto outcome = Run([&](ui::DialogDriver& d) {
        d.Type(kOut1Value, "4");
        d.Click(kOut1Drive);
        // The very next open is refused, so this second drive loses its port.
        bench.refuseFromOpen = bench.opens + 1;
        d.Click(kOut1Drive);
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(outcome, document::Outcome::DeviceFailed);
    // First the open failure, then the note that the device may still be simulating, since no end
    // frame could go out.
    EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{link::msg::kOpenFailed, link::msg::kStillSimulating}));
    EXPECT_EQ(prompter.Boxes()[0].detail, "the adapter was unplugged");
    EXPECT_NE(bench.requests.back(), kEnd);
    // The first 4 mA drive is still in effect on device output 2.
    EXPECT_TRUE(bench.device.Output(2).active);
}

// Mend: the same on Exit.
TEST_F(OutputSimulation, APortFailureOnExitSaysTheDeviceMayStillSimulate)
{
    Run([&](ui::DialogDriver& d) {
        d.Type(kOut2Value, "4");
        d.Click(kOut2Drive);
        bench.refuseFromOpen = bench.opens + 1;
        d.Click(ui::kIdCancel);
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{link::msg::kOpenFailed, link::msg::kStillSimulating}));
    EXPECT_EQ(std::count(bench.requests.begin(), bench.requests.end(), kEnd), 0);
}

// A relay action on a lost port stops after the port's message; the dialog stays open.
TEST_F(OutputSimulation, APortFailureOnARelayActionKeepsTheDialogOpen)
{
    Run([&](ui::DialogDriver& d) {
        // Only the relay click's open is refused. Clearing refuseFromOpen afterwards lets Exit
        // open again.
        bench.refuseFromOpen = bench.opens + 1;
        d.Click(kRelayOn);
        EXPECT_TRUE(d.IsOpen());
        // The radio button keeps the clicked choice even though its frame was never sent.
        EXPECT_TRUE(d.Checked(kRelayOn));
        bench.refuseFromOpen = 0;
        d.Click(ui::kIdCancel);
    });
    // Only the port message appears. Unlike Drive and Exit, a failed relay action adds no
    // still-simulating note.
    EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{link::msg::kOpenFailed}));
    EXPECT_EQ(bench.requests.back(), kEnd);
}

// Mend: a dialog whose own link cannot be opened does not open.
TEST_F(OutputSimulation, ADialogWhoseLinkCannotBeOpenedDoesNotOpen)
{
    bench.refuseFromOpen = 2;  // the connection check's open still works
    bool played = false;
    // The script would set played, so played staying false shows the dialog never opened.
    const auto outcome = Run([&](ui::DialogDriver&) { played = true; });
    EXPECT_FALSE(played);
    EXPECT_EQ(outcome, document::Outcome::DeviceFailed);
    EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{link::msg::kOpenFailed}));
    // Only the connection check's request was heard. With no dialog open, no relay-off or end
    // frame went out.
    EXPECT_EQ(bench.requests, (Frames{kVersionRequest}));
    EXPECT_EQ(prompter.AbandonedDialogs(), 0);
}

TEST_F(OutputSimulation, WithoutADeviceTheConnectionTextComesTwiceAndNoDialogOpens)
{
    // Set before the command, so even the connection check gets no reply.
    bench.device.SetFault(sim::Fault::Silent);
    bool played = false;
    const auto outcome = Run([&](ui::DialogDriver&) { played = true; });
    EXPECT_FALSE(played);
    EXPECT_EQ(outcome, document::Outcome::DeviceFailed);
    EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{link::msg::kTransducerNoReply, link::msg::kTransducerNoReply}));
    for (const auto& b : prompter.Boxes())
        EXPECT_EQ(b.icon, ui::Icon::Stop);
    EXPECT_EQ(bench.requests, (Frames{kVersionRequest}));
    // The check's port is closed again after the failure.
    EXPECT_FALSE(doc.Comm.IsOpen());
}

TEST_F(OutputSimulation, APortThatCannotBeOpenedEndsTheCommandBeforeAnyExchange)
{
    // The very first open, the one made for the connection check, is refused.
    bench.refuseFromOpen = 1;
    bool played = false;
    EXPECT_EQ(Run([&](ui::DialogDriver&) { played = true; }), document::Outcome::DeviceFailed);
    EXPECT_FALSE(played);
    EXPECT_TRUE(bench.requests.empty());
    EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{link::msg::kOpenFailed}));
}

TEST_F(OutputSimulation, ADeviceThatStopsAnsweringShowsTheServiceBoxesAndTheDialogStaysOpen)
{
    Run([&](ui::DialogDriver& d) {
        // Set after the opening, so only the drive and the exit go unanswered.
        bench.device.SetFault(sim::Fault::Silent);
        d.Type(kOut2Value, "10");
        d.Click(kOut2Drive);
        EXPECT_TRUE(d.IsOpen());
        d.Click(ui::kIdCancel);
    });
    // The drive's no-reply, then the exit's end-of-simulation no-reply, then the still-simulating
    // note.
    EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{link::msg::kTransducerNoReply,
                                                          link::msg::kEndSimulationNoReply,
                                                          link::msg::kStillSimulating}));
    EXPECT_EQ(prompter.Boxes()[0].icon, ui::Icon::Stop);
    EXPECT_EQ(prompter.Boxes()[1].icon, ui::Icon::Stop);
    // The still-simulating note carries no icon, unlike the two stop boxes before it.
    EXPECT_EQ(prompter.Boxes()[2].icon, ui::Icon::None);
    EXPECT_TRUE(doc.OutputSimulation.SessionFailed);
}

TEST_F(OutputSimulation, ARefusingDeviceShowsTheCommunicationErrorOnly)
{
    Run([&](ui::DialogDriver& d) {
        // Fail makes the device refuse the drive, and Calibration makes it refuse the end of
        // simulation. Each refusal yields exactly one message and no still-simulating note.
        bench.device.SetFault(sim::Fault::Fail);
        d.Click(kOut2Drive);
        bench.device.SetFault(sim::Fault::Calibration);
        d.Click(ui::kIdCancel);
    });
    EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{link::msg::kCommError, link::msg::kServiceCalibration}));
}

TEST_F(OutputSimulation, TheDipSwitchNoteComesOnceAfterADrive)
{
    Run([&](ui::DialogDriver& d) {
        d.Click(kOut2Voltage);  // not driven yet: no note
        EXPECT_EQ(d.Text(kOut2Unit), "V");
        EXPECT_TRUE(d.Checked(kOut2Voltage));
        EXPECT_FALSE(d.Checked(kOut2Current));
        d.Click(kOut2Current);
        EXPECT_TRUE(prompter.Texts().empty());
        d.Click(kOut2Drive);
        // The first mode change after a drive brings the note. Changing back does not bring it
        // again.
        d.Click(kOut2Voltage);
        d.Click(kOut2Current);
        EXPECT_EQ(d.Text(kOut2Unit), "mA");
        // Output 1 keeps its own flag.
        d.Click(kOut1Voltage);
        d.Click(ui::kIdCancel);
    });
    // Exactly one note appeared across all of the mode changes.
    EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{service::texts::kDipSwitch}));
    EXPECT_EQ(prompter.Boxes()[0].buttons, ui::Buttons::Ok);
}

TEST_F(OutputSimulation, ClickingTheCheckedModeBoxAgainKeepsItChecked)
{
    Run([&](ui::DialogDriver& d) {
        // Clicking the box that is already checked leaves the pair as it was instead of toggling
        // it.
        d.Click(kOut1Current);
        EXPECT_TRUE(d.Checked(kOut1Current));
        EXPECT_FALSE(d.Checked(kOut1Voltage));
        d.Click(kRelayOff);
        EXPECT_TRUE(d.Checked(kRelayOff));
        d.Click(ui::kIdCancel);
    });
}

TEST_F(OutputSimulation, ReopeningShowsTheLastValuesAndDrivesThemInCurrentMode)
{
    Run([&](ui::DialogDriver& d) {
        d.Type(kOut2Value, "12.5");
        d.Click(kOut2Drive);
        d.Click(kOut1Voltage);
        d.Type(kOut1Value, "10");
        d.Click(kOut1Drive);
        d.Click(ui::kIdCancel);
    });
    std::size_t before = 0;
    Run([&](ui::DialogDriver& d) {
        // The values survive reopening, but output 1's mode is back to current, so its 10 now goes
        // out as 10 mA.
        EXPECT_EQ(d.Text(kOut2Value), "12.5");
        EXPECT_EQ(d.Text(kOut1Value), "10");
        EXPECT_TRUE(d.Checked(kOut1Current));
        EXPECT_EQ(d.Text(kOut1Unit), "mA");
        before = bench.requests.size();
        d.Click(kOut2Drive);
        d.Click(kOut1Drive);
        d.Click(ui::kIdCancel);
    });
    const auto sent = From(before);
    // Two drives and the exit. 12.5 mA is 12.5 × 500 = 6250 counts and 10 mA is 5000 counts, both
    // sent with mode byte 01.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(testsupport::Bytes(std::span(sent[0]).subspan(2, 7)), Hex("01 02 03 04 6A 18 01"));  // 6250 counts
    EXPECT_EQ(testsupport::Bytes(std::span(sent[1]).subspan(2, 7)), Hex("02 02 03 04 88 13 01"));  // 10 mA
}

TEST_F(OutputSimulation, ARelayActionFirstShowsTheMembersWhichTheOpeningCleared)
{
    Run([&](ui::DialogDriver& d) {
        d.Type(kOut2Value, "7");
        d.Click(kOut2Drive);
        d.Click(ui::kIdCancel);
    });
    std::size_t before = 0;
    Run([&](ui::DialogDriver& d) {
        // The box still shows the remembered 7 until the first action.
        EXPECT_EQ(d.Text(kOut2Value), "7");
        before = bench.requests.size();
        d.Click(kRelayOn);
        // A relay action refreshes both boxes from members the opening reset to 0, so both now
        // show 0.
        EXPECT_EQ(d.Text(kOut2Value), "0");
        EXPECT_EQ(d.Text(kOut1Value), "0");
        d.Click(ui::kIdCancel);
    });
    // before was taken inside the dialog, after the reopening's relay-off, so only the relay-on
    // and the end frame follow it.
    EXPECT_EQ(From(before), (Frames{kRelayOnFrame, kEnd}));
}

TEST_F(OutputSimulation, TheDialogOpensTheSelectedPort)
{
    doc.PortOverride = "/dev/ttyUSB7";
    Run([](ui::DialogDriver& d) { d.Click(ui::kIdCancel); });
    // The overriding port name reaches the dialog's own link as well.
    EXPECT_EQ(doc.OutputSimulation.LinkPortName, "/dev/ttyUSB7");
    EXPECT_EQ(doc.OutputSimulation.Link.DevicePath(), "/dev/ttyUSB7");
}

}  // namespace

TEST_F(OutputSimulation, ItsDeviceCommandsJoinTheDeviceLog)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("device-log.jsonl");
    // The log path is process-wide state, pointed at a temporary file for this test only.
    document::SetProcessDeviceLogPath(path);
    doc.PortOverride = "COM2";
    Run([](ui::DialogDriver& d) { EXPECT_TRUE(d.Click(ui::kIdCancel)); });
    const auto read = document::DeviceLog(path).Read({});
    // Restored before any assertion, so a failing ASSERT cannot leave later tests writing to this
    // temporary file.
    document::SetProcessDeviceLogPath(document::DeviceLog::DefaultPath());
    // Only the dialog's two commands are logged, not the connection check's request. The end of
    // simulation comes first, the reverse of the order in which they were sent.
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].command, "end-simulation");
    EXPECT_EQ(read.entries[1].command, "relay off");
    EXPECT_EQ(read.entries[1].port, "COM2");
    EXPECT_EQ(read.entries[1].outcome, "ok");
    // The entry records the SHA-256 of the exact relay-off frame bytes that were sent.
    EXPECT_EQ(read.entries[1].frameSha256, document::Sha256Hex(kRelayOffFrame));
}
