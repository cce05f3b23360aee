// q318cli zero-span against q318sim: the whole Adjustment Zero/Span session of the window,
// played on the real dialog, with the frames as the simulator logged them. Each run takes
// the real settle times and at least one 3 s live send, so there are few of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

class Simulator {
public:
    Simulator(const std::string& device, const std::string& log)
        : process_({Q318_SIM_PATH, "--device", device, "--log", log})
    {
        // The first line the simulator prints is taken as the device path; if none arrives within
        // 5000, the path stays empty and each test stops on its ASSERT.
        path_ = process_.ReadLine(5000).value_or("");
    }
    const std::string& Path() const { return path_; }

private:
    testsupport::BackgroundProcess process_;
    std::string path_;
};

struct Scratch {
    Scratch()
    {
        char tmpl[] = "/tmp/q318-zerospan-XXXXXX";
        // mkdtemp fills in the X's of tmpl in place and returns null on failure, leaving dir
        // empty.
        dir = ::mkdtemp(tmpl) ? tmpl : "";
    }
    ~Scratch()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(dir, ec);
    }
    std::string File(const std::string& name, const std::string& text = {}) const
    {
        const std::string path = dir + "/" + name;
        // With empty text no file is created and only the path is returned, so sim.log is created
        // by the simulator itself.
        if (!text.empty())
            std::ofstream(path) << text;
        return path;
    }
    std::string dir;
};

// The requests the simulator received, as uppercase hex, in order.
std::vector<std::string> Requests(const std::string& log)
{
    std::ifstream in(log);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (const auto at = line.find(" rx "); at != std::string::npos)
            out.push_back(line.substr(at + 4));
    return out;
}

testsupport::RunResult Cli(std::vector<std::string> args)
{
    // The CLI path goes in front so that args reads as a full command line.
    args.insert(args.begin(), Q318_CLI_PATH);
    return testsupport::Run(args);
}

}  // namespace

TEST(ZeroSpanCli, TrimsLiveStoresAndEndsOnAKvt)
{
    Scratch scratch;
    const std::string log = scratch.File("sim.log");
    Simulator sim("kvt", log);
    ASSERT_FALSE(sim.Path().empty());
    // The script steps control 1222 twice and then asks for one snapshot, which is why exactly one
    // snapshot is expected below.
    const std::string script = scratch.File("s.txt", "step 1222 +1\nstep 1222 +1\n# after two steps\nshow\n");

    const auto r = Cli({"zero-span", "1", "--port", sim.Path(), "span=16.5", "zero=3.8", "--store", "--script",
                        script, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["command"], "zero-span");
    EXPECT_EQ(json["result"], "ok");
    EXPECT_TRUE(json["boxes"].empty());
    EXPECT_EQ(json["entries"]["zero"], "4.000");
    EXPECT_EQ(json["entries"]["span"], "16.000");
    EXPECT_EQ(json["entries"]["modified"], "4.000    ........    16.000");
    ASSERT_EQ(json["snapshots"].size(), 1u);
    EXPECT_EQ(json["snapshots"][0]["controls"]["1224"]["text"], "4.008");
    EXPECT_EQ(json["snapshots"][0]["controls"]["1226"]["text"], "3.800    ........  16.500");

    const auto q = Requests(log);
    ASSERT_GE(q.size(), 6u);
    EXPECT_EQ(q[0], "52 07 08 10 2D 10 2E 91");  // the connection check
    EXPECT_EQ(q[1], "52 04 43 00 00");           // the configuration read-back
    EXPECT_EQ(q[2], "47 09 01 01 00 00 00 00 00 EE");
    // The live frame has to appear somewhere, and the stored frame is searched for only from that
    // point on, so storing must come after the live send.
    const auto live = std::find(q.begin(), q.end(), "47 09 01 01 FA 00 9C FF 00 E7");
    ASSERT_NE(live, q.end());
    const auto stored = std::find_if(live, q.end(), [](const std::string& s) {
        return s.rfind("47 09 01 01 FA 00 9C FF 01", 0) == 0;
    });
    EXPECT_NE(stored, q.end());
    // The run must end on this frame; the two later tests expect the same last frame, including
    // after a refused store and after SIGTERM.
    EXPECT_EQ(q.back(), "73 09 01 02 03 04 05 06 07 9E");
}

TEST(ZeroSpanCli, RefusedValuesAreNotStoredAndOutput1ReadsItsOwnChannel)
{
    Scratch scratch;
    const std::string log = scratch.File("sim.log");
    Simulator sim("kvt", log);
    ASSERT_FALSE(sim.Path().empty());

    // Only the span is given, and its value lies outside the range the note reports, so the run
    // exits with 1 but still prints the entries it read.
    const auto r = Cli({"zero-span", "2", "--port", sim.Path(), "span=17", "--store"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ZeroEntry = 4.000\nSpanEntry = 16.000\nModified = 4.000    ........    16.000\n");
    EXPECT_EQ(r.err, "note: Span should be between15.20 and 16.80\n");
    const auto q = Requests(log);
    EXPECT_NE(std::find(q.begin(), q.end(), "47 09 01 02 00 00 00 00 00 B7"), q.end());
    for (const std::string& s : q)
        EXPECT_FALSE(s.rfind("47", 0) == 0 && s.size() >= 26 && s.substr(24, 2) == "01") << "stored: " << s;
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q.back(), "73 09 01 02 03 04 05 06 07 9E");
}

TEST(ZeroSpanCli, UsageErrorsTouchNoDevice)
{
    Scratch scratch;
    const std::string bad = scratch.File("bad.txt", "tick\nstep 1222 +2\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"zero-span", "3", "--port", "/nonexistent"},
          std::vector<std::string>{"zero-span", "1"},
          std::vector<std::string>{"zero-span", "1", "--port", "/nonexistent", "--store"},
          std::vector<std::string>{"zero-span", "1", "--port", "/nonexistent", "--script", bad}}) {
        const auto r = Cli(args);
        // Exit status 2 marks a usage error, as against 1 for a device failure, and each case must
        // print nothing to stdout.
        EXPECT_EQ(r.status, 2) << args[1] << " " << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(ZeroSpanCli, MissingPortIsADeviceFailure)
{
    // The port cannot exist, so the failure is a device one: status 1, with the JSON still on
    // stdout carrying an "Error" box.
    const auto r = Cli({"zero-span", "1", "--port", "/nonexistent/q318", "--json"});
    EXPECT_EQ(r.status, 1);
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["result"], "error");
    ASSERT_EQ(json["boxes"].size(), 1u);
    EXPECT_EQ(json["boxes"][0]["text"], "Error");
}

TEST(ZeroSpanCli, InterruptedSessionStillEndsTheAdjustment)
{
    Scratch scratch;
    const std::string log = scratch.File("sim.log");
    Simulator sim("q318", log);
    ASSERT_FALSE(sim.Path().empty());
    // The 60000 wait keeps the session open, so the process is still running when it is stopped.
    const std::string script = scratch.File("s.txt", "wait 60000\n");
    testsupport::BackgroundProcess cli({Q318_CLI_PATH, "zero-span", "1", "--port", sim.Path(), "--script", script});
    // Up to 15000 is allowed for the first line, which covers connecting and reading the entries.
    const auto first = cli.ReadLine(15000);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, "ZeroEntry = 0.000");
    EXPECT_EQ(cli.Stop(10000), 0);  // SIGTERM, as Ctrl+C: Exit, then a clean end
    const auto q = Requests(log);
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q.back(), "73 09 01 02 03 04 05 06 07 9E");
}
