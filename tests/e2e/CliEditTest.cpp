// q318cli params, set and trip run as a user runs them: against files, with the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include "document/ConfigFile.h"
#include "document/Q318conDoc.h"
#include "link/ConfigRecord.h"
#include "support/FakeClock.h"
#include "support/Process.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "ui/DialogDriver.h"
#include "view/ViewTexts.h"
#include "support/ParamName.h"

using namespace q318;

namespace {

// args is taken by value so the binary path from Q318_CLI_PATH can be put in front of the caller's
// arguments.
testsupport::RunResult Cli(std::vector<std::string> args)
{
    args.insert(args.begin(), Q318_CLI_PATH);
    return testsupport::Run(args);
}

// Fixture that gives each test a private directory, plus helpers to write input files and scripts
// and to read a file back through `q318cli dump`.
class CliEdit : public testing::Test {
protected:
    testsupport::TempDir dir;

    // A file holding this record (the document's defaults unless changed).
    std::string File(const std::string& name, const std::function<void(link::ConfigRecord&)>& change = {})
    {
        // The record starts from the document defaults. The optional callback then changes only
        // what a test needs.
        link::ConfigRecord r;
        link::ApplyDocumentDefaults(r);
        if (change)
            change(r);
        // Out2Flags is rebuilt from the possibly changed DeviceType, so a test that only switches
        // the device still writes a file whose flags agree with it.
        r.Out2Flags = link::WithDeviceBits(r.Out2Flags, r.DeviceType);
        const std::string path = dir.File(name);
        // The write reports failure as a non-empty string. The path is returned anyway, and the
        // failed expectation marks the test.
        EXPECT_EQ(document::WriteFileAtomically(path, document::StoreConfiguration(r)), "");
        return path;
    }

    std::string Script(const std::string& text)
    {
        // Every call writes the same script.txt, so a later script in a test replaces the earlier
        // one.
        const std::string path = dir.File("script.txt");
        std::ofstream(path) << text;
        return path;
    }

    // "Name = value" lines of a file's record.
    std::vector<std::string> Dump(const std::string& file)
    {
        // The dump must succeed. Its lines are kept in order, so two dumps can be compared as
        // whole vectors.
        const auto r = Cli({"dump", file});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines;
        std::istringstream in(r.out);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
};

TEST_F(CliEdit, TripPairsSaveOnlyTheAlarm)
{
    // Values outside the trip dialog are changed from the defaults so the test can show they
    // survive the trip edit untouched.
    const std::string in = File("in.velt", [](link::ConfigRecord& r) {
        r.InputHigh = 10.0f;
        r.Out2Min = 4.0f;
    });
    const std::string out = dir.File("out.velt");
    // Five pairs are given, but the expected dump differs from the input in only four lines. The
    // led=off pair must leave every dumped member as it was.
    const auto r = Cli({"trip", in, "type=low", "point=40", "hysteresis=2", "led=off", "on-delay=5", "--out", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> expected = Dump(in);
    for (auto& line : expected) {
        // rfind(prefix, 0) == 0 is a starts-with test on each "Name = value" line.
        if (line.rfind("TripPointType =", 0) == 0)
            line = "TripPointType = 6";
        else if (line.rfind("TripPoint =", 0) == 0)
            line = "TripPoint = 40";
        else if (line.rfind("Hysteresis =", 0) == 0)
            line = "Hysteresis = 2";
        else if (line.rfind("EnergizingDelay =", 0) == 0)
            line = "EnergizingDelay = 5";
    }
    // Comparing whole dumps proves that nothing besides the four trip members changed.
    EXPECT_EQ(Dump(out), expected);
}

TEST_F(CliEdit, RefusedTripSavesNothingAndSaysWhy)
{
    const std::string in = File("in.velt");
    const std::string out = dir.File("out.velt");
    // With hysteresis=6 the allowed trip range starts at -4.00, which is the -10.00 lower limit
    // shown in the next test raised by 6. A point of -5 therefore falls outside it.
    auto r = Cli({"trip", in, "type=high", "point=-5", "hysteresis=6", "--out", out});
    // Status 1 means the dialog itself refused. Status 2 is kept for usage errors and for scripts
    // that cannot be played.
    EXPECT_EQ(r.status, 1);
    // The dialog leaves the focus in the hysteresis, on which the trip point's range depends.
    EXPECT_EQ(r.err, "note: Allowed Trip point range is -4.00 to 110  \nerror: hysteresis=6 was refused\n");
    // A refused edit must not create the --out file at all.
    EXPECT_FALSE(std::filesystem::exists(out));

    // With --json the result, the boxes raised and the saved path go to stdout as one object
    // instead of stderr notes.
    r = Cli({"trip", in, "type=low", "point=abc", "--out", out, "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\"result\":\"refused\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"icon\":\"exclamation\",\"caption\":\" Transducer\",\"text\":\"This field needs a "
                         "number, for example 12.5.\",\"detail\":\"\"}"),
              std::string::npos)
        << r.out;
    // A null "saved" ends the object when nothing was written.
    EXPECT_NE(r.out.find("\"saved\":null}"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(CliEdit, RangeMessagesReachStderrAsTheWindowShowsThem)
{
    // Both values are out of range. Each range box appears in the field order, and the closing
    // error names the last pair tried, on-delay=0.5.
    const auto r = Cli({"trip", File("in.velt"), "type=low", "point=200", "on-delay=0.5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "note: Allowed range for Trip Point \nnote:      -10.00 to 110.00 [%]\n"
              "note: Allowed range for Energizing Delay \nnote:     1.00 to 60.00 [s]\n"
              "error: on-delay=0.5 was refused\n");
}

TEST_F(CliEdit, TripIsUnavailableWhileTheRelayIsTakenOrOnTheKvt)
{
    // The first file is a KVT device with otherwise default values.
    const std::string kvt = File("kvt.velt", [](link::ConfigRecord& r) { r.DeviceType = link::kKvt; });
    // The second file keeps the device type but gives the relay to open circuits through
    // AlarmConfig, which leaves the trip point unavailable.
    const std::string relay = File("relay.velt", [](link::ConfigRecord& r) {
        r.InputConfig = 0x42;  // temperature
        r.SensorConfig = (7 << 5) | 4;
        r.AlarmConfig = 0x01;  // relay energized on open circuit
        r.TripPointType = 7;
    });
    // Both files must end the same way: status 1, no dialog run, and no output file.
    for (const std::string& in : {kvt, relay}) {
        SCOPED_TRACE(in);
        const std::string out = dir.File("out.velt");
        const auto r = Cli({"trip", in, "type=low", "point=40", "--out", out, "--json"});
        EXPECT_EQ(r.status, 1) << r.err;
        // "unavailable" with empty boxes and snapshots shows the trip dialog never ran.
        EXPECT_EQ(r.out.rfind("{\"command\":\"trip\",\"result\":\"unavailable\",\"boxes\":[],\"snapshots\":[],", 0), 0u)
            << r.out;
        EXPECT_NE(r.out.find("\"TripPointType\":0,"), std::string::npos);
        EXPECT_NE(r.out.find("\"TripPoint\":50,"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(CliEdit, ShowPrintsEveryControlOfTheDialog)
{
    const std::string in = File("in.velt", [](link::ConfigRecord& r) { r.InputConfig = 0x42; });
    // Comment and blank lines are skipped. show prints the dialog's controls as they stand after
    // the click, and cancel ends the run with status 1 without saving.
    const auto r = Cli({"trip", in, "--script", Script("# choose a low alarm\nclick 1134\n\nshow\ncancel\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    // Each line holds the control id, its kind, its state flags or "-", and its quoted text, in
    // the dialog's order. After the click 1134 is checked, while 1136 stays hidden and disabled
    // for a temperature input.
    EXPECT_EQ(r.out,
              "1133\tcheck\t-\t\"Not Used \"\n"
              "1134\tcheck\tchecked\t\"Low Alarm\"\n"
              "1135\tcheck\t-\t\"High Alarm\"\n"
              "1136\tcheck\thidden,disabled\t\"Rate-of change dy/dt\"\n"
              "1137\tcheck\tchecked\t\"Energized\"\n"
              "1138\tcheck\t-\t\"Deenergized\"\n"
              "1139\tcheck\tinert,checked\t\"ON\"\n"
              "1140\tcheck\tinert\t\"OFF\"\n"
              "1004\tedit\t-\t\"50\"\n"
              "1008\tedit\treadonly\t\" %\"\n"
              "1005\tedit\t-\t\"0.5\"\n"
              "1009\tedit\treadonly\t\" %\"\n"
              "1006\tedit\t-\t\"1\"\n"
              "1007\tedit\t-\t\"1\"\n"
              "1\tbutton\t-\t\"OK\"\n"
              "2\tbutton\t-\t\"Cancel\"\n");
}

TEST_F(CliEdit, AShowInJsonIsASnapshot)
{
    const std::string in = File("in.velt");
    // With no pairs and no script the run ends cancelled with status 1. Its JSON still carries one
    // snapshot listing every control with kind, text, states, items and selection.
    const auto r = Cli({"trip", in, "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("{\"command\":\"trip\",\"result\":\"cancelled\",\"boxes\":[],\"snapshots\":[{\"controls\":"
                          "{\"1133\":{\"kind\":\"check\",\"text\":\"Not Used \",\"checked\":true,\"enabled\":"
                          "true,\"visible\":true,\"readOnly\":false,\"inert\":false,\"items\":[],"
                          "\"selection\":-1},\"1134\":",
                          0),
              0u)
        << r.out;
    // 14 is the length of the tail "saved":null} plus the newline, so the output must end exactly
    // there.
    EXPECT_EQ(r.out.substr(r.out.size() - 14), "\"saved\":null}\n");
}

// A script that stops at a line the dialog cannot carry out, and the exact stderr that line must
// produce.
struct ImpossibleCase {
    const char* script;
    const char* message;
};

// Lets gtest show the script as a quoted string in failure messages.
void PrintTo(const ImpossibleCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::string(c.script));
}

// Reuses the CliEdit helpers for each parameterised script.
class CliEditImpossible : public CliEdit, public testing::WithParamInterface<ImpossibleCase> {};

TEST_P(CliEditImpossible, EndsWithExitTwoAndSavesNothing)
{
    const std::string in = File("in.velt");
    const std::string out = dir.File("out.velt");
    const auto r = Cli({"trip", in, "--script", Script(GetParam().script), "--out", out});
    // An unplayable line is status 2 with nothing on stdout, so the dialog's show output and any
    // saving are both cut off.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, GetParam().message);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CliEditImpossible,
    testing::Values(ImpossibleCase{"type 1004 40\nok\n", "error: script line 1: type 1004 40: not possible\n"},
                    ImpossibleCase{"click 1136\n", "error: script line 1: click 1136: not possible\n"},
                    ImpossibleCase{"click 4711\n", "error: script line 1: click 4711: not possible\n"},
                    ImpossibleCase{"ok\nshow\n", "error: script line 2: show: not possible\n"},
                    ImpossibleCase{"click 1134\nselect 1004 0\n", "error: script line 2: select 1004 0: not possible\n"},
                    ImpossibleCase{"# comment\npress 1\n", "error: script line 2: press 1: not possible\n"}),
    [](const auto& info) { return testsupport::ParamName(info.param.script); });

TEST_F(CliEdit, AClickOnAnInertBoxIsPossibleAndRefusedByTheDialog)
{
    // A resistance input with pairs that click the LED box. In this configuration the show output
    // marks that box as inert.
    const std::string in = File("in.velt", [](link::ConfigRecord& r) { r.InputConfig = 0x45; });  // resistance
    const std::string out = dir.File("out.velt");
    const auto r = Cli({"trip", in, "type=low", "led=off", "--out", out});
    // The inert box can be clicked, so the run is not the status 2 of an impossible script. The
    // dialog ignores the click and OK saves the rest.
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Dump(out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "TripPointType = 7"), lines.end());
}

// The command with its pairs, and the exact script --print-script must print for them.
struct PairCase {
    std::vector<std::string> args;
    const char* script;
};

void PrintTo(const PairCase& c, std::ostream* os)
{
    for (const auto& a : c.args)
        *os << a << ' ';
}

// A plain parameterised test: --print-script succeeds even though the inserted file name is never
// created.
class CliPrintScript : public testing::TestWithParam<PairCase> {};

TEST_P(CliPrintScript, PairsBecomeListsThenBoxesThenEditsThenOk)
{
    std::vector<std::string> args = GetParam().args;
    // The file name goes right after the command, where the CLI expects it.
    args.insert(args.begin() + 1, "unused.velt");
    args.push_back("--print-script");
    const auto r = Cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().script);
}

// The pairs are reordered into the dialog's order whatever order they are given in: list
// selections 1034, 1054, 1053, then clicks, then typed fields, then ok. In the first case input=
// is given fourth but selected first, and low=-5 is typed before high=10. "Sensor=PT100" and
// "TYPE=None" show that keys and values may differ in case.
INSTANTIATE_TEST_SUITE_P(
    Keys, CliPrintScript,
    testing::Values(
        PairCase{{"set", "high=10", "relay=energized", "Sensor=PT100", "input=temperature", "connection=rtd-3-wire",
                  "low=-5", "out2=voltage"},
                 "select-text 1034 Temperature\nselect-text 1054 With Resistance thermometer(3-Wire)\n"
                 "select-text 1053 Pt 100\nclick 1075\nclick 1143\ntype 1004 -5\ntype 1005 10\nok\n"},
        PairCase{{"set", "input=resistance", "connection=3-wire", "characteristic=square-root", "mains=60",
                  "direction=inverse", "out1=current", "open-circuit=hold", "lowest-tap=1"},
                 "select-text 1034 Resistance\nselect-text 1054 in 3-Wire Connection\nclick 1076\nclick 1083\n"
                 "click 1090\nclick 1086\nclick 1095\nclick 1265\nok\n"},
        PairCase{{"set", "input=average", "connection=tc-external", "sensor=k", "sensors=3", "reference=20"},
                 "select-text 1034 Average Temperature (Summation)\nselect-text 1054 With thermocouple (external comp)\n"
                 "select-text 1053 Type K(Nicr/NiAl)\ntype 1006 20\ntype 1009 3\nok\n"},
        PairCase{{"set", "out2-min=4", "out2-max=20", "out2-startup=1", "out2-open=2", "out1-min=0", "out1-max=10",
                  "out1-startup=3", "out1-open=4", "highest-tap=30", "lead=1.5", "connection=wf-din"},
                 "select-text 1054 With Resistance Transmitter WF DIN\ntype 1009 1.5\ntype 1035 4\ntype 1037 20\n"
                 "type 1039 1\ntype 1064 2\ntype 1012 0\ntype 1013 10\ntype 1014 3\ntype 1016 4\ntype 1011 30\nok\n"},
        PairCase{{"trip", "off-delay=2", "led=on", "point=12.5", "type=high", "relay=deenergized", "hysteresis=1",
                  "on-delay=3"},
                 "click 1135\nclick 1138\nclick 1139\ntype 1004 12.5\ntype 1005 1\ntype 1006 3\ntype 1007 2\nok\n"},
        PairCase{{"trip", "TYPE=None"}, "click 1133\nok\n"}),
    [](const auto& info) {
        const auto& args = info.param.args;
        // The name joins the command, the first pair, and how many pairs follow. For the first
        // case there are 8 arguments, giving "_and_6_more".
        std::string name = args[0] + "_" + testsupport::ParamName(args[1]);
        if (args.size() > 2)
            name += "_and_" + std::to_string(args.size() - 2) + "_more";
        return name;
    });

TEST(CliEditUsage, UnknownKeysAndValuesAreUsageErrors)
{
    // Every case must fail while the command line is parsed, with status 2 and a "q318cli: "
    // message. The files named are never created.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", "a.velt", "colour=red"}, {"set", "a.velt", "input=pressure"},
          {"set", "a.velt", "point=5"}, {"trip", "a.velt", "type=medium"}, {"trip", "a.velt", "low=1"},
          {"trip", "a.velt", "point"}, {"params", "a.velt", "--device", "hx40"}, {"set"}}) {
        auto full = args;
        full.insert(full.begin(), Q318_CLI_PATH);
        const auto r = testsupport::Run(full);
        EXPECT_EQ(r.status, 2) << args[1];
        EXPECT_NE(r.err.find("q318cli: "), std::string::npos) << r.err;
    }
}

TEST_F(CliEdit, AListTextTheDialogDoesNotOfferIsNotPossible)
{
    const std::string in = File("in.velt");  // voltage: no sensor list
    auto r = Cli({"set", in, "sensor=pt100"});
    EXPECT_EQ(r.status, 2);
    // The error names the input that rules the sensor list out and the pairs that would bring it
    // in.
    EXPECT_EQ(r.err, "error: sensor=pt100 is not offered for input=voltage (add input=temperature connection=rtd-2-wire)\n");
    // The same line from a script is told by its line.
    r = Cli({"params", in, "--script", Script("select-text 1053 Pt 100\n")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "error: script line 1: select-text 1053 Pt 100: not possible\n");
}

// A pair the dialog cannot take is told by its key, with the reason and the way out.
struct ExplainCase {
    const char* name;
    std::vector<std::string> args;  // after the command's FILE
    std::string err;                // the whole of stderr, or its start when it ends in "..."
    // Expected exit status: 2 when the pair is refused before the dialog runs, 1 when the dialog
    // refuses the value on OK.
    int status;
};

void PrintTo(const ExplainCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliEditExplains : public CliEdit, public testing::WithParamInterface<ExplainCase> {};

TEST_P(CliEditExplains, NamesTheKeyTheReasonAndTheWayOut)
{
    const ExplainCase& c = GetParam();
    const std::string in = File("in.velt");
    const std::string out = dir.File("out.velt");
    // The arguments are rebuilt as the command, the fixture's file, the remaining pairs, then
    // --out.
    std::vector<std::string> args{c.args.front(), in};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    args.insert(args.end(), {"--out", out});
    const auto r = Cli(args);
    EXPECT_EQ(r.status, c.status);
    // An expected text ending in "..." is checked as a prefix, for messages whose key or value
    // lists are long. The size guard keeps compare within the string.
    if (c.err.size() > 3 && c.err.compare(c.err.size() - 3, 3, "...") == 0)
        EXPECT_EQ(r.err.rfind(c.err.substr(0, c.err.size() - 3), 0), 0u) << r.err;
    else
        EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(std::filesystem::exists(out));
}

// When the blocking choice is given as a pair, the way out says "use ... instead". The test after
// this suite shows that a block coming from the file's saved state says "add ..." instead.
INSTANTIATE_TEST_SUITE_P(
    Pairs, CliEditExplains,
    testing::Values(
        ExplainCase{"FieldBlockedByABoxGiven",
                    {"set", "input=temperature", "open-circuit=hold", "out2-open=50"},
                    "error: out2-open cannot be set while open-circuit=hold (use open-circuit=value instead)\n",
                    2},
        ExplainCase{"FieldBlockedByTwoChoices",
                    {"set", "open-circuit=hold", "out2-open=50"},
                    "error: out2-open cannot be set while input=voltage (add input=average and use "
                    "open-circuit=value instead)\n",
                    2},
        ExplainCase{"FieldOfAnotherDevice", {"set", "out1-min=3"},
                    "error: out1-min cannot be set: it is read-only for this configuration (add --device kvt)\n", 2},
        ExplainCase{"TripFieldBlockedByTheType", {"trip", "type=none", "point=40"},
                    "error: point cannot be set while type=none (use type=high instead)\n", 2},
        ExplainCase{"ListItemNotOffered",
                    {"set", "input=temperature", "connection=tc-internal", "sensor=pt100"},
                    "error: sensor=pt100 is not offered for connection=tc-internal; one of: b, e, j, k, l, n, r, "
                    "s, t, u\n",
                    2},
        ExplainCase{"UnknownKey", {"set", "bogus=1"},
                    "q318cli: unknown key 'bogus' for set; keys: input, connection, sensor, out2, direction, ...", 2},
        ExplainCase{"UnknownValue", {"set", "sensor=xyz"},
                    "q318cli: unknown value 'xyz' for sensor; one of: b, e, j, k, l, n, ...", 2},
        ExplainCase{"ValueRefusedOnOk", {"set", "high=99999"},
                    "error: Allowed Min/Max limits between -40 to +40 V\nerror: high=99999 was refused\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliEdit, AFileOnHoldNamesTheBoxThatFreesTheField)
{
    const std::string in = File("in.velt");
    // The first run saves open-circuit=hold back into the same file, so the second run starts from
    // a file already on hold.
    ASSERT_EQ(Cli({"set", in, "input=temperature", "connection=rtd-3-wire", "sensor=pt100", "open-circuit=hold",
                   "--out", in})
                  .status,
              0);
    const auto r = Cli({"set", in, "out2-open=50"});
    EXPECT_EQ(r.status, 2);
    // The blocking box comes from the file, not from a pair on this command line, so the way out
    // is worded as "add open-circuit=value".
    EXPECT_EQ(r.err, "error: out2-open cannot be set while open-circuit=hold (add open-circuit=value)\n");
}

TEST_F(CliEdit, SetRefusesAMalformedNumberWithTheFieldsMessage)
{
    const std::string in = File("in.velt");
    const std::string out = dir.File("out.velt");
    // 1e39 is larger than the largest float, and the field answers with its not-a-number message
    // as a refusal with status 1.
    const auto r = Cli({"set", in, "out2-max=1e39", "--out", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: This field needs a number, for example 12.5.\nerror: out2-max=1e39 was refused\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(CliEdit, ParamsScriptPlaysOnTheParameterSettings)
{
    const std::string in = File("in.velt");
    // The script types 4 into 1035 and shows the dialog. cancel then ends the run unsaved with
    // status 1, so only the show output is checked.
    const auto r = Cli({"params", in, "--script", Script("type 1035 4\nshow\ncancel\n")});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("1035\tedit\t-\t\"4\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1\tbutton\t-\t\"OK\"\n"), std::string::npos);
}

}  // namespace

namespace {

TEST(CliEditDevice, DeviceRunsTheDeviceSelectionFirst)
{
    testsupport::TempDir dir;
    const std::string in = dir.File("in.velt");
    // new writes a fresh document file for the params run.
    ASSERT_EQ(Cli({"new", in}).status, 0);
    // --device kvt runs the device selection before the parameter settings. The record then
    // reports DeviceType 2 even though the settings dialog is cancelled.
    const auto r = Cli({"params", in, "--device", "kvt", "--json"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out.rfind("{\"command\":\"params\",\"result\":\"cancelled\",", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\"DeviceType\":2,"), std::string::npos) << r.out;
    // The snapshot is the parameter settings', not the device selection's.
    EXPECT_NE(r.out.find("\"1034\":{\"kind\":\"combo\""), std::string::npos) << r.out;
}

}  // namespace

namespace {

TEST(CliEditScript, ReadFromStandardInput)
{
    testsupport::TempDir dir;
    const std::string in = dir.File("in.velt");
    const std::string out = dir.File("out.velt");
    ASSERT_EQ(Cli({"new", in}).status, 0);
    // The paths and the binary are single-quoted for the shell. "--script -" makes the CLI read
    // the script from the pipe.
    const std::string command = "printf 'click 1135\\ntype 1004 70\\nok\\n' | '" + std::string(Q318_CLI_PATH) +
                                "' trip '" + in + "' --script - --out '" + out + "'";
    // The pipe needs a shell, so the command runs through /bin/sh -c.
    const auto r = testsupport::Run({"/bin/sh", "-c", command});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dump = Cli({"dump", out});
    // The click on 1135 and the typed 70 must both reach the saved file.
    EXPECT_NE(dump.out.find("TripPointType = 11\n"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("TripPoint = 70\n"), std::string::npos) << dump.out;
}

}  // namespace

namespace {

// Members are initialised in declaration order, so dir exists before in and out take their paths
// from it. SetUp then creates in with `q318cli new`, and an ASSERT failure there stops the test.
class CliSet : public testing::Test {
protected:
    testsupport::TempDir dir;
    std::string in = dir.File("in.velt");
    std::string out = dir.File("out.velt");
    void SetUp() override { ASSERT_EQ(Cli({"new", in}).status, 0); }
};

TEST_F(CliSet, SavesWhatTheParameterSettingsStore)
{
    const auto r = Cli({"set", in, "input=temperature", "connection=rtd-3-wire", "sensor=pt100", "low=0", "high=200",
                        "out2-min=4", "--out", out});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dump = Cli({"dump", out}).out;
    // Besides the typed values, the dump must hold members that OK derives from the choices, such
    // as MeasuredVariable, its copy and SensorMaxTemp.
    for (const char* line : {"InputHigh = 200\n", "Out2Min = 4\n", "InputConfig = 66\n", "SensorConfig = 113\n",
                             "MeasuredVariable = 3\n", "MeasuredVariableCopy = 3\n", "SensorMaxTemp = 850\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << dump;
}

TEST_F(CliSet, RefusedByTheChecksOfOk)
{
    // The range check on OK refuses high=99999 with status 1. The text matches the one the
    // window's box shows.
    auto r = Cli({"set", in, "high=99999", "--out", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: Allowed Min/Max limits between -40 to +40 V\nerror: high=99999 was refused\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    r = Cli({"set", in, "high=99999", "--out", out, "--json"});
    EXPECT_EQ(r.status, 1);
    // In JSON the refusal lists the stop box with its caption. The record that follows is the
    // unchanged input, so InputHigh still holds its default of 5.
    EXPECT_EQ(r.out.rfind("{\"command\":\"set\",\"result\":\"refused\",\"boxes\":[{\"icon\":\"stop\",\"caption\":"
                          "\"Voltage limits\",\"text\":\"Allowed Min/Max limits between -40 to +40 V\",\"detail\":"
                          "\"\"}],\"snapshots\":[],\"record\":{",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("\"InputHigh\":5,"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(CliSet, AFieldNotInUseForTheChoiceCannotBeTyped)
{
    // lead can be typed only for a 2-wire connection. Asking for it with 3-wire is refused before
    // the dialog runs, with status 2.
    const auto r = Cli({"set", in, "input=resistance", "connection=3-wire", "lead=2", "--out", out});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "error: lead cannot be set while connection=3-wire (use connection=2-wire instead)\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(CliSet, TheRelayGoesEitherToTheTripPointOrToOpenCircuits)
{
    // A trip point in use keeps the relay: the dialog refuses the click, OK stores the rest.
    ASSERT_EQ(Cli({"trip", in, "type=low", "--out", in}).status, 0);
    auto r = Cli({"set", in, "input=resistance", "relay=energized", "--out", out, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The relay click is refused. OK still stores the rest, leaving AlarmConfig 0 and the trip
    // type saved above.
    EXPECT_NE(r.out.find("\"AlarmConfig\":0,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"TripPointType\":7,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"saved\":\"" + out + "\"}"), std::string::npos) << r.out;

    // Without it the relay signals open circuits, and Trip Point is only shown.
    ASSERT_EQ(Cli({"trip", in, "type=none", "--out", in}).status, 0);
    r = Cli({"set", in, "input=resistance", "relay=energized", "--out", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Cli({"dump", out}).out.find("AlarmConfig = 1\n"), std::string::npos);
    // With the relay on open circuits, a later trip edit is unavailable and ends with status 1.
    EXPECT_EQ(Cli({"trip", out, "type=low"}).status, 1);
}

}  // namespace

namespace {

// The same edit made the way the window makes it: open, Trip Point played by hand, save, with
// the view rebuilt after each command.
TEST(CliEditWindow, SavesTheBytesTheWindowSaves)
{
    testsupport::TempDir dir;
    const std::string in = dir.File("in.velt");
    ASSERT_EQ(Cli({"new", in}).status, 0);
    // Both ways of editing start from this same current-input file.
    ASSERT_EQ(Cli({"set", in, "input=current", "out2=voltage", "--out", in}).status, 0);
    const std::string byCli = dir.File("cli.velt");
    ASSERT_EQ(Cli({"trip", in, "type=high", "relay=deenergized", "point=70", "off-delay=9", "--out", byCli}).status, 0);

    // The prompter plays queued dialog scripts in place of a person, and the fake clock stands in
    // for real time.
    ui::ScriptedPrompter person;
    ui::FakeClock clock;
    document::CQ318conDoc doc(person, clock);
    view::TextBuilder view;
    // After each command the view is rebuilt from the record and reported as shown, which is the
    // order the window follows.
    ASSERT_EQ(doc.OpenDocumentFile(in), document::Outcome::Done);
    view.Rebuild(doc.Record);
    doc.ViewShown();
    // The script is queued before OnTripPoint, which opens the dialog and plays it.
    person.QueueDialogScript([](ui::DialogDriver& d) {
        d.Click(settings::trip::kHighAlarm);
        d.Click(settings::trip::kDeenergized);
        d.Type(settings::trip::kTripPoint, "70");
        d.Type(settings::trip::kDeenergizingDelay, "9");
        d.PressOk();
    });
    ASSERT_EQ(doc.OnTripPoint(), document::Outcome::Done);
    view.Rebuild(doc.Record);
    doc.ViewShown();
    const std::string byWindow = dir.File("window.velt");
    ASSERT_EQ(doc.SaveDocumentFile(byWindow), document::Outcome::Done);
    // The file the CLI wrote and the file the document saved must match byte for byte.
    EXPECT_EQ(testsupport::TempDir::Read(byCli), testsupport::TempDir::Read(byWindow));
    // This guards against both paths saving an unchanged file.
    EXPECT_NE(testsupport::TempDir::Read(byCli), testsupport::TempDir::Read(in));
}

}  // namespace
