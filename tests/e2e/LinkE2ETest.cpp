// The link's real POSIX backend against the simulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "link/Messages.h"
#include "support/SimFixture.h"

using namespace q318;

using namespace link;
using sim::Model;

// The test process's environment, handed unchanged to each spawned simulator program.
extern char** environ;

namespace {

// A Q318 record built on the document defaults with non-default input, trip and timing settings,
// so the round trip checks carry real values.
ConfigRecord Q318Record()
{
    ConfigRecord r;
    ApplyDocumentDefaults(r);
    r.MeasuredVariable = r.MeasuredVariableCopy = 1;
    r.InputConfig = 0x40 | 1;
    r.InputLow = 4.0f;
    r.InputHigh = 20.0f;
    r.Out2Min = 4.0f;
    r.TripPointType = 9;
    r.TripPoint = 62.5f;
    r.Hysteresis = 1.5f;
    r.EnergizingDelay = 2.0f;
    r.AlarmConfig = 0x06;
    r.ResponseTime = 0.5f;
    return r;
}

// A KVT record that also sets the output-1 values and MaxTap, which only a KVT image carries back.
ConfigRecord KvtRecord()
{
    ConfigRecord r;
    ApplyDocumentDefaults(r);
    r.DeviceType = kKvt;
    r.MeasuredVariable = r.MeasuredVariableCopy = 2;
    r.InputConfig = 0x40 | 5;
    r.InputLow = 0.0f;
    r.InputHigh = 4000.0f;
    r.Out2Flags = 0xA0;
    r.Out1Min = 4.0f;
    r.Out1Max = 20.0f;
    r.Out1StartupValue = 25.0f;
    r.Out1OpenCircuitValue = 10.0f;
    r.MaxTap = 152;
    r.MinTapIsOne = 1;
    r.ResponseTime = 1.5f;
    return r;
}

// A message box reduced to its text and icon, so expected lists ignore the box's detail text.
struct Box {
    std::string text;
    ui::Icon icon;
    bool operator==(const Box&) const = default;
};

std::vector<Box> Boxes(const ui::ScriptedPrompter& p)
{
    std::vector<Box> out;
    for (const auto& b : p.Boxes())
        out.push_back({b.text, b.icon});
    return out;
}

// Lets gtest print a Box in failure messages.
void PrintTo(const Box& b, std::ostream* os)
{
    *os << "{\"" << b.text << "\", icon " << static_cast<int>(b.icon) << "}";
}

class LinkE2E : public ::testing::Test {
protected:
    // ASSERT_TRUE only leaves StartSim; a test that starts a failed simulator goes on and fails on
    // its first command.
    void StartSim(sim::SimulatorOptions options = {})
    {
        sim_ = std::make_unique<test::ScopedSimulator>(std::move(options));
        ASSERT_TRUE(sim_->Ok()) << sim_->Error();
    }
    // One device command: open, settle, exchange, close; as the document does it.
    template <typename F>
    auto Command(test::Link& host, F&& f)
    {
        // EXPECT rather than ASSERT, so the command still runs and the port is still closed when
        // the open fails.
        EXPECT_EQ(host.Open(sim_->Path()), Result::Ok);
        auto result = f(host.link);
        // The port is closed after each command, as the document does, so the next Command opens
        // it afresh.
        host.link.ClosePort();
        return result;
    }

    std::unique_ptr<test::ScopedSimulator> sim_;
};

}  // namespace

TEST_F(LinkE2E, VersionQueryShowsTheFirmwareVersion)
{
    StartSim();
    test::Link host;
    // The version query reports through a message box with no icon.
    EXPECT_EQ(Command(host, [](CComm& c) { return c.ReadFirmwareVersion(); }), Result::Ok);
    EXPECT_EQ(Boxes(host.prompter), (std::vector<Box>{{"EPROM(S/W) Version 3.2", ui::Icon::None}}));
    // The settle time and the command's delay went through the clock.
    EXPECT_EQ(host.clock.Sleeps(), (std::vector<int>{kSettleMs, kVersionDelayMs}));
}

TEST_F(LinkE2E, LateReplyIsNotTakenForTheNextOne)
{
    // The port stays open across commands, as the service dialogs keep it. A reply that
    // arrives after its read gave up lies in the input when the next request goes out.
    StartSim({.device = {.fault = sim::Fault::Slow, .slowMs = 1100}});
    test::Link host;
    ASSERT_EQ(host.Open(sim_->Path()), Result::Ok);
    EXPECT_EQ(host.link.SetRelay(1), Result::NoReply);  // read time-out of 6 bytes is 700 ms
    // The device answers 1100 ms after the request; the read gave up at 700 ms, so waiting 800 ms
    // more (1500 ms in all) puts the late reply in the input buffer.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    (*sim_)->SetFault(sim::Fault::None);
    EXPECT_EQ(host.link.CheckConnection(), Result::Ok);
    host.link.ClosePort();
}

TEST_F(LinkE2E, ConnectionCheckFindsTheDevice)
{
    // A connection check succeeds for any firmware version and, unlike the version query, shows no
    // message box.
    StartSim({.device = {.versionMajor = 7, .versionMinor = 0}});
    test::Link host;
    EXPECT_EQ(Command(host, [](CComm& c) { return c.CheckConnection(); }), Result::Ok);
    EXPECT_TRUE(host.prompter.Boxes().empty());
}

// One device model for the round trip: the simulator model, the record to write, and the device
// type the probe must report.
struct DeviceCase {
    const char* name;
    Model model;
    ConfigRecord (*record)();
    int probe;
};

void PrintTo(const DeviceCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinkRoundTrip : public LinkE2E, public ::testing::WithParamInterface<DeviceCase> {};

// What the document does around the link (device type, factor 5, output full scales) is not
// the link's job; the record here is compared with what the wire carried.
TEST_P(LinkRoundTrip, DownloadThenUploadGivesTheSameRecord)
{
    const DeviceCase& c = GetParam();
    StartSim({.device = {.model = c.model}});
    const ConfigRecord written = c.record();

    test::Link writer;
    // -1 is never a device type, so a probe that does not set the value fails the next check.
    int probed = -1;
    EXPECT_EQ(Command(writer, [&](CComm& l) { return l.ProbeDeviceType(probed); }), Result::Ok);
    EXPECT_EQ(probed, c.probe);
    // The snapshot holds what the download actually sends, so fields the document adjusts are
    // compared against it, and the rest against the written record.
    const ConfigRecord snapshot = DownloadSnapshot(written);
    const DownloadFrame frame = DownloadFrameFor(written);
    EXPECT_EQ(Command(writer, [&](CComm& l) { return l.DownloadConfiguration(frame); }), Result::Ok);
    EXPECT_EQ(Boxes(writer.prompter), (std::vector<Box>{{msg::kConfigured, ui::Icon::None}}));
    ASSERT_TRUE(sim_->Get().Snapshot().StoredFrame());
    EXPECT_EQ(*sim_->Get().Snapshot().StoredFrame(),
              BuildDownloadFrame(snapshot, written.DeviceType, written.CharacteristicTable));

    test::Link reader;  // a fresh link and record: everything below came over the wire
    std::vector<byte> image;
    EXPECT_EQ(Command(reader, [&](CComm& l) { return l.UploadConfiguration(image); }), Result::Ok);
    EXPECT_TRUE(reader.prompter.Boxes().empty());
    ConfigRecord got;
    DecodeConfiguration(image, got);
    EXPECT_FLOAT_EQ(got.InputLow, snapshot.InputLow);
    EXPECT_FLOAT_EQ(got.InputHigh, snapshot.InputHigh);
    EXPECT_FLOAT_EQ(got.Out2Min, written.Out2Min);
    EXPECT_FLOAT_EQ(got.Out2Max, written.Out2Max);
    EXPECT_FLOAT_EQ(got.TripPoint, written.TripPoint);
    EXPECT_FLOAT_EQ(got.Hysteresis, written.Hysteresis);
    EXPECT_FLOAT_EQ(got.EnergizingDelay, written.EnergizingDelay);
    EXPECT_FLOAT_EQ(got.DeenergizingDelay, written.DeenergizingDelay);
    EXPECT_FLOAT_EQ(got.ResponseTime, written.ResponseTime);
    EXPECT_EQ(got.Out2Flags, snapshot.Out2Flags);
    EXPECT_EQ(got.InputConfig, written.InputConfig);
    EXPECT_EQ(got.SensorConfig, written.SensorConfig);
    EXPECT_EQ(got.AlarmConfig, written.AlarmConfig);
    EXPECT_EQ(got.TripPointType, written.TripPointType);
    EXPECT_EQ(got.MeasuredVariable, written.MeasuredVariable);
    // The uploaded image has no separate device type field compared here; it is recovered from the
    // output flag byte.
    EXPECT_EQ(DeviceTypeFromFlags(got.Out2Flags), written.DeviceType);
    if (c.model == Model::Kvt) {
        EXPECT_FLOAT_EQ(got.Out1Min, written.Out1Min);
        EXPECT_FLOAT_EQ(got.Out1Max, written.Out1Max);
        EXPECT_FLOAT_EQ(got.Out1StartupValue, written.Out1StartupValue);
        EXPECT_FLOAT_EQ(got.Out1OpenCircuitValue, written.Out1OpenCircuitValue);
        EXPECT_EQ(got.MaxTap, written.MaxTap);
    } else {
        // A Q318 image carries no output-1 or tap values, so they decode as zero.
        EXPECT_EQ(got.MaxTap, 0);
        EXPECT_FLOAT_EQ(got.Out1Max, 0.0f);
    }
    // The image handed to the caller is the device's.
    const auto expectedImage = sim_->Get().Snapshot().Image();
    EXPECT_TRUE(std::equal(expectedImage.begin(), expectedImage.end(), image.begin(), image.end()));
}

// The generator names the two instances after the case name, giving test names ending in Q318 and
// KVT.
INSTANTIATE_TEST_SUITE_P(Devices, LinkRoundTrip,
                         ::testing::Values(DeviceCase{"Q318", Model::Q318, Q318Record, kQ318},
                                           DeviceCase{"KVT", Model::Kvt, KvtRecord, kKvt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkE2E, UploadOfAnImageLargerThanTheBufferIsACommunicationError)
{
    // An image of 90 bytes is more than the upload's reply buffer holds.
    StartSim({.device = {.imageSize = 90}});
    test::Link host;
    std::vector<byte> image;
    // The oversized upload ends as CorruptReply with a communication error box and an empty image,
    // not a truncated one.
    EXPECT_EQ(Command(host, [&](CComm& l) { return l.UploadConfiguration(image); }), Result::CorruptReply);
    EXPECT_EQ(Boxes(host.prompter), (std::vector<Box>{{msg::kCommError, ui::Icon::None}}));
    EXPECT_TRUE(image.empty());
    // The probe reads the whole reply buffer, so the same device is still recognised.
    int probed = -1;
    EXPECT_EQ(Command(host, [&](CComm& l) { return l.ProbeDeviceType(probed); }), Result::Ok);
    EXPECT_EQ(probed, kQ318);
}

TEST_F(LinkE2E, ServiceCommandsDriveTheDevice)
{
    StartSim({.device = {.model = Model::Kvt}});
    test::Link host;
    ASSERT_EQ(host.Open(sim_->Path()), Result::Ok);
    CComm& l = host.link;

    EXPECT_EQ(l.SetRelay(1), Result::Ok);
    EXPECT_TRUE(sim_->Get().Snapshot().RelayOn());
    // SimulateOutput's last argument picks the output and the middle one selects current: output 1
    // is driven as current, output 2 as voltage, as the snapshot checks show.
    EXPECT_EQ(l.SimulateOutput(20.0f, 1, 1), Result::Ok);
    EXPECT_EQ(l.SimulateOutput(-5.0f, 0, 2), Result::Ok);
    auto dev = sim_->Get().Snapshot();
    EXPECT_TRUE(dev.Output(1).active);
    EXPECT_EQ(dev.Output(1).counts, 10000);
    EXPECT_TRUE(dev.Output(1).current);
    EXPECT_EQ(dev.Output(2).counts, -3333);
    EXPECT_FALSE(dev.Output(2).current);

    // The read-back fields report the span and zero corrections the device now holds for output 1.
    EXPECT_EQ(l.AdjustSpanZero(-500, 500, 0, 1), Result::Ok);
    EXPECT_EQ(l.SpanReadback, -500);
    EXPECT_EQ(l.ZeroReadback, 500);
    // The read-back request does not wipe the live corrections.
    l.SpanReadback = 1;
    l.ZeroReadback = 1;
    l.AdjustSpanZero(0, 0, 0, 1);
    EXPECT_EQ(l.SpanReadback, -500);
    EXPECT_EQ(l.ZeroReadback, 500);
    // The third argument 1 stores the correction for output 2 in the device, which the Stored
    // check confirms.
    l.AdjustSpanZero(250, -100, 1, 2);
    EXPECT_EQ(sim_->Get().Snapshot().Stored(2), (sim::Correction{250, -100}));

    // Ending simulation releases the relay and the simulated outputs and drops output 1's unstored
    // correction, while output 2 keeps its stored one.
    EXPECT_EQ(l.EndSimulation(), Result::Ok);
    dev = sim_->Get().Snapshot();
    EXPECT_FALSE(dev.RelayForced());
    EXPECT_FALSE(dev.Output(1).active);
    EXPECT_EQ(dev.Live(1), (sim::Correction{0, 0}));
    EXPECT_EQ(dev.Live(2), (sim::Correction{250, -100}));
    l.ClosePort();
    EXPECT_TRUE(host.prompter.Boxes().empty());
}

// The document closes the port after every command; the simulator must keep serving, and a
// host that reopens in the middle of a request must not leave the half request behind.
TEST_F(LinkE2E, PortReopenedBetweenCommands)
{
    StartSim();
    test::Link host;
    // Three open-command-close cycles in a row must each succeed on the same simulator.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Command(host, [](CComm& l) { return l.CheckConnection(); }), Result::Ok) << i;

    // Another program writes half a configuration frame and closes the port.
    const int fd = ::open(sim_->Path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const auto half = BuildDownloadFrame(DownloadSnapshot(Q318Record()), kQ318, Q318Record().CharacteristicTable);
    // The first 50 bytes of a download frame are written, leaving the device with an unfinished
    // request.
    ASSERT_EQ(::write(fd, half.data(), 50), 50);
    ::tcdrain(fd);
    ::close(fd);
    // The device has the half frame before the host reopens (a reopen that overtakes bytes
    // still on their way is left to the pause rule below).
    for (int i = 0; i < 200 && !sim_->Get().Snapshot().HasPartial(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(sim_->Get().Snapshot().HasPartial());

    const int flushesBefore = sim_->Get().FlushesSeen();
    EXPECT_EQ(Command(host, [](CComm& l) { return l.ReadFirmwareVersion(); }), Result::Ok);
    // The host's reopen flushes the line, and the half frame is never completed into a stored one;
    // the version box is the only message shown.
    EXPECT_GT(sim_->Get().FlushesSeen(), flushesBefore);
    EXPECT_FALSE(sim_->Get().Snapshot().StoredFrame());
    EXPECT_EQ(Boxes(host.prompter).size(), 1u);
}

// A host that goes quiet inside a request without reopening: the pause drops the half.
TEST_F(LinkE2E, PauseInsideARequestDropsIt)
{
    StartSim();
    const int fd = ::open(sim_->Path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    // cfmakeraw turns off terminal processing so the request bytes reach the simulator unchanged.
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    const auto req = VersionRequest();
    // Only the first four bytes of the version request go out, then the line stays silent longer
    // than the simulator's inter-byte gap.
    ASSERT_EQ(::write(fd, req.data(), 4), 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(sim::PtySimulator::kInterByteGapMs + 300));
    // The whole request is then sent; the simulator must have discarded the four earlier bytes to
    // recognise it.
    ASSERT_EQ(::write(fd, req.data(), req.size()), static_cast<ssize_t>(req.size()));
    std::vector<byte> reply(kVersionReplySize);
    std::size_t got = 0;
    // Reads until the full version reply arrives, giving up if no byte comes for 2 s or the read
    // fails.
    while (got < reply.size()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            break;
        const ssize_t n = ::read(fd, reply.data() + got, reply.size() - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    ASSERT_EQ(got, reply.size());
    EXPECT_EQ(reply[0], 'R');
    EXPECT_EQ(reply[3], 3);
    // Exactly the four bytes of the abandoned half request were discarded.
    EXPECT_EQ(sim_->Get().Snapshot().BytesDropped(), 4u);
}

TEST_F(LinkE2E, PacedRepliesStillArriveWhole)
{
    // With pacing, the simulator spreads the reply over its wire time instead of writing it at
    // once.
    StartSim({.pace = true});
    test::Link host;
    std::vector<byte> image;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Command(host, [&](CComm& l) { return l.UploadConfiguration(image); }), Result::Ok);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // 103 bytes at 2400 baud take about 430 ms on the wire.
    EXPECT_GE(ms.count(), 400);
    EXPECT_TRUE(host.prompter.Boxes().empty());
}

TEST_F(LinkE2E, MissingDeviceIsAPlainError)
{
    test::Link host;
    // A path that cannot be opened gives CannotOpen, a box with no icon, and no open port.
    EXPECT_EQ(host.link.OpenPortName("/dev/q318-no-such-port"), Result::CannotOpen);
    EXPECT_EQ(Boxes(host.prompter), (std::vector<Box>{{msg::kOpenFailed, ui::Icon::None}}));
    EXPECT_FALSE(host.link.IsOpen());
}

TEST_F(LinkE2E, NonSerialFileCannotBeSetUp)
{
    // The process id keeps the file name unique for concurrent runs.
    const auto file = std::filesystem::temp_directory_path() / ("q318-not-a-port-" + std::to_string(::getpid()));
    { std::FILE* f = std::fopen(file.c_str(), "w"); ASSERT_TRUE(f); std::fclose(f); }
    // Both a regular file and /dev/null open but are not serial lines, so setting the line up
    // fails with a stop-icon box and the port is left closed.
    for (const std::string& path : {file.string(), std::string("/dev/null")}) {
        test::Link host;
        EXPECT_EQ(host.link.OpenPortName(path), Result::CannotSetUp) << path;
        EXPECT_EQ(Boxes(host.prompter), (std::vector<Box>{{msg::kSetupFailed, ui::Icon::Stop}})) << path;
        EXPECT_FALSE(host.link.IsOpen()) << path;
    }
    std::filesystem::remove(file);
}

TEST_F(LinkE2E, BusyPortIsRefused)
{
    StartSim();
    test::Link first, second;
    // While the first link holds the simulator's port, a second open is refused with the
    // open-failed box.
    ASSERT_EQ(first.link.OpenPortName(sim_->Path()), Result::Ok);
    EXPECT_EQ(second.link.OpenPortName(sim_->Path()), Result::CannotOpen);
    EXPECT_EQ(Boxes(second.prompter), (std::vector<Box>{{msg::kOpenFailed, ui::Icon::None}}));
    EXPECT_FALSE(second.link.IsOpen());
    // Free again once the first lets go.
    first.link.ClosePort();
    EXPECT_EQ(second.link.OpenPortName(sim_->Path()), Result::Ok);
    EXPECT_EQ(second.link.CheckConnection(), Result::Ok);
}

TEST_F(LinkE2E, FaultChangedWhileRunning)
{
    StartSim();
    test::Link host;
    EXPECT_EQ(Command(host, [](CComm& l) { return l.CheckConnection(); }), Result::Ok);
    // A fault set on the running simulator applies from the next command; Fail makes the device
    // refuse it.
    sim_->Get().SetFault(sim::Fault::Fail);
    EXPECT_EQ(Command(host, [](CComm& l) { return l.CheckConnection(); }), Result::Refused);
    sim_->Get().SetFault(sim::Fault::None);
    EXPECT_EQ(Command(host, [](CComm& l) { return l.CheckConnection(); }), Result::Ok);
}

// ---- the q318sim program ----

namespace {

// A spawned simulator program with the read ends of its stdout and stderr pipes; pid stays -1 when
// spawning failed.
struct Process {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

// Runs the q318sim program with the given arguments, its stdout and stderr sent to pipes the
// caller reads.
Process Spawn(const std::vector<std::string>& args)
{
    int outPipe[2], errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0)
        return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    // The child closes the read ends, so only the parent holds them.
    posix_spawn_file_actions_addclose(&fa, outPipe[0]);
    posix_spawn_file_actions_addclose(&fa, errPipe[0]);
    std::vector<char*> argv;
    std::string prog = Q318_SIM_PATH;
    argv.push_back(prog.data());
    // posix_spawn needs char pointers, so the arguments are copied into strings that live until
    // the call returns.
    std::vector<std::string> copy = args;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Process p;
    if (posix_spawn(&p.pid, prog.c_str(), &fa, nullptr, argv.data(), environ) != 0)
        p.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    p.out = outPipe[0];
    p.err = errPipe[0];
    return p;
}

// Everything the descriptor gives until a newline (or end), waiting at most timeoutMs.
std::string ReadLine(int fd, int timeoutMs)
{
    std::string line;
    char c;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0 || ::read(fd, &c, 1) != 1 || c == '\n')
            return line;
        line += c;
    }
}

// Blocks until the child closes the pipe, so it returns only after the program has ended or closed
// its output.
std::string ReadAll(int fd)
{
    std::string s;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<std::size_t>(n));
    return s;
}

// Reaps the child, closes both pipe ends, and gives the exit code, or the negated signal number if
// a signal ended it.
int Wait(Process& p)
{
    int status = 0;
    ::waitpid(p.pid, &status, 0);
    ::close(p.out);
    ::close(p.err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace

TEST(Q318Sim, ServesUntilTerminatedAndRemovesItsLink)
{
    const auto link = std::filesystem::temp_directory_path() / ("q318sim-link-" + std::to_string(::getpid()));
    // A stale link from an earlier run is replaced.
    std::filesystem::remove(link);
    std::filesystem::create_symlink("/dev/q318-gone", link);

    Process p = Spawn({"--device", "kvt", "--version", "5.1", "--link", link.string(), "--log", "-"});
    ASSERT_GT(p.pid, 0);
    // The program prints its pseudo-terminal path as the first line of stdout, and the link must
    // point there.
    const std::string path = ReadLine(p.out, 5000);
    ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
    EXPECT_EQ(std::filesystem::read_symlink(link), path);

    test::Link host;
    // The host opens the link rather than the device path, so the link must resolve to the working
    // pseudo-terminal.
    ASSERT_EQ(host.Open(link.string()), Result::Ok);
    EXPECT_EQ(host.link.ReadFirmwareVersion(), Result::Ok);
    int probed = -1;
    EXPECT_EQ(host.link.ProbeDeviceType(probed), Result::Ok);
    EXPECT_EQ(probed, kKvt);
    host.link.ClosePort();
    EXPECT_EQ(host.prompter.Texts(), (std::vector<std::string>{"EPROM(S/W) Version 5.1"}));

    ::kill(p.pid, SIGTERM);
    // With "--log -" the log goes to stderr; it is read to the end before reaping the child.
    const std::string log = ReadAll(p.err);
    EXPECT_EQ(Wait(p), 0);
    // On SIGTERM the program exits with status 0 and removes the link it created.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    // Both requests and both replies are in the log, in hex.
    EXPECT_NE(log.find("rx 52 07 08 10 2D 10 2E 91"), std::string::npos) << log;
    EXPECT_NE(log.find("tx 52 05 00 05 01"), std::string::npos) << log;
    EXPECT_NE(log.find("rx 52 04 43 00 00"), std::string::npos) << log;
}

TEST(Q318Sim, InterruptStopsItCleanly)
{
    // Fault, pacing, delay and image-size options are accepted together, and the program still
    // prints its path and stops.
    Process p = Spawn({"--fault", "silent", "--pace", "--slow-ms", "900", "--image-size", "50"});
    ASSERT_GT(p.pid, 0);
    EXPECT_EQ(ReadLine(p.out, 5000).rfind("/dev/", 0), 0u);
    ::kill(p.pid, SIGINT);
    EXPECT_EQ(Wait(p), 0);
}

TEST(Q318Sim, HelpAndBadOptions)
{
    // --help prints the usage text to stdout and exits 0.
    Process help = Spawn({"--help"});
    const std::string usage = ReadAll(help.out);
    EXPECT_EQ(Wait(help), 0);
    EXPECT_NE(usage.find("usage: q318sim"), std::string::npos);

    // Each of these fails with exit code 2, nothing on stdout and a "q318sim: " message on stderr;
    // image sizes of 30 and 100 are rejected while 50 is accepted above.
    const std::vector<std::vector<std::string>> bad = {
        {"--device", "hx40"}, {"--version", "3"}, {"--version", "3.x"}, {"--fault", "loud"},
        {"--slow-ms", "-5"},  {"--image-size", "30"}, {"--image-size", "100"}, {"--bogus"}, {"--link"},
    };
    for (const auto& args : bad) {
        Process p = Spawn(args);
        const std::string out = ReadAll(p.out);
        const std::string err = ReadAll(p.err);
        EXPECT_EQ(Wait(p), 2) << args[0];
        EXPECT_TRUE(out.empty()) << args[0];
        EXPECT_NE(err.find("q318sim: "), std::string::npos) << args[0];
    }
}
