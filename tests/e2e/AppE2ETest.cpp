// The real q318con binary on the offscreen platform, with every box answering itself.
#include <gtest/gtest.h>

#ifdef Q318_CON_PATH

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "document/ConfigFile.h"
#include "link/ConfigRecord.h"
#include "support/Process.h"
#include "support/TempDir.h"

using namespace q318;

namespace {

using AppRun = testsupport::RunResult;

// Runs q318con with a private profile and the boxes answered, killing it after timeoutMs.
AppRun RunApp(const std::vector<std::string>& args, const std::string& home, int timeoutMs = 20000)
{
    // The runtime directory is created inside the private home with mode 0700. The result of mkdir
    // is ignored, so a second run in the same test reuses the directory that is already there.
    const std::string runtime = home + "/run";
    ::mkdir(runtime.c_str(), 0700);
    testsupport::RunOptions o;
    o.home = home;
    // The environment selects Qt's offscreen platform and turns on automatic answering of message
    // boxes. It also points the XDG config and runtime directories into the temporary home, so the
    // program's profile lands under home + "/config".
    o.setEnv = {{"QT_QPA_PLATFORM", "offscreen"},
                {"Q318_AUTO_ANSWER", "1"},
                {"XDG_CONFIG_HOME", home + "/config"},
                {"XDG_RUNTIME_DIR", runtime}};
    // Run kills the program once timeoutMs elapses. The refusal test below counts a status of 128
    // or more as a killed run rather than one that ended by itself.
    o.timeoutMs = timeoutMs;
    // The binary comes from Q318_CON_PATH. Without that macro the whole file compiles to no tests.
    std::vector<std::string> argv{Q318_CON_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::Run(argv, o);
}

// Each test gets its own TempDir, and every RunApp call in that test uses it as home and profile
// root.
class AppE2E : public testing::Test {
protected:
    testsupport::TempDir dir;
};

TEST_F(AppE2E, OpensTheFileNamedOnTheCommandLineAndExitsCleanly)
{
    // A record with only the document defaults, stored in the file format, gives a file the
    // program should open without any box.
    const std::string file = dir.File("plant.velt");
    link::ConfigRecord record;
    link::ApplyDocumentDefaults(record);
    testsupport::TempDir::Write(file, document::StoreConfiguration(record));

    // --quit-after-start lets a successful start end on its own. A zero status therefore means the
    // file was opened and the program exited normally.
    const AppRun r = RunApp({file, "--quit-after-start"}, dir.Path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    // Answered boxes are reported on stderr with the prefix "q318con box", so no such prefix means
    // no box was raised.
    EXPECT_EQ(r.err.find("q318con box"), std::string::npos) << r.err;
    // The file went to the top of the recent-file list of the private profile.
    const std::string profile = dir.File("config/Local AppWizard-Generated Applications/Q318con.conf");
    // The profile sits under the config directory that RunApp set. The check only needs the file
    // name to appear somewhere in its bytes.
    const auto bytes = testsupport::TempDir::Read(profile);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("plant.velt"), std::string::npos) << profile;
}

// One refusal scenario: the file to open, what it contains, and the start of the text the box must
// show.
struct RefusedCase {
    const char* name;
    std::vector<unsigned char> bytes;  // empty: the file does not exist
    const char* message;
};

TEST_F(AppE2E, AFileThatCannotBeOpenedEndsTheProgramAfterTheMessage)
{
    // The first case writes no bytes, so its file is never created. The second has the full
    // kFileSize length but only zero bytes, so its size is right and its content is rejected.
    const RefusedCase cases[] = {
        {"missing.velt", {}, "Cannot open the configuration file "},
        {"zeros.velt", std::vector<unsigned char>(document::kFileSize, 0), "Not a Valid *.velt format"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(c.name);
        if (!c.bytes.empty())
            testsupport::TempDir::Write(file, c.bytes);
        // No --quit-after-start: it must end by itself.
        const AppRun r = RunApp({file}, dir.Path().string());
        EXPECT_NE(r.status, 0);
        // A nonzero status below 128 shows the program left after answering its box, not through
        // the 20 s timeout kill.
        EXPECT_LT(r.status, 128) << "killed, not ended";
        // The box's caption comes before the message. Matching caption and message together proves
        // both what was shown and that it was answered.
        EXPECT_NE(r.err.find(std::string("q318con box [ Transducer]: ") + c.message), std::string::npos) << r.err;
    }
}

TEST_F(AppE2E, SimulateStartsAndBadOptionsAreRefused)
{
    // "kvt" is an accepted simulated device, and the simulated start must quit cleanly without
    // raising a box.
    const AppRun sim = RunApp({"--simulate-device", "kvt", "--quit-after-start"}, dir.Path().string());
    EXPECT_EQ(sim.status, 0) << sim.err;
    EXPECT_EQ(sim.err.find("q318con box"), std::string::npos) << sim.err;

    // An unknown device name is a usage error: status 2 and the usage text on stderr, with no
    // window started.
    const AppRun bad = RunApp({"--simulate-device", "hx"}, dir.Path().string());
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("usage: q318con"), std::string::npos) << bad.err;
}

TEST_F(AppE2E, ReportStartupPrintsTheTimeToTheFirstPaint)
{
    const AppRun r = RunApp({"--report-startup"}, dir.Path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    double ms = -1;
    // sscanf returns 1 only if stdout begins with "startup-ms" followed by a parsable number. The
    // ASSERT stops the test before ms is checked on bad output.
    ASSERT_EQ(std::sscanf(r.out.c_str(), "startup-ms %lf", &ms), 1) << r.out;
    EXPECT_GT(ms, 0.0);
}

}  // namespace

#endif  // Q318_CON_PATH
