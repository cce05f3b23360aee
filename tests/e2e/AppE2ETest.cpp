// The real q318con binary on the offscreen platform, with every box answering itself.
#include <gtest/gtest.h>

#ifdef Q318_CON_PATH

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "document/ConfigFile.h"
#include "link/ConfigRecord.h"
#include "support/TempDir.h"

namespace {

struct AppRun {
    int status = -1;  // exit status; 128 + signal when killed, -1 when it could not start
    std::string out;
    std::string err;
};

// Runs q318con with a private profile and the boxes answered, killing it after timeoutMs.
AppRun RunApp(const std::vector<std::string>& args, const std::string& home, int timeoutMs = 20000)
{
    AppRun r;
    const std::string runtime = home + "/run";
    ::mkdir(runtime.c_str(), 0700);
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("Q318_AUTO_ANSWER", "1", 1);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(Q318_CON_PATH)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open = 2;
    int waited = 0;
    char buf[4096];
    while (open > 0 && waited < timeoutMs) {
        const int n = ::poll(fds, 2, 100);
        if (n == 0) {
            waited += 100;
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(got));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    if (open > 0)
        ::kill(pid, SIGKILL);
    for (auto& f : fds)
        if (f.fd >= 0)
            ::close(f.fd);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus) : -1;
    return r;
}

class AppE2E : public testing::Test {
protected:
    testsupport::TempDir dir;
};

TEST_F(AppE2E, OpensTheFileNamedOnTheCommandLineAndExitsCleanly)
{
    const std::string file = dir.File("plant.velt");
    comm::ConfigRecord record;
    comm::ApplyDocumentDefaults(record);
    testsupport::TempDir::Write(file, doc::StoreConfiguration(record));

    const AppRun r = RunApp({file, "--quit-after-start"}, dir.Path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("q318con box"), std::string::npos) << r.err;
    // The file went to the top of the recent-file list of the private profile.
    const std::string profile = dir.File("config/Local AppWizard-Generated Applications/Q318con.conf");
    const auto bytes = testsupport::TempDir::Read(profile);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("plant.velt"), std::string::npos) << profile;
}

struct RefusedCase {
    const char* name;
    std::vector<unsigned char> bytes;  // empty: the file does not exist
    const char* message;
};

TEST_F(AppE2E, AFileThatCannotBeOpenedEndsTheProgramAfterTheMessage)
{
    const RefusedCase cases[] = {
        {"missing.velt", {}, "Cannot open the configuration file "},
        {"zeros.velt", std::vector<unsigned char>(doc::kFileSize, 0), "Not a Valid *.velt format"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(c.name);
        if (!c.bytes.empty())
            testsupport::TempDir::Write(file, c.bytes);
        // No --quit-after-start: it must end by itself.
        const AppRun r = RunApp({file}, dir.Path().string());
        EXPECT_NE(r.status, 0);
        EXPECT_LT(r.status, 128) << "killed, not ended";
        EXPECT_NE(r.err.find(std::string("q318con box [ Transducer]: ") + c.message), std::string::npos) << r.err;
    }
}

TEST_F(AppE2E, SimulateStartsAndBadOptionsAreRefused)
{
    const AppRun sim = RunApp({"--simulate-device", "kvt", "--quit-after-start"}, dir.Path().string());
    EXPECT_EQ(sim.status, 0) << sim.err;
    EXPECT_EQ(sim.err.find("q318con box"), std::string::npos) << sim.err;

    const AppRun bad = RunApp({"--simulate-device", "hx"}, dir.Path().string());
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("usage: q318con"), std::string::npos) << bad.err;
}

TEST_F(AppE2E, ReportStartupPrintsTheTimeToTheFirstPaint)
{
    const AppRun r = RunApp({"--report-startup"}, dir.Path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    double ms = -1;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "startup-ms %lf", &ms), 1) << r.out;
    EXPECT_GT(ms, 0.0);
}

}  // namespace

#endif  // Q318_CON_PATH
