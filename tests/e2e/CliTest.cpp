// End-to-end runs of the real q318cli against the real q318sim on a pseudo-terminal.
// Every device command waits out its 1200 ms settle time, so these stay few.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "link/ConfigRecord.h"
#include "support/Process.h"
#include "view/ViewTexts.h"

using namespace q318;

namespace {

namespace fs = std::filesystem;

using Result = testsupport::RunResult;

Result RunCli(std::vector<std::string> args)
{
    args.insert(args.begin(), Q318_CLI_PATH);
    return testsupport::Run(args);  // a hung command is killed and fails through its status
}

// A q318sim process; its first stdout line is the terminal to open.
class Simulator {
public:
    // Starts q318sim and waits up to 5000 ms for its first stdout line. If no line arrives, Path
    // stays empty, and tests check for that before using it.
    explicit Simulator(std::vector<std::string> args) : process_(WithPath(std::move(args)))
    {
        path_ = process_.ReadLine(5000).value_or("");
    }

    const std::string& Path() const { return path_; }

private:
    static std::vector<std::string> WithPath(std::vector<std::string> args)
    {
        args.insert(args.begin(), Q318_SIM_PATH);
        return args;
    }

    // process_ is initialised in the constructor's initialiser list, and path_ is then filled from
    // its output in the body.
    testsupport::BackgroundProcess process_;
    std::string path_;
};

class TempDir {
public:
    // mkdtemp fills in the X's of tmpl in place, so tmpl then holds the created directory. On
    // failure dir_ is empty.
    TempDir()
    {
        char tmpl[] = "/tmp/q318cli-e2e-XXXXXX";
        dir_ = ::mkdtemp(tmpl) ? tmpl : "";
    }
    ~TempDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Joins with '/' and returns a plain string, ready to use as a command argument.
    std::string operator/(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The whole file is read as raw bytes. A file that cannot be opened gives an empty vector.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// "Name = value" lines of a dump.
std::map<std::string, std::string> DumpMap(const std::string& text)
{
    // Each line is split at its first " = ". Lines without it are skipped, and a repeated name
    // keeps its last value.
    std::map<std::string, std::string> m;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find(" = ");
        if (eq != std::string::npos)
            m[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return m;
}

std::map<std::string, std::string> Dump(const std::string& file)
{
    // The dump must succeed before its lines are parsed into the map.
    const Result r = RunCli({"dump", file});
    EXPECT_EQ(r.status, 0) << r.err;
    return DumpMap(r.out);
}

// The frame a fresh document writes, CRC 0C at byte 93, then nine zero bytes.
constexpr const char* kFreshFrame =
    "44 5D 08 10 2D 10 2E 00 40 E2 04 00 00 00 00 10 27 00 00 00 00 20 00 00 00 88 13 32 00 0A 00 0A 00 04 00 "
    "00 18 FC 0C FE 30 F8 18 FC 00 00 E8 03 D0 07 B8 0B A0 0F 88 13 70 17 58 1B 40 1F 28 23 10 27 F8 2A E0 2E "
    "C8 32 B0 36 98 3A 80 3E 68 42 10 27 04 29 F8 2A 00 00 00 F4 01 00 00 0C 00 00 00 00 00 00 00 00 00";

}  // namespace

// A device name for --device, with the DeviceType and Out2Flags values its fresh file must dump.
struct NewCase {
    const char* device;
    const char* deviceType;
    const char* out2Flags;
};

void PrintTo(const NewCase& c, std::ostream* os)
{
    *os << c.device;
}

class CliNew : public ::testing::TestWithParam<NewCase> {};

TEST_P(CliNew, NewThenDumpShowsTheFreshRecordWithItsDeviceBits)
{
    const NewCase& c = GetParam();
    TempDir tmp;
    const std::string file = tmp / "fresh.velt";
    const Result made = RunCli({"new", file, "--device", c.device});
    ASSERT_EQ(made.status, 0) << made.err;
    // A fresh file is always 199 bytes, the same count the short-file error message reports below.
    EXPECT_EQ(ReadBytes(file).size(), 199u);

    const Result dump = RunCli({"dump", file});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const auto m = DumpMap(dump.out);
    // A fresh dump has exactly 34 members, and ReadBackVariable comes first.
    EXPECT_EQ(m.size(), 34u);
    EXPECT_EQ(dump.out.substr(0, dump.out.find('\n')), "ReadBackVariable = 0");
    EXPECT_EQ(m.at("DeviceType"), c.deviceType);
    EXPECT_EQ(m.at("Out2Flags"), c.out2Flags);
    EXPECT_EQ(m.at("InputHigh"), "5");
    // The text dump prints floats with nine significant digits, so the float nearest 0.7 shows as
    // 0.699999988.
    EXPECT_EQ(m.at("ResponseTime"), "0.699999988");
    EXPECT_EQ(m.at("TripPoint"), "50");
    EXPECT_EQ(m.at("InputConfig"), "64");
    EXPECT_EQ(m.at("CharacteristicTable"),
              "-1000 -500 0 500 1000 1500 2000 2500 3000 3500 4000 4500 5000 5500 6000 6500 7000 7500 8000 "
              "8500 9000 9500 10000 10500 11000 11500 12000");

    // Unlike the compact JSON of edit commands, dump --json puts a space after each colon.
    const Result json = RunCli({"dump", file, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find(std::string("\"DeviceType\": ") + c.deviceType + ","), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"ResponseTime\": 0.699999988,"), std::string::npos);
    EXPECT_NE(json.out.find("\"CharacteristicTable\": [-1000, -500, 0, 500,"), std::string::npos);
    EXPECT_EQ(json.out.back(), '\n');
}

// The parameter name is the device name itself.
INSTANTIATE_TEST_SUITE_P(Devices, CliNew,
                         ::testing::Values(NewCase{"q318", "1", "32"}, NewCase{"hx40b", "0", "33"},
                                           NewCase{"kvt", "2", "34"}),
                         [](const ::testing::TestParamInfo<NewCase>& info) { return std::string(info.param.device); });

TEST(CliFrame, FreshFileGivesTheGoldenFrame)
{
    TempDir tmp;
    const std::string file = tmp / "fresh.velt";
    ASSERT_EQ(RunCli({"new", file}).status, 0);
    const Result r = RunCli({"frame", file});
    EXPECT_EQ(r.status, 0) << r.err;
    // The frame is printed as space-separated hex bytes on one line, followed by a newline, with
    // nothing on stderr.
    EXPECT_EQ(r.out, std::string(kFreshFrame) + "\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliShow, PrintsTheViewTextsInOrder)
{
    TempDir tmp;
    const std::string file = tmp / "kvt.velt";
    ASSERT_EQ(RunCli({"new", file, "--device", "kvt"}).status, 0);
    const Result r = RunCli({"show", file});
    ASSERT_EQ(r.status, 0) << r.err;

    link::ConfigRecord record;
    link::ApplyDocumentDefaults(record);
    record.DeviceType = link::kKvt;
    record.Out2Flags = link::WithDeviceBits(record.Out2Flags, link::kKvt);
    // The kvt file needs the same record the CLI builds, so the expected texts come from the real
    // TextBuilder.
    record.Out1Type = 15;  // bit 7 of the flags is clear
    view::TextBuilder builder;
    const auto& texts = builder.Rebuild(record);
    ASSERT_EQ(texts.size(), 29u);
    std::string expected;
    for (const auto& t : texts)
        expected += std::to_string(t.id) + "\t" + t.text + "\n";
    EXPECT_EQ(r.out, expected);
    // The first line is text 1198. The second line is found at the first newline, so 1199 follows
    // it directly.
    EXPECT_EQ(r.out.substr(0, 5), "1198\t");
    EXPECT_EQ(r.out.find("\n1199\t"), r.out.find('\n'));
    EXPECT_NE(r.out.find("\n1225\t"), std::string::npos);
}

TEST(CliFiles, DamagedFilesAreRefusedWithExitTwo)
{
    TempDir tmp;
    const std::string fresh = tmp / "fresh.velt";
    ASSERT_EQ(RunCli({"new", fresh}).status, 0);
    std::vector<unsigned char> bytes = ReadBytes(fresh);

    const std::string shortFile = tmp / "short.velt";
    // The first 120 of the 199 bytes make a truncated file.
    WriteBytes(shortFile, std::vector<unsigned char>(bytes.begin(), bytes.begin() + 120));
    const std::string mark54 = tmp / "mark54.velt";
    // Changing only the first byte leaves the length right but makes the file no longer accepted
    // as a valid .velt.
    bytes[0] = 54;
    WriteBytes(mark54, bytes);

    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"dump", shortFile},
         "error: Cannot open the configuration file " + shortFile +
             ".\nerror: The file ends after 120 of its 199 bytes; nothing was loaded.\n"},
        {{"frame", shortFile}, ""},
        {{"dump", mark54}, "error: Not a Valid *.velt format\n"},
        // A bad file stops a write before the port is touched.
        {{"write", mark54, "--port", tmp / "no-such-port"}, "error: Not a Valid *.velt format\n"},
        {{"dump", tmp / "missing.velt"}, ""},
    };
    for (const Case& c : cases) {
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(r.out, "");
        if (!c.err.empty())
            EXPECT_EQ(r.err, c.err);
        else
            EXPECT_EQ(r.err.rfind("error: Cannot open the configuration file ", 0), 0u) << r.err;
    }
}

TEST(CliUsage, BadCommandLinesExitTwoWithUsageOnStderr)
{
    TempDir tmp;
    const std::string file = tmp / "fresh.velt";
    ASSERT_EQ(RunCli({"new", file}).status, 0);
    // Each line must fail with status 2 before any file or port is touched. "version" without
    // --port and a second output number of "1O" are among them.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"dump"},
        {"dump", file, "--bogus"},
        {"dump", file, "extra"},
        {"version"},
        {"new", tmp / "x.velt", "--device", "q319"},
        {"relay", "maybe", "--port", "COM1"},
        {"output", "3", "1", "mA", "--port", "COM1"},
        {"output", "2", "1O", "mA", "--port", "COM1"},
        {"output", "2", "35.5", "mA", "--port", "COM1"},
        {"output", "1", "-30.01", "V", "--port", "COM1"},
        {"output", "2", "5", "A", "--port", "COM1"},
        {"adjust", "2", "--span", "12x", "--zero", "0", "--port", "COM1"},
        {"adjust", "2", "--span", "40000", "--zero", "0", "--port", "COM1"},
        {"adjust", "2", "--zero", "0", "--port", "COM1"},
        {"version", "--port", "COM5"},
    };
    for (const auto& args : cases) {
        const Result r = RunCli(args);
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(r.err.rfind("q318cli: ", 0), 0u) << shown << "\n" << r.err;
    }
    // A refused new must not create its file.
    EXPECT_FALSE(fs::exists(tmp / "x.velt"));

    // --help is not an error: status 0, with the usage text on stdout and nothing on stderr.
    const Result help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: q318cli", 0), 0u);
    EXPECT_EQ(help.err, "");
}

TEST(CliDevice, MissingPortIsALinkFailure)
{
    TempDir tmp;
    // Opening a port that does not exist is a link failure, status 1, not a usage error.
    const Result r = RunCli({"version", "--port", tmp / "ttyNONE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("error: Error\n", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
}

// One Q318 simulator serves the whole suite: version, write, read back, wrong device.
class CliQ318 : public ::testing::Test {
protected:
    // The simulator and log path are heap statics, created once for the suite and freed in
    // TearDownTestSuite. The process id in the log name keeps concurrent runs apart.
    static void SetUpTestSuite()
    {
        log_ = new std::string("/tmp/q318cli-e2e-sim-" + std::to_string(::getpid()) + ".log");
        sim_ = new Simulator({"--device", "q318", "--version", "3.2", "--log", *log_});
    }
    static void TearDownTestSuite()
    {
        // The simulator is deleted before its log is removed.
        delete sim_;
        sim_ = nullptr;
        std::remove(log_->c_str());
        delete log_;
    }
    // Every test first checks that the simulator printed its terminal path.
    void SetUp() override { ASSERT_FALSE(sim_->Path().empty()) << "q318sim printed no terminal path"; }

    // The bytes of the last 'D' frame the simulator received, as the log shows them.
    static std::string LastDownloadLogged()
    {
        std::ifstream in(*log_);
        std::string line, last;
        // The whole log is scanned and only the last matching line kept. at + 4 skips " rx " so
        // the result starts at the "44" byte.
        while (std::getline(in, line))
            if (const auto at = line.find(" rx 44 "); at != std::string::npos)
                last = line.substr(at + 4);
        return last;
    }

    static Simulator* sim_;
    static std::string* log_;
    TempDir tmp_;
};
Simulator* CliQ318::sim_ = nullptr;
std::string* CliQ318::log_ = nullptr;

TEST_F(CliQ318, VersionIsShownAsANote)
{
    const Result r = RunCli({"version", "--port", sim_->Path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "note: EPROM(S/W) Version 3.2\n");
}

TEST_F(CliQ318, WriteThenReadGivesTheSameConfiguration)
{
    const std::string file = tmp_ / "sent.velt";
    const std::string back = tmp_ / "back.velt";
    ASSERT_EQ(RunCli({"new", file}).status, 0);
    // Something that differs from the simulator's factory configuration.
    std::vector<unsigned char> bytes = ReadBytes(file);
    // The offsets used by memcpy are borne out by the dump below, which reads 7.5 back as
    // InputHigh and 62.25 as TripPoint. memcpy stores the floats in host byte order without
    // alignment concerns.
    const float high = 7.5f, trip = 62.25f;
    std::memcpy(&bytes[8], &high, 4);
    std::memcpy(&bytes[58], &trip, 4);
    WriteBytes(file, bytes);

    const Result w = RunCli({"write", file, "--port", sim_->Path()});
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.err, "note: Device Configured Successfully\n");
    // What `frame` prints is what the write put on the line.
    const Result frame = RunCli({"frame", file});
    ASSERT_EQ(frame.status, 0);
    // The frame printed for the file must equal the last download the simulator logged.
    EXPECT_EQ(LastDownloadLogged() + "\n", frame.out);
    const Result r = RunCli({"read", back, "--port", sim_->Path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");

    auto sent = Dump(file);
    auto got = Dump(back);
    // A Q318 image carries no second output: the read-back clears those members.
    for (const char* name : {"Out1Min", "Out1Max", "MaxTap"}) {
        EXPECT_EQ(got.at(name), "0") << name;
        sent.erase(name);
        got.erase(name);
    }
    // Apart from the three cleared members, the read-back must equal what was sent.
    EXPECT_EQ(got, sent);
    EXPECT_EQ(got.at("InputHigh"), "7.5");
    EXPECT_EQ(got.at("TripPoint"), "62.25");
}

TEST_F(CliQ318, WrongDeviceTypeIsRefused)
{
    const std::string file = tmp_ / "hx.velt";
    ASSERT_EQ(RunCli({"new", file, "--device", "hx40b"}).status, 0);
    const Result r = RunCli({"write", file, "--port", sim_->Path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: Selected Device is not correct. Please select proper device and try again\n");
}

TEST(CliKvt, LimitsComeBackUnscaled)
{
    // A separate KVT simulator serves this test only.
    Simulator sim({"--device", "kvt"});
    ASSERT_FALSE(sim.Path().empty());
    TempDir tmp;
    const std::string file = tmp / "kvt.velt";
    const std::string back = tmp / "back.velt";
    ASSERT_EQ(RunCli({"new", file, "--device", "kvt"}).status, 0);
    std::vector<unsigned char> bytes = ReadBytes(file);
    // A resistance transmitter (WF) over 0..25000: the device holds 0..5000 Ohm.
    const float high = 25000.0f;
    std::memcpy(&bytes[8], &high, 4);
    bytes[38] = 0x45;  // resistance, high range
    bytes[39] = 0xA0;  // connection WF
    WriteBytes(file, bytes);

    const Result w = RunCli({"write", file, "--port", sim.Path()});
    EXPECT_EQ(w.status, 0) << w.err;
    const Result r = RunCli({"read", back, "--port", sim.Path()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto got = Dump(back);
    EXPECT_EQ(got.at("DeviceType"), "2");
    EXPECT_EQ(got.at("MeasuredVariable"), "2");
    EXPECT_EQ(got.at("InputLow"), "0");
    // InputHigh comes back as the 25000 that was sent, not as the 5000 Ohm the device holds.
    EXPECT_EQ(got.at("InputHigh"), "25000");
}

TEST(CliFaults, AFailedReadWritesNoFile)
{
    // "--fault fail" makes the simulator fail the exchange. The read must end with status 1 and
    // leave no file behind.
    Simulator sim({"--device", "q318", "--fault", "fail"});
    ASSERT_FALSE(sim.Path().empty());
    TempDir tmp;
    const std::string out = tmp / "never.velt";
    const Result r = RunCli({"read", out, "--port", sim.Path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: Communication Error\nerror: \tPlease Try Again\n");
    EXPECT_FALSE(fs::exists(out));
}

TEST(CliFaults, ServiceCommandsReportTheDevicesRefusal)
{
    // With the calibration fault, the device's refusal is shown as two error lines with status 1.
    Simulator sim({"--device", "q318", "--fault", "calibration"});
    ASSERT_FALSE(sim.Path().empty());
    const Result r = RunCli({"relay", "on", "--port", sim.Path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: Transducer is in Calibration Mode.\nerror: Reset Transducer \n");
}

TEST(CliService, AdjustPrintsTheReadBack)
{
    Simulator sim({"--device", "kvt"});
    ASSERT_FALSE(sim.Path().empty());
    // adjust sends span and zero for output 1 and prints the values the device reads back on
    // stdout.
    const Result r = RunCli({"adjust", "1", "--span", "-500", "--zero", "500", "--port", sim.Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "SpanReadback = -500\nZeroReadback = 500\n");
    EXPECT_EQ(r.err, "");
}
