// q318cli simulate end to end: the real binary plays Output Simulation against q318sim, whose
// log shows every frame; the session always leaves through Exit, so 's' comes last.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

using Result = testsupport::RunResult;

// Prepends the q318cli path and runs it with default options, returning status, stdout and stderr.
Result RunCli(std::vector<std::string> args)
{
    args.insert(args.begin(), Q318_CLI_PATH);
    return testsupport::Run(args);
}

// The frames as the simulator log spells them after " rx ". Tests compare whole request lists, so
// each expected frame, their count and their order must match exactly.
constexpr const char* kVersionRequest = "52 07 08 10 2D 10 2E 91";
constexpr const char* kRelayOff = "4C 09 01 02 00 00 00 00 00 1F";
constexpr const char* kRelayOn = "4C 09 01 02 01 00 00 00 00 D2";
constexpr const char* kEnd = "73 09 01 02 03 04 05 06 07 9E";
constexpr const char* kOut2At12mA = "53 09 01 02 03 04 70 17 01 DC";
constexpr const char* kOut1AtMinus5V = "53 09 02 02 03 04 FB F2 00 EC";

// A q318sim with a frame log of its own.
class LoggedSimulator {
public:
    // The log name combines the process id with a per-process counter. Several simulators in one
    // test, or test processes running in parallel, therefore write to distinct files.
    explicit LoggedSimulator(std::vector<std::string> args = {})
        : log_(fs::temp_directory_path() / ("q318-simulate-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(counter_++) + ".log"))
    {
        // --log and its path go before the caller's arguments, so extra options such as --fault
        // are appended after them.
        args.insert(args.begin(), {Q318_SIM_PATH, "--log", log_.string()});
        process_ = std::make_unique<testsupport::BackgroundProcess>(args);
        path_ = process_->ReadLine(5000).value_or("");
    }
    // The process is stopped before its log is removed. The error_code overload keeps a missing
    // log from throwing inside the destructor.
    ~LoggedSimulator()
    {
        process_.reset();
        std::error_code ec;
        fs::remove(log_, ec);
    }

    const std::string& Path() const { return path_; }

    // The requests the simulator heard, as "XX XX ..." lines, in order.
    std::vector<std::string> Requests() const
    {
        // Rereads the whole log on each call. Only lines containing " rx " count; the text after
        // that marker is kept, and all other log lines are skipped.
        std::vector<std::string> out;
        std::ifstream in(log_);
        std::string line;
        while (std::getline(in, line)) {
            const auto rx = line.find(" rx ");
            if (rx != std::string::npos)
                out.push_back(line.substr(rx + 4));
        }
        return out;
    }

    // Polls the log every 20 ms until the frame appears anywhere in it, returning true at once.
    // Returns false once the deadline passes.
    bool WaitForRequest(const std::string& frame, int timeoutMs) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            for (const auto& r : Requests())
                if (r == frame)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    // Plain static int, incremented in the constructor. In these tests simulators are only built
    // on the test's own thread.
    static inline int counter_ = 0;
    fs::path log_;
    std::unique_ptr<testsupport::BackgroundProcess> process_;
    std::string path_;
};

TEST(CliSimulate, DrivesBothOutputsSwitchesTheRelayAndEndsTheSimulation)
{
    LoggedSimulator sim;
    ASSERT_FALSE(sim.Path().empty());
    const Result r =
        RunCli({"simulate", "--port", sim.Path(), "out2=12mA", "out1=-5V", "relay=on", "--hold", "0.2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    // The drive follows the order of the arguments: a version query, relay off, out2, out1, relay
    // on, and finally the end frame after the hold.
    EXPECT_EQ(sim.Requests(),
              (std::vector<std::string>{kVersionRequest, kRelayOff, kOut2At12mA, kOut1AtMinus5V, kRelayOn, kEnd}));
}

TEST(CliSimulate, ARefusedValueSendsNothingButStillEndsTheSimulation)
{
    LoggedSimulator sim;
    ASSERT_FALSE(sim.Path().empty());
    // 35.01 mA is just past the 35 mA limit, so the value is refused before anything is driven.
    const Result r = RunCli({"simulate", "--port", sim.Path(), "out2=35.01mA", "relay=on", "--hold", "5"});
    EXPECT_EQ(r.status, 1);
    // A value the dialog refuses is status 1 and a note, not a usage error, because the device was
    // already opened.
    EXPECT_EQ(r.err, "note: Allowed range for current output is -35 to 35 mA\n");
    // Nothing after the refusal: no drive, no relay, no hold; Exit.
    EXPECT_EQ(sim.Requests(), (std::vector<std::string>{kVersionRequest, kRelayOff, kEnd}));
}

TEST(CliSimulate, JsonReportsTheBoxesAndTheScriptsSnapshots)
{
    LoggedSimulator sim;
    ASSERT_FALSE(sim.Path().empty());
    // The script name is unique only per process id. It is removed right after the run, before any
    // assertion can stop the test.
    const std::string script = (fs::temp_directory_path() / ("q318-simulate-" + std::to_string(::getpid()) + ".txt"));
    {
        std::ofstream out(script);
        out << "# drive, then change the mode\ntype 1004 12\nclick 1116\nclick 1121\nshow\nexit\n";
    }
    const Result r = RunCli({"simulate", "--port", sim.Path(), "--script", script, "--json"});
    fs::remove(script);
    EXPECT_EQ(r.status, 0) << r.err;
    // rfind with position 0 is a starts-with check: the report must open with the command, the
    // result and exactly this one box.
    EXPECT_EQ(r.out.rfind(R"({"command":"simulate","result":"ok","boxes":[{"icon":"none","caption":" Transducer",)"
                          R"("text":"Make sure, DIP switch settings are changed","detail":""}],"snapshots":[{"controls":)",
                          0),
              0u)
        << r.out;
    // Control 1005 must appear with this exact text and state, including readOnly true and an
    // empty item list.
    EXPECT_NE(r.out.find(R"("1005":{"kind":"edit","text":"V","checked":false,"enabled":true,"visible":true,)"
                         R"("readOnly":true,"inert":false,"items":[],"selection":-1})"),
              std::string::npos)
        << r.out;
    // Only the out2 drive from "type 1004 12" reaches the device. The clicks and the show add no
    // frames before the end frame.
    EXPECT_EQ(sim.Requests(), (std::vector<std::string>{kVersionRequest, kRelayOff, kOut2At12mA, kEnd}));
}

TEST(CliSimulate, AnImpossibleScriptLineEndsTheSessionThroughExit)
{
    LoggedSimulator sim;
    ASSERT_FALSE(sim.Path().empty());
    const std::string script = (fs::temp_directory_path() / ("q318-impossible-" + std::to_string(::getpid()) + ".txt"));
    {
        std::ofstream out(script);
        out << "click 1\n";  // OK is hidden
    }
    // The --hold of 30 s never starts, because the failing script line ends the session first.
    const Result bad = RunCli({"simulate", "--port", sim.Path(), "--script", script, "--hold", "30"});
    fs::remove(script);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "error: script line 1: click 1: not possible\n");
    // Even after a script error, the last frame the device sees is the end frame.
    EXPECT_EQ(sim.Requests().back(), kEnd);
}

// A production line stops a hold with a signal: the outputs are released all the same.
TEST(CliSimulate, ASignalDuringTheHoldStillEndsTheSimulation)
{
    LoggedSimulator sim;
    ASSERT_FALSE(sim.Path().empty());
    // Runs in the background so the test can signal the CLI while it is still working.
    testsupport::BackgroundProcess cli({Q318_CLI_PATH, "simulate", "--port", sim.Path(), "out2=12mA", "--hold", "60"});
    // The signal may come while the drive is still under way or during the hold: either way
    // the drive finishes and the session leaves through Exit.
    ASSERT_TRUE(sim.WaitForRequest(kOut2At12mA, 10000));
    const auto started = std::chrono::steady_clock::now();
    // Stop's result of 0 means the CLI treats the termination as a normal end, not a failure.
    EXPECT_EQ(cli.Stop(10000), 0);  // SIGTERM; Exit takes about a second
    // 8 s is far below the 60 s hold, which shows the signal cut the hold short.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
    EXPECT_EQ(sim.Requests().back(), kEnd);
}

TEST(CliSimulate, WithoutADeviceNoDialogOpens)
{
    // With the silent fault the simulator does not answer, so the version query is the only frame
    // that gets sent.
    LoggedSimulator sim({"--fault", "silent"});
    ASSERT_FALSE(sim.Path().empty());
    const Result r = RunCli({"simulate", "--port", sim.Path(), "out2=12mA"});
    EXPECT_EQ(r.status, 1);
    const std::string connection = "error: Connection between Vantor Transducer and PC is open";
    const auto first = r.err.find(connection);
    ASSERT_NE(first, std::string::npos) << r.err;
    // The connection error has to appear at least twice: the second search starts just past the
    // first match.
    EXPECT_NE(r.err.find(connection, first + 1), std::string::npos) << r.err;
    EXPECT_EQ(sim.Requests(), (std::vector<std::string>{kVersionRequest}));
}

TEST(CliSimulate, UsageErrorsOpenNothing)
{
    const std::string script = (fs::temp_directory_path() / ("q318-bad-script-" + std::to_string(::getpid()) + ".txt"));
    {
        std::ofstream out(script);
        out << "click 1116\nfrobnicate 3\n";
    }
    // Each case must fail with status 2, empty stdout and a "q318cli: " prefix. None of them gets
    // as far as using the COM1 port name.
    const std::vector<std::vector<std::string>> cases = {
        {"simulate"},
        {"simulate", "--port", "COM1", "out3=1mA"},
        {"simulate", "--port", "COM1", "out2=12"},
        {"simulate", "--port", "COM1", "out2=mA"},
        {"simulate", "--port", "COM1", "out2=1mA", "out2=2mA"},
        {"simulate", "--port", "COM1", "relay=maybe"},
        {"simulate", "--port", "COM1", "--hold", "-1"},
        {"simulate", "--port", "COM1", "--hold", "soon"},
        {"simulate", "--port", "COM1", "--script", "/nonexistent/script"},
        {"simulate", "--port", "COM1", "--script", script},
    };
    for (const auto& args : cases) {
        const Result r = RunCli(args);
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown << "\n" << r.err;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(r.err.rfind("q318cli: ", 0), 0u) << shown << "\n" << r.err;
    }
    EXPECT_EQ(RunCli({"simulate", "--port", "COM1", "--script", script}).err,
              "q318cli: script line 2: frobnicate 3: unknown action 'frobnicate'\n");
    fs::remove(script);
}

TEST(CliOutput, RefusesAValueWithTheDialogsText)
{
    const Result current = RunCli({"output", "2", "35.5", "mA", "--port", "COM1"});
    EXPECT_EQ(current.status, 2);
    // Unlike simulate, output rejects the value as a usage error with status 2. The dialog's text
    // is matched as the start of stderr.
    EXPECT_EQ(current.err.rfind("q318cli: Allowed range for current output is -35 to 35 mA\n", 0), 0u) << current.err;
    const Result voltage = RunCli({"output", "1", "-30.01", "V", "--port", "COM1"});
    EXPECT_EQ(voltage.status, 2);
    // The voltage text keeps a space before its newline, and the match is exact, so that space is
    // required.
    EXPECT_EQ(voltage.err.rfind("q318cli: Allowed range for voltage output is -30 to 30 V \n", 0), 0u) << voltage.err;
}

}  // namespace
