// Adjustment Zero/Span: the document's command, the trim dialog and its worker, against the
// simulated device behind an in-memory port. The fake clock's waits end only when a test lets
// time pass, so every live send happens exactly when a test asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <thread>

#include "app/MainFrm.h"
#include "document/DeviceLog.h"
#include "document/Q318conDoc.h"
#include "link/Messages.h"
#include "link/Protocol.h"
#include "service/SpanZeroAdjust.h"
#include "service/Texts.h"
#include "sim/Device.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "ui/DialogDriver.h"
#include "support/ScriptedPrompter.h"
#include "support/ParamName.h"

using namespace q318;
using service::CSpanZeroAdjust;
using Bytes = std::vector<link::byte>;

namespace {

// One device shared by every port opened on it; what each port writes is logged in order.
struct Wire {
    // The model is passed to the simulated device through its options and defaults to Q318; Rig
    // and DialogRig pass their own model through here so the device and the factory record they
    // read agree.
    explicit Wire(sim::Model model = sim::Model::Q318) : device(sim::DeviceOptions{.model = model}) {}

    // Guards every field below; WirePort::Open and WirePort::Write take it, so the command's
    // thread, the worker and the test thread can share one device and one request log.
    std::mutex mutex;
    sim::Device device;
    // Holds the bytes of each Write call as one entry, in the order the writes arrive, whichever
    // port made them.
    std::vector<Bytes> requests;
    // The check sits in WirePort::Write before the device sees the bytes, so a muted 'G' request
    // reaches neither the device nor any reply queue.
    bool muteAdjust = false;  // 'G' requests get no reply
    // WirePort::Open decrements this on every call, refused ones included; once it has reached
    // zero, every further open fails.
    int opensLeft = 1000;     // opens allowed before the port refuses

    // Returns a copy taken under the lock, so callers can walk it while a worker goes on writing.
    std::vector<Bytes> Requests()
    {
        std::lock_guard lock(mutex);
        return requests;
    }
    // Keeps the requests whose first byte is `letter` and skips empty writes; RequestsOf('G')
    // therefore holds read-backs, live sends and stores together, in the order they were written.
    std::vector<Bytes> RequestsOf(link::byte letter)
    {
        std::vector<Bytes> out;
        for (const Bytes& r : Requests())
            if (!r.empty() && r[0] == letter)
                out.push_back(r);
        return out;
    }
    // Runs `f` with the mutex held, so several fields change in one step; `f` must not call
    // Requests, Live or Stored, because std::mutex is not recursive.
    void Set(const std::function<void(Wire&)>& f)
    {
        std::lock_guard lock(mutex);
        f(*this);
    }
    // Reads the device's current channel correction under the lock; Stored below does the same for
    // the stored correction.
    sim::Correction Live(int channel)
    {
        std::lock_guard lock(mutex);
        return device.Live(channel);
    }
    sim::Correction Stored(int channel)
    {
        std::lock_guard lock(mutex);
        return device.Stored(channel);
    }
};

// A port made fresh for each open; its writes go straight to the shared device, and the device's
// replies wait in this port's own queue until Read takes them.
class WirePort : public link::SerialPort {
public:
    explicit WirePort(Wire& wire) : wire_(wire) {}
    // Ignores the port name and settings. For example, opensLeft = 2 lets the first two opens
    // through (2 to 1, 1 to 0) and refuses the third with CannotOpen and the text "in use".
    link::OpenResult Open(const std::string&, int, int, int) override
    {
        std::lock_guard lock(wire_.mutex);
        if (wire_.opensLeft-- <= 0)
            return {link::Result::CannotOpen, "in use"};
        open_ = true;
        return {};
    }
    // Only clears the flag; replies still queued in incoming_ stay there.
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    // Logs the write first, so a muted or unanswered request still shows in Requests; every
    // exchange the device returns appends its reply bytes to this port's queue.
    std::size_t Write(const std::uint8_t* data, std::size_t n) override
    {
        std::lock_guard lock(wire_.mutex);
        wire_.requests.emplace_back(data, data + n);
        // A muted 'G' write still reports all n bytes as written, so the caller sees the silence
        // only as a missing reply.
        if (wire_.muteAdjust && n > 0 && data[0] == 'G')
            return n;
        for (const auto& exchange : wire_.device.Feed({data, n}))
            incoming_.insert(incoming_.end(), exchange.reply.begin(), exchange.reply.end());
        return n;
    }
    // Never waits: it hands over at most n queued reply bytes and returns 0 when nothing is
    // queued.
    std::size_t Read(std::uint8_t* data, std::size_t n) override
    {
        const std::size_t k = std::min(n, incoming_.size());
        std::copy_n(incoming_.begin(), k, data);
        incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(k));
        return k;
    }

private:
    Wire& wire_;
    std::deque<std::uint8_t> incoming_;
    bool open_ = false;
};

// Copies a fixed-size byte array into a Bytes vector.
template <std::size_t N>
Bytes B(const std::array<link::byte, N>& a)
{
    return Bytes(a.begin(), a.end());
}

// Whole frames that the tests compare byte for byte with logged writes; the names say which
// request each one stands for in these tests.
const Bytes kReadBackOut2{0x47, 0x09, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEE};
const Bytes kReadBackOut1{0x47, 0x09, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB7};
const Bytes kLive250Minus100{0x47, 0x09, 0x01, 0x01, 0xFA, 0x00, 0x9C, 0xFF, 0x00, 0xE7};
const Bytes kEndSimulation{0x73, 0x09, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x9E};
const Bytes kVersionQuery{0x52, 0x07, 0x08, 0x10, 0x2D, 0x10, 0x2E, 0x91};
const Bytes kUploadRequest{0x52, 0x04, 0x43, 0x00, 0x00};

// Span, zero, store and channel of an 'G' request, after checking its frame and CRC.
struct Sent {
    // Decode fills `channel` from byte 3 and `store` from byte 8, so the field order here is not
    // the byte order of the frame.
    int span, zero, store, channel;
    // The defaulted comparison checks all four fields, which lets EXPECT_EQ compare whole Sent
    // values and vectors of them.
    bool operator==(const Sent&) const = default;
};

// Uses EXPECT rather than ASSERT, so a bad header or CRC is recorded while the fields are still
// returned. Span comes from bytes 4–5 and zero from bytes 6–7 through GetInt16, and the CRC of the
// first nine bytes must equal the last byte.
Sent Decode(const Bytes& g)
{
    EXPECT_EQ(g.size(), 10u);
    EXPECT_EQ(g[0], 'G');
    EXPECT_EQ(g[1], 9);
    EXPECT_EQ(g[2], 1);
    EXPECT_EQ(link::Crc8Of(std::span(g).first(9)), g[9]);
    return {link::GetInt16(&g[4]), link::GetInt16(&g[6]), g[8], g[3]};
}

// A document on the wire, with the device configured as a test needs it.
struct Rig {
    explicit Rig(sim::Model model = sim::Model::Q318) : wire(model) {}

    Wire wire;
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    // Each port the document opens is a new WirePort on the same wire. Members are built in
    // declaration order, so wire, prompter and clock exist before the document that refers to
    // them.
    document::CQ318conDoc doc{prompter, clock, [this] { return std::make_unique<WirePort>(wire); }};

    // Stores a configuration on the device (as a Write Configuration would) and forgets
    // the frames and boxes that took.
    void Configure(const std::function<void(link::ConfigRecord&)>& change)
    {
        // A prompter of its own, so any box shown while configuring never turns up in
        // rig.prompter's boxes.
        ui::ScriptedPrompter quiet;
        link::CComm writer(quiet, clock, [this] { return std::make_unique<WirePort>(wire); });
        // Starts from the factory record of the device's own model and applies only the caller's
        // changes to it.
        link::ConfigRecord record = sim::Device::FactoryRecord(wire.device.Options().model);
        change(record);
        EXPECT_EQ(writer.OpenPortName("COM1"), link::Result::Ok);
        EXPECT_EQ(writer.DownloadConfiguration(link::DownloadFrameFor(record)), link::Result::Ok);
        writer.ClosePort();
        // Clearing the log lets expectations such as the full frame list in the first command test
        // start at the command's own first frame.
        wire.Set([](Wire& w) { w.requests.clear(); });
    }
    // Live (store 0) or stored corrections on the device before the test opens anything.
    void Preset(int span, int zero, int channel, int store = 0)
    {
        // Builds the frame with the same function the stores use and feeds it to the device
        // directly, so no port sees it and no reply is queued anywhere.
        const auto frame = link::AdjustSpanZeroFrame(span, zero, static_cast<link::byte>(store),
                                                     static_cast<link::byte>(channel));
        wire.Set([&](Wire& w) {
            w.device.Feed(frame);
            w.requests.clear();
        });
    }
    // Runs the command; the dialog scripts queued meanwhile may call LiveSends.
    document::Outcome Run()
    {
        // Counts the clock waits made so far, so LiveSends counts only this opening's waits;
        // resetting sends_ gives each Run's first LiveSends its extra pause.
        waitsBefore_ = clock.Waits().size();
        sends_ = 0;
        return doc.OnAdjustmentZeroSpan();
    }
    // Lets the worker of this opening make `sends` more live sends and waits until it has
    // made them (it is then parked in its next pause).
    void LiveSends(int sends)
    {
        // The worker pauses once before its first send pause.
        clock.Pass(sends_ == 0 ? sends + 1 : sends);
        sends_ += sends;
        // Worked example: the first LiveSends(1) passes 2 waits and waits for waitsBefore_ + 3
        // waits to have started; a following LiveSends(2) passes 2 more and waits for waitsBefore_
        // + 5.
        ASSERT_TRUE(clock.AwaitWaits(waitsBefore_ + 2 + static_cast<std::size_t>(sends_)));
    }

private:
    // The clock's wait count when Run began.
    std::size_t waitsBefore_ = 0;
    // Live sends let through since Run began.
    int sends_ = 0;
};

// Sets one bit in Out2Flags and keeps the others, then sets output 2's type and a 4..20 range. The
// cases below give this range a span band of 15.20..16.80 and a zero band of 3.20..4.80.
void FourToTwentyMilliamps(link::ConfigRecord& r)
{
    r.Out2Flags = static_cast<link::byte>(r.Out2Flags | 0x20);
    r.Out2Type = 20;
    r.Out2Min = 4.0f;
    r.Out2Max = 20.0f;
}

// Used as a failure message: gtest evaluates text streamed after an EXPECT only when the check
// fails, so the [0] index runs only when a box was shown.
std::vector<std::string> BoxTexts(const ui::ScriptedPrompter& p)
{
    return p.Texts();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The command and the frames of one session.

TEST(SpanZeroCommand, ReadsBackShowsTheDeviceCorrectionsAndSendsThemLive)
{
    Rig rig;
    // The dialog's units and bands come from the configuration the command reads back, so the
    // device needs the 4..20 mA output before Run.
    rig.Configure(FourToTwentyMilliamps);
    // A live correction on channel 1, which the read-back at opening should show. On this range
    // the expected entries work out to 0.002 mA per count: 16 + 250 × 0.002 = 16.500 and 4 − 100 ×
    // 0.002 = 3.800.
    rig.Preset(250, -100, 1);
    rig.prompter.QueueDialogScript([&](ui::DialogDriver& d) {
        EXPECT_EQ(d.Text(service::kIdSpanEntry), "16.500");
        EXPECT_EQ(d.Text(service::kIdZeroEntry), "3.800");
        EXPECT_EQ(d.Text(service::kIdModified), "3.800    ........    16.500");
        EXPECT_EQ(d.Text(service::kIdZeroUnit), "mA");
        EXPECT_EQ(d.Text(service::kIdSpanUnit), "mA");
        EXPECT_TRUE(d.Checked(service::kIdAdjustOutput2));
        EXPECT_FALSE(d.Checked(service::kIdAdjustOutput1));
        // The tick takes the shown entries into the shared corrections that the worker sends; the
        // corrections must therefore be 250 and −100 before the live send is let through.
        EXPECT_TRUE(d.Tick(service::kAdjustTimer));
        EXPECT_FLOAT_EQ(rig.doc.SpanZeroAdjust.SpanCorrection.load(), 250.0f);
        EXPECT_FLOAT_EQ(rig.doc.SpanZeroAdjust.ZeroCorrection.load(), -100.0f);
        // Lets exactly one live send through; the frame it writes carries the corrections just
        // checked.
        rig.LiveSends(1);
        EXPECT_EQ(rig.wire.Requests().back(), kLive250Minus100);
        EXPECT_TRUE(d.Click(service::kIdExit));
    });
    EXPECT_EQ(rig.Run(), document::Outcome::Done);

    EXPECT_FALSE(rig.doc.SpanZeroAdjust.WorkerRunning());
    EXPECT_TRUE(rig.prompter.Boxes().empty()) << BoxTexts(rig.prompter)[0];
    // The whole session in write order: version query, configuration upload, read-back of output
    // 2, one live send, and the end-simulation frame written after Exit.
    const std::vector<Bytes> expected{kVersionQuery, kUploadRequest, kReadBackOut2, kLive250Minus100, kEndSimulation};
    EXPECT_EQ(rig.wire.Requests(), expected);
    // The waits of the settle time, the pause before the read-back, and the worker's own.
    EXPECT_EQ(rig.clock.Waits(), (std::vector<int>{1000, 3000, 3000}));
    // The dialog's own link is closed once the command returns.
    EXPECT_FALSE(rig.doc.SpanZeroAdjust.Link.IsOpen());
}

TEST(SpanZeroCommand, ReplacesTheDocumentConfigurationWithTheDevices)
{
    Rig rig;
    rig.Configure(FourToTwentyMilliamps);
    // Puts a different range into the document's record; the expectations below only hold if the
    // command takes the record uploaded from the device.
    rig.doc.Record.Out2Min = 0.0f;
    rig.doc.Record.Out2Max = 10.0f;
    rig.prompter.QueueDialogScript([&](ui::DialogDriver& d) { d.Click(service::kIdExit); });
    rig.Run();
    EXPECT_FLOAT_EQ(rig.doc.Record.Out2Min, 4.0f);
    EXPECT_FLOAT_EQ(rig.doc.Record.Out2Max, 20.0f);
    // The command asks the views to redraw at least once after taking the new record.
    EXPECT_GE(rig.prompter.Refreshes(), 1);
}

TEST(SpanZeroCommand, SilentDeviceShowsTheConnectionTextTwiceAndOpensNoDialog)
{
    Rig rig;
    // With no reply, the command stops after the version query. The script never runs, and the
    // same no-reply box appears twice.
    rig.wire.Set([](Wire& w) { w.device.SetFault(sim::Fault::Silent); });
    bool opened = false;
    rig.prompter.QueueDialogScript([&](ui::DialogDriver&) { opened = true; });
    EXPECT_EQ(rig.Run(), document::Outcome::DeviceFailed);
    EXPECT_FALSE(opened);
    EXPECT_EQ(BoxTexts(rig.prompter),
              (std::vector<std::string>{link::msg::kTransducerNoReply, link::msg::kTransducerNoReply}));
    EXPECT_EQ(rig.wire.Requests(), std::vector<Bytes>{kVersionQuery});
}

TEST(SpanZeroCommand, FailedConfigurationReadBackEndsTheCommand)
{
    Rig rig;
    // A bad CRC makes the upload fail; exactly one communication-error box appears, and neither a
    // read-back nor the worker follows.
    rig.wire.Set([](Wire& w) { w.device.SetFault(sim::Fault::BadCrc); });
    bool opened = false;
    rig.prompter.QueueDialogScript([&](ui::DialogDriver&) { opened = true; });
    EXPECT_EQ(rig.Run(), document::Outcome::DeviceFailed);
    EXPECT_FALSE(opened);
    EXPECT_EQ(BoxTexts(rig.prompter), std::vector<std::string>{link::msg::kCommError});
    EXPECT_TRUE(rig.wire.RequestsOf('G').empty());
    EXPECT_FALSE(rig.doc.SpanZeroAdjust.WorkerRunning());
}

TEST(SpanZeroCommand, OwnLinkThatCannotBeOpenedSaysSoAndOpensNoDialog)
{
    Rig rig;
    // The third open, the dialog's own link, is refused.
    rig.wire.Set([](Wire& w) { w.opensLeft = 2; });  // the check and the read-back only
    bool opened = false;
    rig.prompter.QueueDialogScript([&](ui::DialogDriver&) { opened = true; });
    EXPECT_EQ(rig.Run(), document::Outcome::DeviceFailed);
    EXPECT_FALSE(opened);
    // Exactly one box, with the open-failure text, and no 'G' frame at all.
    ASSERT_EQ(rig.prompter.Boxes().size(), 1u);
    EXPECT_EQ(rig.prompter.Boxes()[0].text, link::msg::kOpenFailed);
    EXPECT_TRUE(rig.wire.RequestsOf('G').empty());
}

TEST(SpanZeroCommand, FailedReadBackAtOpeningEndsTheDialogWithoutSendingTheLastSession)
{
    Rig rig;
    rig.Configure(FourToTwentyMilliamps);
    rig.Preset(250, -100, 1);
    rig.prompter.QueueDialogScript([&](ui::DialogDriver& d) { d.Click(service::kIdExit); });
    // The first session leaves 250 in the read-back span, so the second session can show that a
    // failed read-back does not keep it.
    ASSERT_EQ(rig.Run(), document::Outcome::Done);
    ASSERT_EQ(rig.doc.SpanZeroAdjust.Link.SpanReadback.load(), 250);

    // Silences every adjustment request before the second opening, so its read-back gets no reply.
    rig.wire.Set([](Wire& w) {
        w.muteAdjust = true;
        w.requests.clear();
    });
    bool scriptRan = false;  // the script runs only on a dialog that stayed open
    rig.prompter.QueueDialogScript([&](ui::DialogDriver&) { scriptRan = true; });
    EXPECT_EQ(rig.Run(), document::Outcome::DeviceFailed);
    EXPECT_FALSE(scriptRan);
    // Both read-backs drop to 0 instead of keeping the first session's 250 and −100, and the only
    // 'G' frame written is the read-back, so nothing from the earlier session goes out live.
    EXPECT_EQ(rig.doc.SpanZeroAdjust.Link.SpanReadback.load(), 0);
    EXPECT_EQ(rig.doc.SpanZeroAdjust.Link.ZeroReadback.load(), 0);
    EXPECT_EQ(rig.wire.RequestsOf('G'), std::vector<Bytes>{kReadBackOut2});
    EXPECT_EQ(BoxTexts(rig.prompter), std::vector<std::string>{link::msg::kTransducerNoReply});
    EXPECT_FALSE(rig.doc.SpanZeroAdjust.WorkerRunning());
}

namespace {

// Points the process's device log at a file of its own for one test.
class LogFile {
public:
    // Points the process-wide device log at a file in a temporary directory; the destructor points
    // it back to the default path, so later tests never write into the removed directory.
    LogFile() { document::SetProcessDeviceLogPath(path_); }
    ~LogFile() { document::SetProcessDeviceLogPath(document::DeviceLog::DefaultPath()); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    // Reads every entry with the default filter; as the log test below relies on, the newest entry
    // comes first.
    std::vector<document::DeviceLogEntry> Entries() const { return document::DeviceLog(path_).Read({}).entries; }

private:
    testsupport::TempDir dir_;
    // Declared after dir_, so the directory exists when File builds the path.
    std::string path_ = dir_.File("device-log.jsonl");
};

}  // namespace

TEST(SpanZeroCommand, StoresAndTheEndOfTheAdjustmentJoinTheDeviceLogButLiveSendsDoNot)
{
    LogFile log;
    Rig rig;
    rig.Configure(FourToTwentyMilliamps);
    // A stored (store 1) correction on channel 1, which becomes the as-found value of the first
    // Store.
    rig.Preset(250, -100, 1, 1);
    // The log records this overridden name as the entry's port.
    rig.doc.PortOverride = "COM3";
    rig.prompter.QueueDialogScript([&](ui::DialogDriver& d) {
        // On the 4..20 mA range these entries work out to span 270 and zero −50 counts, as the
        // detail of the first entry shows.
        d.Type(service::kIdSpanEntry, "16.540");
        d.Type(service::kIdZeroEntry, "3.900");
        EXPECT_TRUE(d.Tick(service::kAdjustTimer));
        rig.LiveSends(2);
        ASSERT_EQ(rig.wire.RequestsOf('G').size(), 3u);  // the read-back and two live sends
        // Two live sends have gone out and the log is still empty.
        EXPECT_TRUE(log.Entries().empty());

        // Each Store writes one log entry at once, before Exit.
        EXPECT_TRUE(d.Click(service::kIdStore));
        ASSERT_EQ(log.Entries().size(), 1u);
        // A second Store finds what the first one left.
        d.Type(service::kIdSpanEntry, "16.520");
        // Changing only the span to 16.520 stores 260 and keeps zero at −50.
        EXPECT_TRUE(d.Click(service::kIdStore));
        rig.LiveSends(1);
        EXPECT_EQ(log.Entries().size(), 2u);
        EXPECT_TRUE(d.Click(service::kIdExit));
    });
    ASSERT_EQ(rig.Run(), document::Outcome::Done);
    EXPECT_TRUE(rig.prompter.Boxes().empty()) << BoxTexts(rig.prompter)[0];
    // The device keeps the second Store's values.
    EXPECT_EQ(rig.wire.Stored(1), (sim::Correction{260, -50}));

    const auto entries = log.Entries();  // newest first
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].command, "end-simulation");
    EXPECT_EQ(entries[0].frameSha256, document::Sha256Hex(kEndSimulation));
    // The end-simulation entry carries neither an as-found value nor an output number.
    EXPECT_FALSE(entries[0].asFound);
    EXPECT_FALSE(entries[0].output);

    const document::DeviceLogEntry& first = entries[2];
    EXPECT_EQ(first.command, "store-zero-span");
    EXPECT_EQ(first.port, "COM3");
    EXPECT_EQ(first.deviceType, "Q318");
    EXPECT_EQ(first.outcome, "ok");
    // The entry names output 2 although the frame addresses channel 1; the KVT test below pairs
    // output 2 with channel 1.
    EXPECT_EQ(first.output, 2);
    EXPECT_EQ(first.detail, "span 270, zero -50");
    // The hash is taken over the exact Store frame, with store byte 1 and channel 1.
    EXPECT_EQ(first.frameSha256, document::Sha256Hex(link::AdjustSpanZeroFrame(270, -50, 1, 1)));
    EXPECT_EQ(first.asFound, (document::TrimValues{250, -100}));
    EXPECT_EQ(first.asLeft, (document::TrimValues{270, -50}));

    const document::DeviceLogEntry& second = entries[1];
    EXPECT_EQ(second.command, "store-zero-span");
    EXPECT_EQ(second.detail, "span 260, zero -50");
    EXPECT_EQ(second.asFound, (document::TrimValues{270, -50}));
    EXPECT_EQ(second.asLeft, (document::TrimValues{260, -50}));
}

TEST(SpanZeroCommand, AStoreTheDeviceDidNotAnswerIsLoggedWithoutAnAsLeft)
{
    LogFile log;
    Rig rig;
    rig.Configure(FourToTwentyMilliamps);
    rig.Preset(250, -100, 1, 1);
    rig.prompter.QueueDialogScript([&](ui::DialogDriver& d) {
        // Muted from inside the dialog, after the opening read-back had its reply, so only the
        // Store goes unanswered.
        rig.wire.Set([](Wire& w) { w.muteAdjust = true; });
        EXPECT_TRUE(d.Click(service::kIdStore));
        EXPECT_TRUE(d.Click(service::kIdExit));
    });
    rig.Run();
    const auto entries = log.Entries();
    // The store entry and the end-simulation entry; with newest first, the store is at index 1.
    ASSERT_EQ(entries.size(), 2u);
    const document::DeviceLogEntry& store = entries[1];
    EXPECT_EQ(store.command, "store-zero-span");
    EXPECT_NE(store.outcome, "ok");
    EXPECT_EQ(store.message, link::msg::kTransducerNoReply);
    EXPECT_EQ(store.asFound, (document::TrimValues{250, -100}));
    // With no reply, the entry has no as-left value, and the device's stored correction is still
    // the preset one.
    EXPECT_FALSE(store.asLeft);
    EXPECT_EQ(rig.wire.Stored(1), (sim::Correction{250, -100}));
}

// ---------------------------------------------------------------------------------------
// The dialog on its own (no worker): Store, the bands, the up-downs, the outputs.

namespace {

// Drives the dialog with no document and no worker. The ranges come from a record built here, not
// read from the device, and the dialog's link is opened before the driver opens the window.
struct DialogRig {
    explicit DialogRig(sim::Model model = sim::Model::Q318,
                       const std::function<void(link::ConfigRecord&)>& configure = FourToTwentyMilliamps)
        : wire(model)
    {
        record = sim::Device::FactoryRecord(model);
        configure(record);
        dialog.TakeRanges(record);
        EXPECT_EQ(dialog.Link.OpenPortName("COM1"), link::Result::Ok);
    }

    Wire wire;
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    link::ConfigRecord record;
    // Declared after wire, prompter and clock, which it uses; the driver comes after the dialog it
    // drives.
    CSpanZeroAdjust dialog{prompter, clock, [this] { return std::make_unique<WirePort>(wire); }};
    ui::DialogDriver driver{dialog, prompter};

    // Decodes only the 'G' frames whose store byte is 1, so live sends are left out.
    std::vector<Sent> Stored()
    {
        std::vector<Sent> out;
        for (const Bytes& g : wire.RequestsOf('G'))
            if (g[8] == 1)
                out.push_back(Decode(g));
        return out;
    }
};

}  // namespace

struct BandCase {
    const char* span;
    const char* zero;
    // When non-null, Store must refuse the entries and show exactly this text.
    const char* box;  // nullptr: stored
};

// gtest calls this to print the parameter in failure messages.
void PrintTo(const BandCase& c, std::ostream* os)
{
    *os << "span \"" << c.span << "\", zero \"" << c.zero << '"';
}

class SpanZeroBands : public testing::TestWithParam<BandCase> {};

TEST_P(SpanZeroBands, StoreChecksBothEntriesAtTheirBounds)
{
    const BandCase& c = GetParam();
    DialogRig rig;
    ASSERT_TRUE(rig.driver.Open());
    ASSERT_TRUE(rig.driver.Type(service::kIdSpanEntry, c.span));
    ASSERT_TRUE(rig.driver.Type(service::kIdZeroEntry, c.zero));
    ASSERT_TRUE(rig.driver.Click(service::kIdStore));
    EXPECT_TRUE(rig.driver.IsOpen());  // Store never closes the dialog
    if (c.box) {
        ASSERT_EQ(rig.prompter.Boxes().size(), 1u);
        EXPECT_EQ(rig.prompter.Boxes()[0].text, c.box);
        // The refusal box has no icon and an empty caption.
        EXPECT_EQ(rig.prompter.Boxes()[0].icon, ui::Icon::None);
        EXPECT_TRUE(rig.prompter.Boxes()[0].caption.empty());
        EXPECT_TRUE(rig.Stored().empty());
    } else {
        EXPECT_TRUE(rig.prompter.Boxes().empty());
        EXPECT_EQ(rig.Stored().size(), 1u);
    }
}

// Each band edge is accepted, and 0.001 beyond it is refused. The box texts are compared exactly
// as the dialog writes them.
INSTANTIATE_TEST_SUITE_P(
    FourToTwentyMilliamps, SpanZeroBands,
    testing::Values(BandCase{"15.200", "4.000", nullptr}, BandCase{"16.800", "4.000", nullptr},
                    BandCase{"15.199", "4.000", "Span should be between15.20 and 16.80"},
                    BandCase{"16.801", "4.000", "Span should be between15.20 and 16.80"},
                    BandCase{"17.0", "4.000", "Span should be between15.20 and 16.80"},
                    BandCase{"16.000", "3.200", nullptr}, BandCase{"16.000", "4.800", nullptr},
                    BandCase{"16.000", "3.199", "Zero value should be between3.20 and 4.80"},
                    BandCase{"16.000", "4.801", "Zero value should be between3.20 and 4.80"},
                    // Text that is not wholly a number is never taken as 0 (nor as its prefix).
                    BandCase{"16.000", "abc", "Zero value should be between3.20 and 4.80"},
                    BandCase{"16.000", "4.0x", "Zero value should be between3.20 and 4.80"},
                    BandCase{"16.000", "", "Zero value should be between3.20 and 4.80"},
                    BandCase{"abc", "4.000", "Span should be between15.20 and 16.80"},
                    BandCase{" 16.000 ", " +4.000 ", nullptr},
                    // The span is checked first.
                    BandCase{"20", "abc", "Span should be between15.20 and 16.80"}),
    [](const auto& info) {
        // The case name is built from both entries and from whether a box is expected.
        return "Span_" + testsupport::ParamName(info.param.span) + "_Zero_" + testsupport::ParamName(info.param.zero) +
               (info.param.box ? "_Refused" : "_Stored");
    });

TEST(SpanZeroDialog, TemplateHoldsTheControlsOfTheWindow)
{
    const ui::DialogTemplate t = CSpanZeroAdjust::MakeTemplate();
    // The dialog resource id and window caption.
    EXPECT_EQ(t.id, 162);
    EXPECT_EQ(t.caption, "Adjustment Span/Zero");
    struct Row {
        int id;
        ui::ControlKind kind;
        const char* text;
    };
    const Row rows[] = {
        {1, ui::ControlKind::DefaultButton, "Store"}, {2, ui::ControlKind::Button, "Exit"},
        {1222, ui::ControlKind::UpDown, "Spin2"},     {1223, ui::ControlKind::UpDown, "Spin3"},
        {1224, ui::ControlKind::Edit, ""},            {1225, ui::ControlKind::Edit, ""},
        {1226, ui::ControlKind::Static, ""},          {1236, ui::ControlKind::Static, ""},
        {1237, ui::ControlKind::Static, ""},          {1074, ui::ControlKind::CheckBox, "Out put 2"},
        {1075, ui::ControlKind::CheckBox, "Out put 1"},
    };
    for (const Row& r : rows) {
        const ui::ControlTemplate* c = t.Find(r.id);
        ASSERT_NE(c, nullptr) << r.id;
        EXPECT_EQ(c->kind, r.kind) << r.id;
        EXPECT_EQ(c->text, r.text) << r.id;
    }
    auto hasText = [&](const char* text) {
        // Finds controls by text alone, for the static labels whose ids are not checked here.
        return std::any_of(t.controls.begin(), t.controls.end(), [&](const auto& c) { return c.text == text; });
    };
    EXPECT_TRUE(hasText("Original ...."));
    EXPECT_TRUE(hasText("{            0.00 ...........................20.00         }"));
    EXPECT_TRUE(hasText("Modified to...."));
}

TEST(SpanZeroDialog, UpDownStepsMoveTheEntriesThroughTheBands)
{
    DialogRig rig;
    ASSERT_TRUE(rig.driver.Open());
    // The position starts at 0 on opening.
    EXPECT_EQ(rig.dialog.GetPos(service::kIdZeroSpin), 0);
    // The step shows the position it starts from: 0 is the nominal value.
    ASSERT_TRUE(rig.driver.Step(service::kIdZeroSpin, +1));
    EXPECT_EQ(rig.driver.Text(service::kIdZeroEntry), "4.000");
    ASSERT_TRUE(rig.driver.Step(service::kIdZeroSpin, +1));
    // One position is 0.008 mA on this range.
    EXPECT_EQ(rig.driver.Text(service::kIdZeroEntry), "4.008");
    ASSERT_TRUE(rig.driver.Step(service::kIdSpanSpin, -1));
    ASSERT_TRUE(rig.driver.Step(service::kIdSpanSpin, -1));
    EXPECT_EQ(rig.driver.Text(service::kIdSpanEntry), "15.992");
    EXPECT_EQ(rig.driver.Text(service::kIdZeroEntry), "4.008");  // the other entry stays
    rig.dialog.SetPos(service::kIdSpanSpin, 100);
    ASSERT_TRUE(rig.driver.Step(service::kIdSpanSpin, +1));
    // Worked example: position 100 shows 16 + 100 × 0.008 = 16.800, the top of the span band;
    // position −100 below shows 4 − 0.8 = 3.200, the bottom of the zero band.
    EXPECT_EQ(rig.driver.Text(service::kIdSpanEntry), "16.800");
    rig.dialog.SetPos(service::kIdZeroSpin, -100);
    ASSERT_TRUE(rig.driver.Step(service::kIdZeroSpin, -1));
    EXPECT_EQ(rig.driver.Text(service::kIdZeroEntry), "3.200");
}

TEST(SpanZeroDialog, StoreSendsTheEntriesItJustChecked)
{
    DialogRig rig;
    ASSERT_TRUE(rig.driver.Open());
    // No timer tick between typing and Store.
    rig.driver.Type(service::kIdSpanEntry, "16.500");
    rig.driver.Type(service::kIdZeroEntry, "3.800");
    rig.driver.Click(service::kIdStore);
    EXPECT_EQ(rig.Stored(), (std::vector<Sent>{{250, -100, 1, 1}}));
    EXPECT_EQ(rig.wire.Stored(1), (sim::Correction{250, -100}));
    EXPECT_EQ(rig.driver.Text(service::kIdModified), "3.800    ........  16.500");
    // Store also leaves its values in the shared corrections that the worker sends.
    EXPECT_FLOAT_EQ(rig.dialog.SpanCorrection.load(), 250.0f);
    EXPECT_FLOAT_EQ(rig.dialog.ZeroCorrection.load(), -100.0f);
    // The pause before the read-back, and the one Store takes before it checks.
    const auto sleeps = rig.clock.Sleeps();
    // Other sleeps may happen as well; only the two of 1000 ms are counted.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1000), 2);
}

TEST(SpanZeroDialog, ReadBackThroughStoreKeepsTheSameCounts)
{
    DialogRig rig;
    // A live correction of 7 and 4 counts on channel 1, shown on opening as 16.014 and 4.008.
    rig.wire.Set([](Wire& w) { w.device.Feed(link::AdjustSpanZeroFrame(7, 4, 0, 1)); });
    ASSERT_TRUE(rig.driver.Open());
    EXPECT_EQ(rig.driver.Text(service::kIdZeroEntry), "4.008");
    EXPECT_EQ(rig.driver.Text(service::kIdSpanEntry), "16.014");
    rig.driver.Tick(service::kAdjustTimer);
    rig.driver.Click(service::kIdStore);
    // The counts survive the trip to text and back through a tick and a Store unchanged.
    EXPECT_EQ(rig.Stored(), (std::vector<Sent>{{7, 4, 1, 1}}));
}

TEST(SpanZeroDialog, TickWithAnEntryOutOfBandKeepsBothCorrections)
{
    DialogRig rig;
    ASSERT_TRUE(rig.driver.Open());
    rig.driver.Type(service::kIdSpanEntry, "16.500");
    rig.driver.Type(service::kIdZeroEntry, "3.800");
    // Both entries are in band, so the tick sets the corrections to 250 and −100.
    rig.driver.Tick(service::kAdjustTimer);
    ASSERT_FLOAT_EQ(rig.dialog.SpanCorrection.load(), 250.0f);
    ASSERT_FLOAT_EQ(rig.dialog.ZeroCorrection.load(), -100.0f);
    // Each case puts both entries back in band, then makes one of them out of band or not a
    // number; after the tick, both corrections must be unchanged.
    for (auto [id, text] : {std::pair{service::kIdSpanEntry, "17.5"}, std::pair{service::kIdSpanEntry, "abc"},
                            std::pair{service::kIdZeroEntry, "2.0"}, std::pair{service::kIdZeroEntry, "abc"}}) {
        rig.driver.Type(service::kIdSpanEntry, "16.500");
        rig.driver.Type(service::kIdZeroEntry, "3.800");
        rig.driver.Type(id, text);
        rig.driver.Tick(service::kAdjustTimer);
        EXPECT_FLOAT_EQ(rig.dialog.SpanCorrection.load(), 250.0f) << text;
        EXPECT_FLOAT_EQ(rig.dialog.ZeroCorrection.load(), -100.0f) << text;
    }
}

namespace {
// A KVT with output 2 at 4..20 mA and output 1 at 0..10 V.
void KvtVoltageOutput1(link::ConfigRecord& r)
{
    FourToTwentyMilliamps(r);
    // Starts from the 4..20 mA output 2, clears one flag bit of it, and gives output 1 a type and
    // a 0..10 range.
    r.Out2Flags = static_cast<link::byte>(r.Out2Flags & ~0x80);
    r.Out1Type = 15;
    r.Out1Min = 0.0f;
    r.Out1Max = 10.0f;
}
}  // namespace

TEST(SpanZeroDialog, Output1OfAKvtIsTrimmedWithItsOwnRangeAfterItsOwnReadBack)
{
    DialogRig rig(sim::Model::Kvt, KvtVoltageOutput1);
    rig.wire.Set([](Wire& w) {
        // Different live corrections on the two channels, so each read-back can be told apart.
        w.device.Feed(link::AdjustSpanZeroFrame(250, -100, 0, 1));
        w.device.Feed(link::AdjustSpanZeroFrame(300, -150, 0, 2));
    });
    ASSERT_TRUE(rig.driver.Open());
    ASSERT_EQ(rig.driver.Text(service::kIdSpanEntry), "16.500");
    ASSERT_TRUE(rig.driver.Click(service::kIdAdjustOutput1));
    // Choosing output 1 writes a read-back for it right away.
    EXPECT_EQ(rig.wire.RequestsOf('G').back(), kReadBackOut1);
    EXPECT_TRUE(rig.driver.Checked(service::kIdAdjustOutput1));
    EXPECT_FALSE(rig.driver.Checked(service::kIdAdjustOutput2));
    EXPECT_EQ(rig.dialog.Channel(), 2);
    // Worked example: on 0..10 V the expectations give 0.0015 V per count, so 10 + 300 × 0.0015 =
    // 10.450 and −150 × 0.0015 = −0.225.
    EXPECT_EQ(rig.driver.Text(service::kIdSpanEntry), "10.450");
    EXPECT_EQ(rig.driver.Text(service::kIdZeroEntry), "-0.225");
    EXPECT_EQ(rig.driver.Text(service::kIdZeroUnit), "V");
    // Until a tick takes the entries, the corrections are output 1's own.
    EXPECT_FLOAT_EQ(rig.dialog.SpanCorrection.load(), 300.0f);
    EXPECT_FLOAT_EQ(rig.dialog.ZeroCorrection.load(), -150.0f);

    rig.driver.Type(service::kIdSpanEntry, "11");
    rig.driver.Click(service::kIdStore);
    // The span band here is 9.50..10.50, which is 10 ± 0.5. On 4..20 mA it was 16 ± 0.8, so both
    // bands are the nominal value ± 5% of the range width.
    EXPECT_EQ(rig.prompter.Texts(), std::vector<std::string>{"Span should be between9.50 and 10.50"});
    rig.driver.Type(service::kIdSpanEntry, "10.300");
    rig.driver.Type(service::kIdZeroEntry, "0.150");
    rig.driver.Click(service::kIdStore);
    // 10.300 and 0.150 give (10.3 − 10) / 0.0015 = 200 and 0.15 / 0.0015 = 100, stored on channel
    // 2. Channel 1's stored correction stays at 0 and 0.
    EXPECT_EQ(rig.Stored(), (std::vector<Sent>{{200, 100, 1, 2}}));
    EXPECT_EQ(rig.wire.Stored(1), (sim::Correction{0, 0}));

    ASSERT_TRUE(rig.driver.Click(service::kIdAdjustOutput2));
    EXPECT_EQ(rig.dialog.Channel(), 1);
    // Back on output 2, the entries and unit are those of output 2 again.
    EXPECT_EQ(rig.driver.Text(service::kIdSpanEntry), "16.500");
    EXPECT_EQ(rig.driver.Text(service::kIdZeroUnit), "mA");
}

TEST(SpanZeroDialog, Output1IsOnlyOfferedOnAKvt)
{
    DialogRig rig;
    // Asks for output 1 before opening on a Q318; on opening, output 2 is checked, output 1 is
    // disabled, and only output 2 is read back.
    rig.dialog.AdjustOutput2 = 0;
    rig.dialog.AdjustOutput1 = 1;
    ASSERT_TRUE(rig.driver.Open());
    EXPECT_FALSE(rig.driver.GetControls().Enabled(service::kIdAdjustOutput1));
    EXPECT_TRUE(rig.driver.Checked(service::kIdAdjustOutput2));
    EXPECT_EQ(rig.wire.RequestsOf('G'), std::vector<Bytes>{kReadBackOut2});
}

TEST(SpanZeroDialog, ExitClosesAtOnceAndTheEndOfTheAdjustmentFollows)
{
    DialogRig rig;
    ASSERT_TRUE(rig.driver.Open());
    EXPECT_TRUE(rig.dialog.HasTimer(service::kAdjustTimer));
    const std::size_t frames = rig.wire.Requests().size();
    // Escape ends the dialog as Exit does: the window closes, the timer stops and AdjustActive
    // drops to 0.
    ASSERT_TRUE(rig.driver.Escape());
    EXPECT_FALSE(rig.driver.IsOpen());
    EXPECT_FALSE(rig.dialog.HasTimer(service::kAdjustTimer));
    EXPECT_EQ(rig.dialog.AdjustActive.load(), 0);
    EXPECT_EQ(rig.wire.Requests().size(), frames);  // the window never waits for the device
    // The end-simulation frame is written only by Finish, as exactly one more frame.
    rig.dialog.Finish();
    EXPECT_EQ(rig.wire.Requests().back(), kEndSimulation);
    EXPECT_EQ(rig.wire.Requests().size(), frames + 1);
}

// ---------------------------------------------------------------------------------------
// The worker's lifetime.

TEST(SpanZeroWorker, OutOfBandEntriesKeepTheLiveSendsOnTheLastGoodCorrections)
{
    Rig rig;
    rig.Configure(FourToTwentyMilliamps);
    rig.prompter.QueueDialogScript([&](ui::DialogDriver& d) {
        d.Type(service::kIdSpanEntry, "16.500");
        d.Type(service::kIdZeroEntry, "3.800");
        d.Tick(service::kAdjustTimer);
        d.Type(service::kIdSpanEntry, "17.5");
        // The span is now out of band, so this tick keeps the corrections from the previous one.
        d.Tick(service::kAdjustTimer);
        rig.LiveSends(1);
        d.Click(service::kIdExit);
    });
    rig.Run();
    const auto g = rig.wire.RequestsOf('G');
    // The read-back and one live send, which still carries 250 and −100.
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[1], kLive250Minus100);
}

TEST(SpanZeroWorker, ReopeningNeverLeavesTwoWorkersOnTheLink)
{
    Rig rig;
    rig.Configure(FourToTwentyMilliamps);
    // Three sessions on one document. Run resets the send count, so each opening's first LiveSends
    // includes the worker's first pause.
    for (int opening = 0; opening < 3; ++opening) {
        rig.prompter.QueueDialogScript([&](ui::DialogDriver& d) {
            const std::size_t before = rig.wire.RequestsOf('G').size();
            rig.LiveSends(2);
            // The count grows by exactly two, so no other sender is writing 'G' frames during this
            // opening.
            EXPECT_EQ(rig.wire.RequestsOf('G').size(), before + 2);
            d.Click(service::kIdExit);
        });
        EXPECT_EQ(rig.Run(), document::Outcome::Done);
        // Each session ends with its worker stopped and the end-simulation frame written last.
        EXPECT_FALSE(rig.doc.SpanZeroAdjust.WorkerRunning());
        const auto all = rig.wire.Requests();
        EXPECT_EQ(all.back(), kEndSimulation);
        rig.wire.Set([](Wire& w) { w.requests.clear(); });
    }
}

TEST(SpanZeroWorker, ExitDuringTheWorkersPauseEndsItAtOnce)
{
    Rig rig;
    rig.Configure(FourToTwentyMilliamps);
    rig.prompter.QueueDialogScript([&](ui::DialogDriver& d) {
        rig.LiveSends(1);  // the worker now sits in its next 3 s pause, which never ends by itself
        d.Click(service::kIdExit);
    });
    EXPECT_EQ(rig.Run(), document::Outcome::Done);
    EXPECT_FALSE(rig.doc.SpanZeroAdjust.WorkerRunning());
    EXPECT_EQ(rig.wire.Requests().back(), kEndSimulation);
    // The read-back and the one live send; Exit ends the pause without a further send.
    EXPECT_EQ(rig.wire.RequestsOf('G').size(), 2u);
}

TEST(SpanZeroWorker, DialogLeftWithoutExitStillEndsTheSimulation)
{
    Rig rig;
    rig.Configure(FourToTwentyMilliamps);
    // The script returns without Exit. The command reports Cancelled but still writes the
    // end-simulation frame and stops the worker.
    rig.prompter.QueueDialogScript([&](ui::DialogDriver&) {});  // abandoned by the host
    EXPECT_EQ(rig.Run(), document::Outcome::Cancelled);
    EXPECT_EQ(rig.wire.Requests().back(), kEndSimulation);
    EXPECT_FALSE(rig.doc.SpanZeroAdjust.WorkerRunning());
}

namespace {

// The window's arrangement: the command runs on a thread of its own, dialogs and boxes are
// shown on the user-interface thread, and a box asked for from another thread waits until
// that thread shows it (as the Qt host does).
class UiThreadPrompter : public ui::Prompter {
public:
    // The script runs on the user-interface thread each time a dialog opens.
    explicit UiThreadPrompter(std::function<void(ui::DialogDriver&)> script) : script_(std::move(script)) {}

    // Records the box on the user-interface thread and answers Ok every time.
    ui::Answer Show(const ui::MessageBox& box) override
    {
        OnUi([&] { recorded_.Show(box); });
        return ui::Answer::Ok;
    }
    // No path is ever chosen in either file dialog.
    std::optional<std::string> AskOpenPath(const ui::FileDialog&) override { return std::nullopt; }
    std::optional<std::string> AskSavePath(const ui::FileDialog&) override { return std::nullopt; }
    // Both opening the dialog and running the script happen on the user-interface thread; the
    // result is read once the script returns.
    int RunModal(ui::Dialog& dialog) override
    {
        int result = 0;
        OnUi([&] {
            ui::DialogDriver driver(dialog, *this);
            if (driver.Open())
                script_(driver);
            result = driver.Result();
        });
        return result;
    }
    void RefreshViews() override {}
    void Progress(const std::string&) override {}

    // The user-interface thread's loop: runs what other threads ask for until `done`.
    bool Pump(const std::function<bool()>& done)
    {
        // One deadline for the whole loop; on reaching it the loop returns false, even if tasks
        // remain.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::unique_lock lock(mutex_);
        while (!done()) {
            if (!tasks_.empty()) {
                auto task = std::move(tasks_.front());
                tasks_.pop_front();
                // Each task runs with the lock released, so other threads can queue more tasks
                // while it runs.
                lock.unlock();
                task();
                lock.lock();
                continue;
            }
            // A spurious or early wake just loops back to check `done` and the queue again.
            if (changed_.wait_until(lock, limit) == std::cv_status::timeout)
                return false;
        }
        return true;
    }
    // Waits (on the user-interface thread, without showing anything) until a box is asked for.
    bool AwaitPendingBox()
    {
        std::unique_lock lock(mutex_);
        // Only waits for a queued task and never runs it, so the thread that asked for the box
        // stays blocked in Show meanwhile.
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return !tasks_.empty(); });
    }
    // Notifying under the mutex means a Pump that is about to wait cannot miss the change made
    // before the call.
    void Wake()
    {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    std::vector<std::string> Texts() const { return recorded_.Texts(); }

private:
    void OnUi(const std::function<void()>& f)
    {
        // On the user-interface thread the function runs directly; queueing it there would leave
        // the thread waiting on itself.
        if (std::this_thread::get_id() == ui_) {
            f();
            return;
        }
        std::promise<void> done;
        {
            std::lock_guard lock(mutex_);
            // Captures `f` and `done` by reference, which holds because the caller blocks on the
            // future until the task has run.
            tasks_.push_back([&] {
                f();
                done.set_value();
            });
            changed_.notify_all();
        }
        done.get_future().wait();
    }

    std::function<void(ui::DialogDriver&)> script_;
    // Fixed at construction, so the prompter must be built on the thread that will call Pump.
    std::thread::id ui_ = std::this_thread::get_id();
    // Keeps the texts of the boxes shown, for the checks at the end.
    ui::ScriptedPrompter recorded_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace

TEST(SpanZeroWorker, FailingLiveSendDuringExitNeitherDeadlocksNorSendsAfterTheEnd)
{
    Wire wire;
    ui::FakeClock clock;
    // Set after construction, because the script needs the prompter that holds it.
    UiThreadPrompter* ui = nullptr;
    UiThreadPrompter prompter([&](ui::DialogDriver& d) {
        wire.Set([](Wire& w) { w.muteAdjust = true; });
        // With adjustments muted, letting two waits pass brings the worker to a send that gets no
        // reply; its box is then asked for from the worker thread.
        clock.Pass(2);
        // The worker's send failed and its box waits for this thread; Exit comes first.
        ASSERT_TRUE(ui->AwaitPendingBox());
        // Exit is clicked while the worker is still blocked waiting for its box to be shown.
        EXPECT_TRUE(d.Click(service::kIdExit));
    });
    ui = &prompter;
    document::CQ318conDoc doc(prompter, clock, [&] { return std::make_unique<WirePort>(wire); });

    std::atomic<bool> finished{false};
    std::thread command([&] {
        doc.OnAdjustmentZeroSpan();
        finished = true;
        // Wakes Pump after `finished` is set, so it sees that the command has ended.
        prompter.Wake();
    });
    const bool ended = prompter.Pump([&] { return finished.load(); });
    if (!ended) {
        ADD_FAILURE() << "the command never ended";
        // Joining would block for good, so the process is stopped instead.
        std::abort();  // the threads are stuck for good
    }
    command.join();

    EXPECT_FALSE(doc.SpanZeroAdjust.WorkerRunning());
    // Exactly one box, the no-reply text of the failed send.
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{link::msg::kTransducerNoReply});
    const auto all = wire.Requests();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), kEndSimulation);
    EXPECT_EQ(wire.RequestsOf('G').size(), 2u);  // the read-back and the one failed send
}

TEST(SpanZeroWorker, RealClockWaitEndsWhenStopped)
{
    std::promise<bool> result;
    // Whether request_stop lands before or during the 60 s wait, Wait must return false.
    std::jthread waiter([&](std::stop_token stop) { result.set_value(ui::RealClock::Instance().Wait(60000, stop)); });
    waiter.request_stop();
    EXPECT_FALSE(result.get_future().get());
    std::stop_source stopped;
    stopped.request_stop();
    // A token that is already stopped makes Wait return false without waiting.
    EXPECT_FALSE(ui::RealClock::Instance().Wait(60000, stopped.get_token()));
    // A default token has no stop state, so a 1 ms wait runs out and returns true.
    EXPECT_TRUE(ui::RealClock::Instance().Wait(1, std::stop_token{}));
}

TEST(SpanZeroCommand, IsAnEnabledDeviceCommandOnCtrlZ)
{
    Rig rig;
    app::CMainFrame frame(rig.doc);
    // The command is enabled, counts as a device command, and is bound to Ctrl+Z.
    EXPECT_TRUE(frame.IsEnabled(app::ID_ADJUSTMENT_ZERO_SPAN));
    EXPECT_TRUE(frame.IsDeviceCommand(app::ID_ADJUSTMENT_ZERO_SPAN));
    EXPECT_EQ(app::CommandForKey(app::kCtrl, 'Z'), app::ID_ADJUSTMENT_ZERO_SPAN);
}

TEST(SpanZeroWorker, AfterOutput1IsChosenTheLiveSendsGoToChannel2WithItsOwnCorrections)
{
    Rig rig(sim::Model::Kvt);
    rig.Configure(KvtVoltageOutput1);
    // Live corrections on both channels: 250/−100 for output 2 on channel 1, and 300/−150 for
    // output 1 on channel 2.
    rig.Preset(250, -100, 1);
    rig.Preset(300, -150, 2);
    rig.prompter.QueueDialogScript([&](ui::DialogDriver& d) {
        rig.LiveSends(1);
        // Choosing output 1 writes its read-back between the two live sends.
        ASSERT_TRUE(d.Click(service::kIdAdjustOutput1));
        // The entries now show output 1's values, so the tick keeps 300 and −150.
        d.Tick(service::kAdjustTimer);
        // sends_ is already 1, so exactly one more wait passes.
        rig.LiveSends(1);
        d.Click(service::kIdExit);
    });
    EXPECT_EQ(rig.Run(), document::Outcome::Done);
    const auto g = rig.wire.RequestsOf('G');
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0], kReadBackOut2);
    // Live sends carry store byte 0: the first goes to channel 1 with output 2's corrections, and
    // the last goes to channel 2 with output 1's.
    EXPECT_EQ(Decode(g[1]), (Sent{250, -100, 0, 1}));
    EXPECT_EQ(g[2], kReadBackOut1);
    EXPECT_EQ(Decode(g[3]), (Sent{300, -150, 0, 2}));
    EXPECT_TRUE(rig.prompter.Boxes().empty());
}
