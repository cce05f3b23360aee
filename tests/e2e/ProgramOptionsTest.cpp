// What every program's command line shares: --help, --version, a usage error exits 2; and the
// JSON of `q318cli dump --json` read back by a JSON library.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Process.h"
#include "support/TempDir.h"

namespace {

// Sets only the offscreen platform and a 20 s limit, for each program under test.
testsupport::RunResult RunProgram(std::vector<std::string> argv)
{
    testsupport::RunOptions o;
    o.setEnv = {{"QT_QPA_PLATFORM", "offscreen"}};
    o.timeoutMs = 20000;
    return testsupport::Run(argv, o);
}

std::vector<std::string> Programs()
{
    std::vector<std::string> p{Q318_CLI_PATH, Q318_SIM_PATH};
#ifdef Q318_CON_PATH
    // q318con is included only when the build defines its path.
    p.push_back(Q318_CON_PATH);
#endif
    return p;
}

std::string NameOf(const std::string& path)
{
    // Keeps the part after the last '/'. With no slash, rfind gives npos, npos + 1 wraps to 0, and
    // the whole string is kept.
    return path.substr(path.rfind('/') + 1);
}

TEST(ProgramOptions, HelpVersionAndUsageErrors)
{
    for (const std::string& program : Programs()) {
        const std::string name = NameOf(program);
        SCOPED_TRACE(name);
        const auto help = RunProgram({program, "--help"});
        EXPECT_EQ(help.status, 0);
        // rfind with position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(help.out.rfind("usage: " + name, 0), 0u) << help.out;

        const auto version = RunProgram({program, "--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, name + " 3.2\n");

        const auto bad = RunProgram({program, "--no-such-option"});
        // An unknown option exits 2, prints nothing on stdout, and names the program on stderr.
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.out, "");
        EXPECT_NE(bad.err.find(name + ": "), std::string::npos) << bad.err;
    }
}

TEST(ProgramOptions, CommandHelpAndFlagsWithoutValues)
{
    testsupport::TempDir dir;
    const std::string file = dir.File("a.velt");
    ASSERT_EQ(RunProgram({Q318_CLI_PATH, "new", file}).status, 0);
    const auto help = RunProgram({Q318_CLI_PATH, "dump", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: q318cli", 0), 0u);
    // --json takes no value, so even an explicit one is a usage error.
    const auto valued = RunProgram({Q318_CLI_PATH, "dump", file, "--json=no"});
    EXPECT_EQ(valued.status, 2);
    EXPECT_EQ(valued.out, "");
    // A negative number is a value, not an option.
    const auto negative = RunProgram({Q318_CLI_PATH, "output", "1", "-31", "V", "--port", "COM1"});
    EXPECT_EQ(negative.status, 2);
    // -31 was taken as the value, so the error comes from the range check, not from option
    // parsing.
    EXPECT_EQ(negative.err, "q318cli: Allowed range for voltage output is -30 to 30 V \nTry 'q318cli --help'.\n");
}

TEST(ProgramOptions, SimulatorFirmwareVersionStillTakesAValue)
{
    // For the simulator, --version carries a firmware version, so "3" without a minor part is
    // refused.
    const auto bad = RunProgram({Q318_SIM_PATH, "--version", "3"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--version must be MAJOR.MINOR"), std::string::npos) << bad.err;
}

TEST(DumpJson, IsJsonWithTheTextDumpsMembersAndValues)
{
    testsupport::TempDir dir;
    const std::string file = dir.File("kvt.velt");
    ASSERT_EQ(RunProgram({Q318_CLI_PATH, "new", file, "--device", "kvt"}).status, 0);
    const auto text = RunProgram({Q318_CLI_PATH, "dump", file});
    const auto json = RunProgram({Q318_CLI_PATH, "dump", file, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    // With exceptions disabled, a parse failure yields a discarded value instead of throwing.
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(json.out, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << json.out;

    std::istringstream lines(text.out);
    std::string line;
    auto member = parsed.begin();
    // Walks the text lines and the JSON members in step; ordered_json keeps the file's member
    // order. Each "Key = value" line must match the member at the same position, and an array [1,
    // 2] must read "1 2".
    while (std::getline(lines, line)) {
        ASSERT_NE(member, parsed.end());
        const auto eq = line.find(" = ");
        EXPECT_EQ(member.key(), line.substr(0, eq));
        const std::string value = line.substr(eq + 3);
        if (member->is_array()) {
            std::string joined;
            for (const auto& v : *member)
                joined += (joined.empty() ? "" : " ") + v.dump();
            EXPECT_EQ(joined, value);
        } else {
            EXPECT_EQ(member->dump(), value) << member.key();
        }
        ++member;
    }
    // Both lists must end together, so neither side has an extra member.
    EXPECT_EQ(member, parsed.end());
    EXPECT_EQ(parsed.at("DeviceType"), 2);
}

}  // namespace
