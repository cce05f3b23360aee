// q318cli diff, write --verify, log and the device commands on several ports at once, run as
// real programs against q318sim on pseudo-terminals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace {

using testsupport::RunResult;

class Simulator {
public:
    // WithPath is static because it has to run inside the member-initializer list, before process_
    // exists. It prepends the q318sim path to the caller's arguments.
    explicit Simulator(std::vector<std::string> args) : process_(WithPath(std::move(args)))
    {
        // The first line the simulator prints within 5 s is its port path; the path is empty if
        // nothing arrives.
        path_ = process_.ReadLine(5000).value_or("");
    }
    const std::string& Path() const { return path_; }

private:
    static std::vector<std::string> WithPath(std::vector<std::string> args)
    {
        args.insert(args.begin(), Q318_SIM_PATH);
        return args;
    }
    testsupport::BackgroundProcess process_;
    std::string path_;
};

// Each test gets a fresh mkdtemp directory holding its files and the device log. The directory and
// everything in it are removed in TearDown.
class TrustCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/q318trust-XXXXXX";
        // ASSERT inside SetUp aborts the test, so no test body runs without a directory.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        log_ = dir_ + "/device-log.jsonl";
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload keeps TearDown from throwing when removal fails.
        std::filesystem::remove_all(dir_, ec);
    }

    RunResult Cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), Q318_CLI_PATH);
        testsupport::RunOptions o;
        // Every CLI run points Q318_DEVICE_LOG at the same path, so later log commands see entries
        // left by earlier commands in the same test.
        o.setEnv["Q318_DEVICE_LOG"] = log_;
        return testsupport::Run(args, o);
    }
    std::string File(const std::string& name) const { return dir_ + "/" + name; }

    // A Q318 file whose upper limit is `high` volts.
    std::string FileWithHigh(const std::string& name, const std::string& high)
    {
        const std::string path = File(name);
        // The file is created through the CLI itself. Only the single InputHigh float is then
        // patched, so every other byte stays as the CLI wrote it.
        EXPECT_EQ(Cli({"new", path}).status, 0);
        const RunResult dump = Cli({"dump", path});
        EXPECT_EQ(dump.status, 0);
        // Edit the one value through the file format: InputHigh is the float at bytes 25-28.
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        EXPECT_NE(f, nullptr);
        if (f) {
            // The text is parsed to a float and written in host byte order at the probed offset.
            // For example, "10.00004" becomes a float slightly different from the one for "10.0".
            const float v = std::strtof(high.c_str(), nullptr);
            std::fseek(f, InputHighOffset(), SEEK_SET);
            std::fwrite(&v, sizeof v, 1, f);
            std::fclose(f);
        }
        return path;
    }

    // Where InputHigh sits in a file: found by writing 5.0 and looking for it.
    long InputHighOffset()
    {
        // A function-local static in a member function is shared by every fixture instance. After
        // the first successful probe, later tests in the same process reuse the offset without
        // creating probe.velt.
        static long offset = -1;
        if (offset >= 0)
            return offset;
        const std::string probe = File("probe.velt");
        Cli({"new", probe});
        std::FILE* f = std::fopen(probe.c_str(), "rb");
        // Reads at most 199 bytes. A shorter or unreadable probe leaves the rest zeroed.
        unsigned char bytes[199] = {};
        if (f) {
            std::fread(bytes, 1, sizeof bytes, f);
            std::fclose(f);
        }
        const float five = 5.0f;
        // Scans every 4-byte window for the host representation of 5.0f, and the first match wins.
        for (long i = 0; i + 4 <= 199; ++i)
            if (std::memcmp(bytes + i, &five, 4) == 0)
                return offset = i;
        // A failed search returns 0 without caching, so the next call probes again.
        return 0;
    }

    std::string dir_;
    std::string log_;
};

TEST_F(TrustCli, DiffOfTwoFilesIsQuietWhenTheDeviceWouldHoldTheSame)
{
    const std::string a = FileWithHigh("a.velt", "10.0");
    // The float read from "10.00004" is not bit-equal to the one from "10.0", yet diff treats the
    // two files as the same.
    const std::string same = FileWithHigh("same.velt", "10.00004");  // the same device counts
    const std::string b = FileWithHigh("b.velt", "10.5");

    RunResult r = Cli({"diff", a, same});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");

    r = Cli({"diff", a, b});
    EXPECT_EQ(r.status, 1) << r.err;
    // A difference is one line per member, with both values at two decimals and their unit, and
    // exit status 1.
    EXPECT_EQ(r.out, "InputHigh: 10.00 V -> 10.50 V\n");

    r = Cli({"diff", a, b, "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\"member\": \"InputHigh\""), std::string::npos) << r.out;

    // Given only one file and no port, diff has nothing to compare against, which is a usage error
    // with status 2.
    EXPECT_EQ(Cli({"diff", a}).status, 2);  // neither B nor a port
    EXPECT_EQ(Cli({"diff", a, File("missing.velt")}).status, 2);
}

TEST_F(TrustCli, DiffAgainstTheDeviceAndAVerifiedWriteThatDidNotStick)
{
    // The forgetful fault leaves InputHigh at 5.00 V whatever is written, so both the verify and
    // the later diff show that difference.
    Simulator sim({"--fault", "forgetful"});
    ASSERT_FALSE(sim.Path().empty());
    const std::string a = FileWithHigh("a.velt", "10.0");

    RunResult r = Cli({"write", a, "--port", sim.Path(), "--verify"});
    EXPECT_EQ(r.status, 1) << r.err;
    // A failed verify prints the same difference lines diff would print and exits 1.
    EXPECT_EQ(r.out, "InputHigh: 10.00 V -> 5.00 V\n");
    EXPECT_NE(r.err.find("The device does not hold what was written."), std::string::npos) << r.err;

    r = Cli({"diff", a, "--port", sim.Path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "InputHigh: 10.00 V -> 5.00 V\n");
}

TEST_F(TrustCli, VerifiedWriteToAHealthyDeviceAndTheLogOfIt)
{
    Simulator sim({});
    ASSERT_FALSE(sim.Path().empty());
    const std::string a = FileWithHigh("a.velt", "7.5");
    RunResult r = Cli({"write", a, "--port", sim.Path(), "--verify"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Cli({"diff", a, "--port", sim.Path()}).status, 0);
    EXPECT_EQ(Cli({"relay", "on", "--port", sim.Path()}).status, 0);

    r = Cli({"log", "--port", sim.Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto relay = r.out.find("relay on");
    const auto write = r.out.find("write-configuration");
    ASSERT_NE(relay, std::string::npos) << r.out;
    ASSERT_NE(write, std::string::npos) << r.out;
    // "relay on" comes before "write-configuration" in the output because the relay command ran
    // later.
    EXPECT_LT(relay, write);  // newest first
    EXPECT_NE(r.out.find(a), std::string::npos) << r.out;

    // Without a port filter, every entry after the given day is listed, and the JSON form carries
    // the frame_sha256 field.
    r = Cli({"log", "--json", "--since", "2000-01-01"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"frame_sha256\""), std::string::npos) << r.out;
    // A port filter that matches nothing gives empty output, not an error.
    EXPECT_EQ(Cli({"log", "--port", "COM4"}).out, "");
    // A --since value that is not a date is a usage error with status 2.
    EXPECT_EQ(Cli({"log", "--since", "yesterday"}).status, 2);
}

TEST_F(TrustCli, AStoredTrimIsLoggedAsFoundAndAsLeft)
{
    Simulator sim({});
    ASSERT_FALSE(sim.Path().empty());
    EXPECT_EQ(Cli({"adjust", "2", "--span", "7", "--zero", "-3", "--store", "--port", sim.Path()}).status, 0);
    EXPECT_EQ(Cli({"adjust", "2", "--span", "9", "--zero", "1", "--store", "--port", sim.Path()}).status, 0);
    const RunResult r = Cli({"log", "--json"});
    // Newest first: the second trim found what the first one left.
    const auto second = r.out.find("\"as_found\": {\n      \"span\": 7,\n      \"zero\": -3");
    const auto secondLeft = r.out.find("\"as_left\": {\n      \"span\": 9,\n      \"zero\": 1");
    EXPECT_NE(second, std::string::npos) << r.out;
    EXPECT_NE(secondLeft, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"command\": \"store-zero-span\""), std::string::npos);
    // A live adjustment changes nothing stored and is not logged.
    EXPECT_EQ(Cli({"adjust", "2", "--span", "1", "--zero", "1", "--port", sim.Path()}).status, 0);
    const RunResult again = Cli({"log"});
    std::size_t lines = 0;
    for (char c : again.out)
        lines += c == '\n';
    // Only the two stored trims make lines; the live adjustment adds none.
    EXPECT_EQ(lines, 2u) << again.out;
}

TEST_F(TrustCli, ARefusedServiceCommandIsLoggedWithItsOutcome)
{
    Simulator sim({"--fault", "fail"});
    ASSERT_FALSE(sim.Path().empty());
    // With the fail fault the device refuses the command, which gives status 1, and the refusal is
    // still logged.
    EXPECT_EQ(Cli({"end-simulation", "--port", sim.Path()}).status, 1);
    const RunResult r = Cli({"log", "--json"});
    EXPECT_NE(r.out.find("\"outcome\": \"refused\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"command\": \"end-simulation\""), std::string::npos) << r.out;
}

TEST_F(TrustCli, WritesOnSeveralPortsAtOnceAndASilentOneDoesNotStopTheOthers)
{
    Simulator one({});
    Simulator two({"--device", "q318"});
    Simulator silent({"--fault", "silent"});
    ASSERT_FALSE(one.Path().empty());
    ASSERT_FALSE(two.Path().empty());
    ASSERT_FALSE(silent.Path().empty());
    const std::string a = FileWithHigh("a.velt", "10.0");

    // The silent port sits between two healthy ones. The writes still run for all three, and the
    // overall status is 1 because one port failed.
    RunResult r = Cli({"write", a, "--port", one.Path(), "--port", silent.Path(), "--port", two.Path()});
    EXPECT_EQ(r.status, 1) << r.err;
    // Stdout has one result line per port, in the order the ports were given.
    EXPECT_EQ(r.out, one.Path() + ": ok\n" + silent.Path() +
                         ": error: Connection between Vantor Transducer and PC is open\n" + two.Path() + ": ok\n");
    EXPECT_NE(r.err.find(one.Path() + ": note: Device Configured Successfully"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(silent.Path() + ": error: "), std::string::npos) << r.err;
    // Both healthy devices hold the file now.
    EXPECT_EQ(Cli({"diff", a, "--port", one.Path()}).status, 0);
    EXPECT_EQ(Cli({"diff", a, "--port", two.Path()}).status, 0);

    r = Cli({"version", "--port", one.Path(), "--port", two.Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, one.Path() + ": ok\n" + two.Path() + ": ok\n");

    r = Cli({"read", "--out-dir", dir_, "--port", one.Path(), "--port", two.Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The expected file name is the port path without its leading slash, with the remaining
    // slashes turned into underscores. For example, /dev/pts/5 becomes dev_pts_5.velt.
    std::string name = one.Path().substr(1);
    for (char& c : name)
        if (c == '/')
            c = '_';
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + name + ".velt")) << name;

    // Naming the same port twice is a usage error. So is --verify together with more than one
    // port.
    EXPECT_EQ(Cli({"write", a, "--port", one.Path(), "--port", one.Path()}).status, 2);
    EXPECT_EQ(Cli({"write", a, "--port", one.Path(), "--port", two.Path(), "--verify"}).status, 2);
}

}  // namespace

TEST_F(TrustCli, AStoredZeroSpanSessionIsLoggedAsFoundAndAsLeftWithItsEnd)
{
    Simulator sim({"--device", "kvt"});
    ASSERT_FALSE(sim.Path().empty());
    // zero-span stores span 16.5 and zero 3.8 on output 1. The log records this store and the
    // simulation's end.
    const RunResult run = Cli({"zero-span", "1", "--port", sim.Path(), "span=16.5", "zero=3.8", "--store"});
    ASSERT_EQ(run.status, 0) << run.err;

    const RunResult r = Cli({"log", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto entries = nlohmann::json::parse(r.out);
    // Newest first; the live sends of the session are not logged.
    ASSERT_EQ(entries.size(), 2u) << r.out;
    EXPECT_EQ(entries[0]["command"], "end-simulation");
    EXPECT_EQ(entries[0]["outcome"], "ok");
    const auto& store = entries[1];
    EXPECT_EQ(store["command"], "store-zero-span");
    EXPECT_EQ(store["outcome"], "ok");
    EXPECT_EQ(store["device_type"], "KVT");
    EXPECT_EQ(store["output"], 2);
    // A fresh simulator starts with span and zero at 0. The as_left values are in the units the
    // log records: 250 and -100.
    EXPECT_EQ(store["as_found"], (nlohmann::json{{"span", 0}, {"zero", 0}}));
    EXPECT_EQ(store["as_left"], (nlohmann::json{{"span", 250}, {"zero", -100}}));
}

namespace {

// Four entries as an earlier version wrote them; the first run of the log imports them.
void WriteOldLog(const std::string& path)
{
    // ASSERT_NE in a void helper returns from the helper only. The caller keeps going and then
    // sees no imported entries.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Four JSON lines in the older format. One message holds escaped quotes and a newline, and one
    // file path holds a comma, which the CSV cases below rely on.
    std::fputs(
        R"({"time":"2026-11-30T08:00:00Z","user":"ann","host":"b1","port":"COM1","device":"/dev/ttyS0","command":"write-configuration","device_type":"Q318","file":"/plant/a,b.velt","frame_sha256":"ab","outcome":"ok","message":"Device Configured Successfully"})"
        "\n"
        R"({"time":"2026-12-01T09:00:00Z","user":"ann","host":"b1","port":"COM2","device":"/dev/ttyS1","command":"relay on","device_type":"KVT","file":"","frame_sha256":"cd","outcome":"no-reply","message":"Say \"again\",\nplease"})"
        "\n"
        R"({"time":"2026-12-02T10:00:00Z","user":"bo","host":"b2","port":"COM1","device":"/dev/ttyS0","command":"store-zero-span","device_type":"KVT","file":"","frame_sha256":"ef","outcome":"ok","message":"","output":2,"as_found":{"span":0,"zero":0},"as_left":{"span":250,"zero":-100}})"
        "\n"
        R"({"time":"2026-12-03T11:00:00Z","user":"bo","host":"b2","port":"COM2","device":"/dev/ttyS1","command":"write-configuration","device_type":"Q318","file":"/plant/a,b.velt","frame_sha256":"01","outcome":"refused","message":""})"
        "\n",
        f);
    std::fclose(f);
}

TEST_F(TrustCli, LogFiltersCountsLimitsAndPrintsCsv)
{
    WriteOldLog(log_);
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Text columns are separated by two spaces. An empty file shows as "-", a newline in a message
    // prints as a space, and an empty message adds no column.
    const std::string line4 = "2026-12-03T11:00:00Z  bo@b2  COM2 (/dev/ttyS1)  write-configuration  Q318  refused  "
                              "/plant/a,b.velt\n";
    const std::string line2 = "2026-12-01T09:00:00Z  ann@b1  COM2 (/dev/ttyS1)  relay on  KVT  no-reply  -  "
                              "Say \"again\", please\n";
    // --port matches case-insensitively and also by device path. The outcome "failed" matches both
    // refused and no-reply. A date-only --until still counts an entry at 09:00 that day. Both ends
    // of a --since/--until range are inclusive.
    const std::vector<Case> cases = {
        {{"--count"}, "4\n"},
        {{"--limit", "1"}, line4},
        {{"--port", "com2"}, line4 + line2},
        {{"--outcome", "failed"}, line4 + line2},
        {{"--outcome", "ok", "--count"}, "2\n"},
        {{"--command", "relay on"}, line2},
        {{"--file", "/plant/a,b.velt", "--count"}, "2\n"},
        {{"--until", "2026-12-01", "--count"}, "2\n"},
        {{"--since", "2026-12-01T09:00", "--until", "2026-12-02T10:00", "--count"}, "2\n"},
        {{"--port", "/dev/ttyS0", "--since", "2026-12-01", "--count"}, "1\n"},
        {{"--command", "none", "--json"}, "[]\n"},
        {{"--command", "none"}, ""},
        // RFC 4180: a header, CRLF, fields with a comma, a quote or a line break quoted.
        {{"--csv", "--port", "COM2"},
         "time,user,host,port,device,command,detail,device_type,file,frame_sha256,outcome,message,output,"
         "as_found_span,as_found_zero,as_left_span,as_left_zero\r\n"
         "2026-12-03T11:00:00Z,bo,b2,COM2,/dev/ttyS1,write-configuration,,Q318,\"/plant/a,b.velt\",01,refused,,,,,,\r\n"
         "2026-12-01T09:00:00Z,ann,b1,COM2,/dev/ttyS1,relay on,,KVT,,cd,no-reply,\"Say \"\"again\"\",\nplease\",,,,,\r\n"},
        {{"--csv", "--command", "store-zero-span"},
         "time,user,host,port,device,command,detail,device_type,file,frame_sha256,outcome,message,output,"
         "as_found_span,as_found_zero,as_left_span,as_left_zero\r\n"
         "2026-12-02T10:00:00Z,bo,b2,COM1,/dev/ttyS0,store-zero-span,,KVT,,ef,ok,,2,0,0,250,-100\r\n"},
    };
    // Each run imports nothing new after the first, so every case sees the same four entries.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"log"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.front());
        const RunResult r = Cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // --json keeps its shape: an array, newest first, indented by 2.
    const RunResult json = Cli({"log", "--json", "--limit", "2"});
    const auto entries = nlohmann::json::parse(json.out);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1]["as_left"], (nlohmann::json{{"span", 250}, {"zero", -100}}));
    // The whole output must equal the parsed array dumped at indent 2 plus a newline.
    EXPECT_EQ(json.out, entries.dump(2) + "\n");
    // The old file was imported once and kept under another name.
    EXPECT_FALSE(std::filesystem::exists(log_));
    EXPECT_TRUE(std::filesystem::exists(log_ + ".imported"));
    EXPECT_EQ(Cli({"log", "--count"}).out, "4\n");
}

TEST_F(TrustCli, LogOptionsItCannotTakeAreUsageErrors)
{
    // Each of these option sets must fail with status 2, print nothing on stdout, and point to
    // --help on stderr.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--until", "soon"}, {"--outcome", "maybe"}, {"--limit", "0"}, {"--limit", "ten"},
          {"--json", "--csv"}, {"--count", "--json"}}) {
        std::vector<std::string> all = {"log"};
        all.insert(all.end(), args.begin(), args.end());
        const RunResult r = Cli(all);
        EXPECT_EQ(r.status, 2) << args.front();
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Try 'q318cli --help'."), std::string::npos) << r.err;
    }
}

TEST_F(TrustCli, AnUnusableLogIsReportedWithItsPathAndLeftAsItIs)
{
    const std::string db = File("device-log.sqlite");  // beside log_, the database that log_ stands for
    {
        std::FILE* f = std::fopen(db.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // 5000 bytes of 'j' cannot be a database. The unchanged size afterwards shows the file was
        // neither rewritten nor replaced.
        const std::string junk(5000, 'j');
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    RunResult r = Cli({"log", "--count"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: " + db +
                         ": is not a device log database or is damaged (file is not a database); it is left as it is\n");
    EXPECT_EQ(std::filesystem::file_size(db), 5000u);

    // A device command still does its work, says once that the log was not written, and its
    // entry waits in the JSON-lines file to be imported when the log is usable again.
    Simulator sim({});
    ASSERT_FALSE(sim.Path().empty());
    // The relay command still succeeds while the log database is unusable; it only warns about the
    // log.
    r = Cli({"relay", "on", "--port", sim.Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("The device log cannot be written; device commands go on without it."), std::string::npos)
        << r.err;
    EXPECT_EQ(std::filesystem::file_size(db), 5000u);
    // Removing the damaged database lets the next log run start a fresh one and import the relay
    // entry that was kept in the JSON-lines file.
    std::filesystem::remove(db);
    r = Cli({"log"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("relay on"), std::string::npos) << r.out;
}

}  // namespace
