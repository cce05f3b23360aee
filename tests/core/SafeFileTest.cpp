#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/SafeFile.h"
#include "support/TempDir.h"

using namespace q318;

using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Filled(std::size_t n, std::uint8_t value)
{
    return Bytes(n, value);
}

// Names in the folder other than those given: what a save left behind.
std::vector<std::string> Leftovers(const TempDir& dir, const std::set<std::string>& expected)
{
    std::vector<std::string> extra;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        if (!expected.count(e.path().filename().string()))
            extra.push_back(e.path().filename().string());
    return extra;
}

// Runs `body` in a child process and returns its exit status (128 + signal when killed).
template <typename F>
int InChild(F body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class SafeFile : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(SafeFile, WritesANewFileWithTheUsualPermissions)
{
    const std::string path = dir.File("new.velt");
    const mode_t mask = ::umask(022);
    EXPECT_EQ(io::WriteFileAtomically(path, Filled(199, 7)), "");
    ::umask(mask);
    EXPECT_EQ(TempDir::Read(path), Filled(199, 7));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_TRUE(Leftovers(dir, {"new.velt"}).empty());
}

TEST_F(SafeFile, ReplacingKeepsThePermissionsOfTheOldFile)
{
    const std::string path = dir.File("kept.velt");
    TempDir::Write(path, {1, 2, 3});
    ::chmod(path.c_str(), 0640);
    EXPECT_EQ(io::WriteFileAtomically(path, Filled(10, 9)), "");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(TempDir::Read(path), Filled(10, 9));
}

// The temporary name adds nothing to the target's: a name of the longest legal length saves.
TEST_F(SafeFile, AnyLegalNameCanBeSaved)
{
    for (const std::size_t length : {245u, 255u}) {
        const std::string name = std::string(length - 5, 'n') + ".velt";
        const std::string path = dir.File(name);
        EXPECT_EQ(io::WriteFileAtomically(path, Filled(199, 1)), "") << length;
        EXPECT_EQ(TempDir::Read(path), Filled(199, 1)) << length;
        EXPECT_EQ(io::CheckWritable(path), "") << length;
    }
}

struct LinkCase {
    const char* name;
    std::string linkTarget;  // as stored in the link
    std::string realFile;    // the file that must receive the data, relative to the folder
    bool existedBefore;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class SafeFileLinks : public SafeFile, public ::testing::WithParamInterface<LinkCase> {};

// A save onto a symbolic link writes the file the link points to and keeps the link, as
// editors do.
TEST_P(SafeFileLinks, WriteThroughTheLinkAndKeepIt)
{
    const LinkCase& c = GetParam();
    fs::create_directory(dir.Path() / "sub");
    if (c.existedBefore)
        TempDir::Write(dir.File(c.realFile), {1, 2, 3});
    const std::string link = dir.File("link.velt");
    const std::string stored = c.linkTarget == "ABSOLUTE" ? dir.File(c.realFile) : c.linkTarget;
    ASSERT_EQ(::symlink(stored.c_str(), link.c_str()), 0);

    EXPECT_EQ(io::WriteFileAtomically(link, Filled(199, 5)), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link).string(), stored);
    EXPECT_EQ(TempDir::Read(dir.File(c.realFile)), Filled(199, 5));
    EXPECT_EQ(TempDir::Read(link), Filled(199, 5));
}

INSTANTIATE_TEST_SUITE_P(Links, SafeFileLinks,
                         ::testing::Values(LinkCase{"Relative", "sub/real.velt", "sub/real.velt", true},
                                           LinkCase{"Absolute", "ABSOLUTE", "sub/real.velt", true},
                                           LinkCase{"Dangling", "sub/created.velt", "sub/created.velt", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SafeFile, ALinkChainIsFollowedToItsEndAndALoopIsRefused)
{
    TempDir::Write(dir.File("real.velt"), {1});
    ASSERT_EQ(::symlink("real.velt", dir.File("b").c_str()), 0);
    ASSERT_EQ(::symlink("b", dir.File("a").c_str()), 0);
    EXPECT_EQ(io::WriteFileAtomically(dir.File("a"), Bytes{4, 4}), "");
    EXPECT_EQ(TempDir::Read(dir.File("real.velt")), (Bytes{4, 4}));
    EXPECT_TRUE(fs::is_symlink(dir.File("a")));
    EXPECT_TRUE(fs::is_symlink(dir.File("b")));

    ASSERT_EQ(::symlink("loop2", dir.File("loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", dir.File("loop2").c_str()), 0);
    const std::string error = io::WriteFileAtomically(dir.File("loop1"), Bytes{1});
    EXPECT_NE(error.find("cannot follow the link"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(dir.File("loop1")));
}

// The old scheme named its temporary file after the target and an unseeded rand(): anybody
// could plant a link there. Links planted at every such guess must not receive the data.
TEST_F(SafeFile, LinksPlantedAtGuessedTemporaryNamesRedirectNothing)
{
    const std::string victim = dir.File("victim");
    TempDir::Write(victim, {'v'});
    std::set<std::string> names = {"victim", "save.velt"};
    std::srand(1);
    for (int i = 0; i < 100; ++i) {
        const std::string guess = ".save.velt.tmp" + std::to_string(std::rand() % 1000000);
        if (names.insert(guess).second) {
            ASSERT_EQ(::symlink(victim.c_str(), dir.File(guess).c_str()), 0);
        }
    }
    EXPECT_EQ(io::WriteFileAtomically(dir.File("save.velt"), Filled(199, 2)), "");
    EXPECT_EQ(TempDir::Read(victim), (Bytes{'v'}));
    EXPECT_EQ(TempDir::Read(dir.File("save.velt")), Filled(199, 2));
    EXPECT_TRUE(Leftovers(dir, names).empty());
}

TEST_F(SafeFile, TemporaryFilesAreNewShortAndUnpredictable)
{
    const std::string target = dir.File(std::string(250, 'x'));
    io::AtomicFile a(target);
    io::AtomicFile b(target);
    ASSERT_EQ(a.Open(), "");
    ASSERT_EQ(b.Open(), "");
    EXPECT_NE(a.TemporaryPath(), b.TemporaryPath());
    for (const std::string& temp : {a.TemporaryPath(), b.TemporaryPath()}) {
        EXPECT_EQ(fs::path(temp).parent_path(), dir.Path());
        EXPECT_LE(fs::path(temp).filename().string().size(), 20u);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temp)));
    }
    const std::string aTemp = a.TemporaryPath();
    a.Abandon();
    EXPECT_FALSE(fs::exists(aTemp));
    EXPECT_EQ(b.Write(Bytes{1, 2}), "");
    EXPECT_EQ(b.Commit(), "");
    EXPECT_EQ(TempDir::Read(target), (Bytes{1, 2}));
    EXPECT_EQ(Leftovers(dir, {std::string(250, 'x')}), std::vector<std::string>{});
}

// Four writers save different contents to one name while a reader watches: every save
// succeeds, the reader only ever sees one whole file, and nothing is left behind.
TEST_F(SafeFile, ConcurrentSavesToOneNameNeverShowAnythingButAWholeFile)
{
    const std::string path = dir.File("shared.velt");
    ASSERT_EQ(io::WriteFileAtomically(path, Filled(199, 0)), "");
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::atomic<int> badReads{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done) {
            Bytes seen;
            if (!io::ReadRegularFile(path, seen, 1000).empty() || seen.size() != 199 ||
                seen != Filled(199, seen[0]))
                ++badReads;
            ++reads;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 1; w <= 4; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < 40; ++i)
                if (!io::WriteFileAtomically(path, Filled(199, static_cast<std::uint8_t>(w))).empty())
                    ++failures;
        });
    for (auto& t : writers)
        t.join();
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(badReads, 0) << "of " << reads << " reads";
    EXPECT_TRUE(Leftovers(dir, {"shared.velt"}).empty());
}

struct TargetCase {
    const char* name;
    void (*make)(const std::string& path);
    const char* reason;
};

void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.name;
}

class SafeFileTargets : public SafeFile, public ::testing::WithParamInterface<TargetCase> {};

// What stands at the target but is not a regular file is never replaced.
TEST_P(SafeFileTargets, AreRefusedAndKept)
{
    const TargetCase& c = GetParam();
    const std::string path = dir.File("target");
    c.make(path);
    const auto before = fs::symlink_status(path).type();
    for (const std::string& error : {io::WriteFileAtomically(path, Bytes{1, 2, 3}), io::CheckWritable(path)}) {
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_EQ(fs::symlink_status(path).type(), before);
    EXPECT_TRUE(Leftovers(dir, {"target"}).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SafeFileTargets,
    ::testing::Values(TargetCase{"Folder", [](const std::string& p) { fs::create_directory(p); }, "is a folder"},
                      TargetCase{"Fifo", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, "is a pipe (FIFO)"},
                      TargetCase{"LinkToDevice",
                                 [](const std::string& p) { fs::create_symlink("/dev/null", p); }, "is a device"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SafeFile, AMissingFolderIsNamed)
{
    const std::string path = dir.File("no/such/folder/x.velt");
    for (const std::string& error : {io::WriteFileAtomically(path, Bytes{1}), io::CheckWritable(path)})
        EXPECT_EQ(error, "the folder " + dir.File("no/such/folder") + " does not exist");
    EXPECT_EQ(io::CheckWritable(dir.File("fine.velt")), "");
    EXPECT_TRUE(Leftovers(dir, {}).empty());  // the probe is gone again
}

// A write that the file system refuses part-way (here the file size limit, as a full disk
// would) is reported; the old file stays and the temporary file is removed.
TEST_F(SafeFile, AFailedWriteKeepsTheOldFileAndLeavesNothing)
{
    const std::string path = dir.File("old.velt");
    TempDir::Write(path, {'o', 'l', 'd'});
    const int status = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string error = io::WriteFileAtomically(path, Filled(100000, 3));
        return error.find("writing " + path + " failed: File too large") == 0 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TempDir::Read(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(Leftovers(dir, {"old.velt"}).empty());
}

// Killed at any moment of a save, the file is the old one or the new one, never a part.
TEST_F(SafeFile, KilledDuringSavesTheFileIsAlwaysWhole)
{
    const std::string path = dir.File("killed.velt");
    ASSERT_EQ(io::WriteFileAtomically(path, Filled(4096, 0)), "");
    for (int round = 0; round < 10; ++round) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (std::uint8_t v = 1;; v = static_cast<std::uint8_t>(v % 250 + 1))
                io::WriteFileAtomically(path, Filled(4096, v));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const Bytes seen = TempDir::Read(path);
        ASSERT_EQ(seen.size(), 4096u) << round;
        EXPECT_EQ(seen, Filled(4096, seen[0])) << round;
    }
}

TEST_F(SafeFile, ReadingRefusesAFifoAtOnceAndReadsRegularFiles)
{
    const std::string fifo = dir.File("fifo.velt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Bytes out{1};
    // Without a writer an ordinary open would wait for ever.
    EXPECT_EQ(io::ReadRegularFile(fifo, out, 199), fifo + " is a pipe (FIFO), not a file.");
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(io::ReadRegularFile(dir.Path().string(), out, 199), dir.Path().string() + " is a folder, not a file.");
    EXPECT_EQ(io::ReadRegularFile("/dev/zero", out, 199), "/dev/zero is a device, not a file.");
    EXPECT_EQ(io::ReadRegularFile(dir.File("missing"), out, 199),
              "cannot open " + dir.File("missing") + ": No such file or directory");

    TempDir::Write(dir.File("big"), Filled(5000, 1));
    EXPECT_EQ(io::ReadRegularFile(dir.File("big"), out, 199), "");
    EXPECT_EQ(out.size(), 200u);  // one more than the limit shows the file is longer
}

}  // namespace

// Names pass into std::filesystem and back unchanged: UTF-8, and on Linux any other bytes too.
TEST(FileNames, CrossIntoTheFilesystemAndBackUnchanged)
{
    for (const std::string& name : {std::string("Pr\xc3\xbc" "fung \xce\xa9.velt"), std::string("latin1-\xfc.velt"),
                                   std::string("plain.velt")}) {
        EXPECT_EQ(io::Utf8(io::FsPath(name)), name);
        EXPECT_EQ(io::FsPath("/tmp/" + name).filename().native(), name);
    }
}
