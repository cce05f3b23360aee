// The real programs under the conditions of a hostile user and a busy production line: inputs
// that are not files, full disks, concurrent saves, links, names that are not UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/ConfigFile.h"
#include "io/SafeFile.h"
#include "link/ConfigRecord.h"
#include "support/Process.h"
#include "support/TempDir.h"

using namespace q318;

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::TempDir;

// Every run gets a private home, so that no profile of the machine's user is touched.
RunResult RunProgram(std::vector<std::string> argv, int timeoutMs = 20000)
{
    static const TempDir home;
    const std::string runtime = home.File("run");
    ::mkdir(runtime.c_str(), 0700);
    testsupport::RunOptions o;
    o.home = home.Path().string();
    o.setEnv = {{"QT_QPA_PLATFORM", "offscreen"},
                {"Q318_AUTO_ANSWER", "1"},
                {"XDG_CONFIG_HOME", home.File("config")},
                {"XDG_RUNTIME_DIR", runtime}};
    o.timeoutMs = timeoutMs;
    return testsupport::Run(argv, o);
}

// A command line run by /bin/sh, for limits and redirections the test cannot set otherwise.
RunResult Shell(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"/bin/sh", "-c", script, "sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

std::string StoreFresh(const std::string& path, int deviceType = link::kQ318)
{
    link::ConfigRecord r;
    link::ApplyDocumentDefaults(r);
    r.Out2Flags = link::WithDeviceBits(r.Out2Flags, deviceType);
    TempDir::Write(path, document::StoreConfiguration(r));
    return path;
}

std::vector<std::string> Names(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A tiny file system of its own, filled up to `freeBytes`: a real full disk. Needs root and a
// system that lets it mount; Mounted() says whether it could.
class FullDisk {
public:
    explicit FullDisk(const TempDir& dir, std::size_t freeBytes) : path_(dir.File("disk"))
    {
        fs::create_directory(path_);
        if (::geteuid() != 0 || ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") != 0)
            return;
        mounted_ = true;
        // Fill it, then give back what should stay free.
        TempDir::Write(path_ + "/filler", std::vector<unsigned char>(64 * 1024, 0));
        ::truncate((path_ + "/filler").c_str(), static_cast<off_t>(fs::file_size(path_ + "/filler") - freeBytes));
    }
    ~FullDisk()
    {
        if (mounted_)
            ::umount(path_.c_str());
    }
    bool Mounted() const { return mounted_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    bool mounted_ = false;
};

class Reliability : public ::testing::Test {
protected:
    TempDir dir;
};

// A FIFO with nobody writing to it used to hang every command that reads a file.
TEST_F(Reliability, AFifoAsInputIsRefusedAtOnce)
{
    const std::string fifo = dir.File("fifo.velt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string says = fifo + " is a pipe (FIFO), not a file.";
    std::vector<std::vector<std::string>> runs = {
        {Q318_CLI_PATH, "dump", fifo},
        {Q318_CLI_PATH, "frame", fifo},
        {Q318_CLI_PATH, "show", fifo},
        {Q318_CLI_PATH, "write", fifo, "--port", "/dev/q318-no-such-port"},
    };
#ifdef Q318_CON_PATH
    runs.push_back({Q318_CON_PATH, "--export-pdf", dir.File("x.pdf"), fifo});
    runs.push_back({Q318_CON_PATH, fifo, "--quit-after-start"});
#endif
    for (const auto& argv : runs) {
        SCOPED_TRACE(argv[1]);
        const RunResult r = RunProgram(argv, 10000);
        EXPECT_FALSE(r.timedOut);
        EXPECT_GE(r.status, 1);
        EXPECT_LT(r.status, 128);
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    }
    EXPECT_EQ(Names(dir), std::vector<std::string>{"fifo.velt"});
}

// The read-back's target is checked before the port is even opened: the port here does not
// exist, and only the target's failure is reported.
TEST_F(Reliability, ReadIntoAnUnwritablePlaceFailsBeforeTheDevice)
{
    fs::create_directory(dir.File("taken.velt"));
    const struct {
        std::string target, says;
    } cases[] = {
        {dir.File("no/such/x.velt"), "the folder " + dir.File("no/such") + " does not exist"},
        {dir.File("taken.velt"), dir.File("taken.velt") + " is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const RunResult r = RunProgram({Q318_CLI_PATH, "read", c.target, "--port", "/dev/q318-no-such-port"});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("Cannot save the configuration file " + c.target + "."), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("q318-no-such-port"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Names(dir), std::vector<std::string>{"taken.velt"});
}

// Four processes save to one name while the test reads it: every save succeeds and the
// file is always one whole configuration.
TEST_F(Reliability, ConcurrentSavesFromFourProcesses)
{
    const std::string file = StoreFresh(dir.File("shared.velt"));
    std::atomic<bool> done{false};
    int reads = 0;
    int bad = 0;
    std::thread reader([&] {
        while (!done) {
            std::vector<std::uint8_t> bytes;
            ++reads;
            if (!io::ReadRegularFile(file, bytes, 1000).empty() || bytes.size() != document::kFileSize)
                ++bad;
        }
    });
    const char* devices[] = {"q318", "kvt", "hx40b", "q318"};
    std::vector<RunResult> results(4);
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            results[w] = Shell("i=0; while [ $i -lt 15 ]; do \"$1\" new \"$2\" --device \"$3\" || exit 1; i=$((i+1)); done",
                               {Q318_CLI_PATH, file, devices[w]});
        });
    for (auto& t : writers)
        t.join();
    done = true;
    reader.join();
    for (const RunResult& r : results)
        EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    EXPECT_EQ(Names(dir), std::vector<std::string>{"shared.velt"});
}

TEST_F(Reliability, SavingOntoALinkKeepsTheLink)
{
    fs::create_directory(dir.File("store"));
    fs::create_symlink("store/real.velt", dir.File("link.velt"));
    const RunResult r = RunProgram({Q318_CLI_PATH, "new", dir.File("link.velt"), "--device", "kvt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir.File("link.velt")));
    EXPECT_EQ(fs::file_size(dir.File("store/real.velt")), document::kFileSize);
#ifdef Q318_CON_PATH
    fs::create_symlink("store/report.pdf", dir.File("report.pdf"));
    const RunResult pdf = RunProgram({Q318_CON_PATH, "--export-pdf", dir.File("report.pdf"), dir.File("link.velt")});
    EXPECT_EQ(pdf.status, 0) << pdf.err;
    EXPECT_TRUE(fs::is_symlink(dir.File("report.pdf")));
    EXPECT_GT(fs::file_size(dir.File("store/report.pdf")), 1000u);
#endif
}

// A device that answers the version query with something other than the version: the
// command fails and says why, as an error.
TEST_F(Reliability, VersionThatFailsSaysWhy)
{
    const struct {
        const char* fault;
        const char* says;
    } cases[] = {
        {"fail", "error: version failed: the device refused the request\n"},
        {"calibration", "error: version failed: the device is in calibration mode\n"},
        {"garbage", "error: version failed: unexpected reply\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        testsupport::BackgroundProcess sim({Q318_SIM_PATH, "--fault", c.fault});
        const std::string tty = sim.ReadLine(5000).value_or("");
        ASSERT_FALSE(tty.empty());
        const RunResult r = RunProgram({Q318_CLI_PATH, "version", "--port", tty});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.says);
        EXPECT_EQ(r.out, "");
    }
}

// Output that cannot be written is an error, as with the standard tools.
TEST_F(Reliability, StdoutThatCannotBeWrittenIsAnError)
{
    const std::string file = StoreFresh(dir.File("plant.velt"));
    for (const char* command : {"dump", "frame", "show"}) {
        SCOPED_TRACE(command);
        const RunResult r = Shell("\"$1\" \"$2\" \"$3\" > /dev/full", {Q318_CLI_PATH, command, file});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "error: cannot write to standard output: No space left on device\n");
    }
    const RunResult help = Shell("\"$1\" --help > /dev/full", {Q318_CLI_PATH});
    EXPECT_EQ(help.status, 2);
    // Where the output arrives, nothing changes.
    const RunResult fine = RunProgram({Q318_CLI_PATH, "dump", file});
    EXPECT_EQ(fine.status, 0);
    EXPECT_EQ(fine.err, "");
}

#ifdef Q318_CON_PATH

// A write the file system refuses part-way: here the file size limit of the process, which
// any user can set (a full disk follows below where one can be mounted).
TEST_F(Reliability, PdfExportThatCannotBeWrittenSaysSoAndLeavesNoFile)
{
    const std::string file = StoreFresh(dir.File("plant.velt"));
    const std::string limited = "trap '' XFSZ; ulimit -f 4; exec \"$@\"";
    const std::string fresh = dir.File("fresh.pdf");
    RunResult r = Shell(limited, {Q318_CON_PATH, "--export-pdf", fresh, file});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("q318con: cannot write " + fresh + ": writing " + fresh + " failed: File too large"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(fresh));

    const std::string old = dir.File("old.pdf");
    TempDir::Write(old, {'%', 'P', 'D', 'F'});
    r = Shell(limited, {Q318_CON_PATH, "--export-pdf", old, file});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(TempDir::Read(old), (std::vector<unsigned char>{'%', 'P', 'D', 'F'}));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"old.pdf", "plant.velt"}));
}

TEST_F(Reliability, PdfExportOnAFullDisk)
{
    const std::string file = StoreFresh(dir.File("plant.velt"));
    FullDisk disk(dir, 4096);
    if (!disk.Mounted())
        GTEST_SKIP() << "no file system of its own could be mounted here";
    const std::string pdf = disk.File("report.pdf");
    RunResult r = RunProgram({Q318_CON_PATH, "--export-pdf", pdf, file});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(pdf));

    TempDir::Write(pdf, {'o', 'l', 'd'});
    r = RunProgram({Q318_CON_PATH, "--export-pdf", pdf, file});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(TempDir::Read(pdf), (std::vector<unsigned char>{'o', 'l', 'd'}));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(disk.File("")))
        ++entries;
    EXPECT_EQ(entries, 2);  // the filler and the old PDF, no temporary file
}

// File names are bytes: one that is not valid UTF-8 opens and exports like any other.
TEST_F(Reliability, FileNamesThatAreNotUtf8)
{
    const std::string file = StoreFresh(dir.File("caf\xe9-\xff.velt"), link::kKvt);
    const std::string pdf = dir.File("r\xe9port.pdf");
    RunResult r = RunProgram({Q318_CON_PATH, "--export-pdf", pdf, file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(fs::file_size(pdf), 1000u);
    r = RunProgram({Q318_CON_PATH, file, "--quit-after-start"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Cannot open"), std::string::npos) << r.err;
}

#endif  // Q318_CON_PATH

}  // namespace
