// What the programs share: the device-name parser, the CLI11 conventions, the prompter that
// writes boxes to a stream, the progress scope, the sensor full-scale table.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Q318con.h"
#include "link/PortTable.h"
#include "link/SerialPort.h"
#include "link/SensorScales.h"
#include "settings/Catalogue.h"
#include "support/ScriptedPrompter.h"
#include "ui/StreamPrompter.h"

using namespace q318;

// COM1..COM4 on Linux, every COM port on Windows.
const std::string kBeyondLastCom = "COM" + std::to_string(link::HighestComNumber() + 3);

TEST(DeviceName, ComNamesAndPaths)
{
    // COM names are matched case-insensitively, returned in upper case and stripped of leading
    // zeros (COM01 gives COM1). COM0, "com", "COMx", an empty string and numbers above
    // HighestComNumber are rejected. Other names, such as ttyS0 or /tmp/COM5, come back unchanged,
    // and COM5 is accepted only where the platform allows at least five ports.
    const std::optional<std::string> com5 =
        link::HighestComNumber() >= 5 ? std::optional<std::string>("COM5") : std::nullopt;
    const struct {
        const char* text;
        std::optional<std::string> parsed;
    } cases[] = {
        {"COM1", "COM1"},
        {"com4", "COM4"},
        {"Com2", "COM2"},
        {"COM01", "COM1"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/tmp/COM5", "/tmp/COM5"},  // a path, whatever its last part is called
        {"ttyS0", "ttyS0"},
        {"COM0", std::nullopt},
        {"COM5", com5},
        {kBeyondLastCom.c_str(), std::nullopt},
        {"com", std::nullopt},
        {"COMx", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(link::PortTable::ParseDeviceName(c.text), c.parsed) << "[" << c.text << "]";
}

TEST(SharedCommandLine, HelpVersionErrorsAndThePortCheck)
{
    // Each call builds a fresh CLI11 parser with the shared help and version options plus a --port
    // option run through DeviceName. The stored value is copied out afterwards, so the caller sees
    // the normalised name.
    const auto parse = [](std::vector<std::string> args, std::string* port = nullptr) {
        CLI::App parser("test", "test");
        app::AddStandardOptions(parser, "q318test");
        std::string value;
        parser.add_option("--port", value)->transform(app::DeviceName());
        const app::ParseResult r = app::ParseArguments(parser, args);
        if (port)
            *port = value;
        return r;
    };
    EXPECT_EQ(parse({"--help"}).outcome, app::Parsed::Help);
    EXPECT_EQ(parse({"-h"}).outcome, app::Parsed::Help);
    const app::ParseResult version = parse({"--version"});
    EXPECT_EQ(version.outcome, app::Parsed::Version);
    EXPECT_EQ(version.text, "q318test 3.2");

    std::string port;
    // DeviceName rewrites "com3" to "COM3" before it is stored. An out-of-range COM name is a
    // usage error whose text names the option, the value and the accepted COM range, and an
    // unknown option or a --port without a value is a usage error too.
    EXPECT_EQ(parse({"--port", "com3"}, &port).outcome, app::Parsed::Run);
    EXPECT_EQ(port, "COM3");
    const app::ParseResult bad = parse({"--port=" + kBeyondLastCom});
    EXPECT_EQ(bad.outcome, app::Parsed::UsageError);
    EXPECT_EQ(bad.text, "--port: '" + kBeyondLastCom + "' is neither COM1..COM" +
                            std::to_string(link::HighestComNumber()) + " nor a device path");
    EXPECT_EQ(parse({"--bogus"}).outcome, app::Parsed::UsageError);
    EXPECT_EQ(parse({"--port"}).outcome, app::Parsed::UsageError);
    // The about box and --version name the same release.
    EXPECT_EQ(std::string(app::kVersionText), std::string("Version V") + app::kRelease);
}

TEST(AppCommandLine, PortHelpAndVersion)
{
    using app::CQ318conApp;
    // The application parser reports through flags and an error string instead of a ParseResult.
    // --port together with --simulate, or with --export-pdf, gives a non-empty error.
    EXPECT_TRUE(CQ318conApp::ParseCommandLine({"--help"}).showUsage);
    EXPECT_TRUE(CQ318conApp::ParseCommandLine({"--version"}).showVersion);

    const app::CommandLineInfo port = CQ318conApp::ParseCommandLine({"--port", "com2", "a.velt"});
    EXPECT_EQ(port.error, "");
    EXPECT_EQ(port.port, "COM2");
    EXPECT_EQ(port.fileName, "a.velt");
    EXPECT_EQ(CQ318conApp::ParseCommandLine({"--port=/dev/ttyUSB0"}).port, "/dev/ttyUSB0");
    EXPECT_NE(CQ318conApp::ParseCommandLine({"--port", kBeyondLastCom}).error, "");
    EXPECT_NE(CQ318conApp::ParseCommandLine({"--port", "COM2", "--simulate"}).error, "");
    EXPECT_NE(CQ318conApp::ParseCommandLine({"--export-pdf", "a.pdf", "a.velt", "--port", "COM2"}).error, "");
}

TEST(StreamPrompter, WritesOneLineABoxAndTakesTheCautiousAnswer)
{
    // Each box becomes one line per text, with the detail on its own line. The prefix is "error: "
    // for the stop and exclamation icons and "note: " otherwise. Questions take the cautious
    // answer: No for Yes/No and Cancel whenever it is offered, and both file prompts answer
    // nothing.
    std::ostringstream out;
    ui::StreamPrompter prompter(out);
    EXPECT_EQ(prompter.Show({"Cannot open", ui::Icon::Stop, ui::Buttons::Ok, {}, "No such file"}), ui::Answer::Ok);
    EXPECT_EQ(prompter.Message("Save?", ui::Icon::Question, ui::Buttons::YesNo), ui::Answer::No);
    EXPECT_EQ(prompter.Message("Careful", ui::Icon::Exclamation, ui::Buttons::YesNoCancel), ui::Answer::Cancel);
    EXPECT_EQ(prompter.Message("Done", ui::Icon::Information, ui::Buttons::OkCancel), ui::Answer::Cancel);
    EXPECT_EQ(out.str(), "error: Cannot open\nerror: No such file\nnote: Save?\nerror: Careful\nnote: Done\n");
    EXPECT_FALSE(prompter.AskOpenPath({}).has_value());
    EXPECT_FALSE(prompter.AskSavePath({}).has_value());

    std::ostringstream named;
    // The third argument replaces both prefixes, here with the program's name, and a box with
    // Icon::None is still written.
    ui::StreamPrompter app(named, false, "q318con: ");
    app.Show({"Not a Valid *.velt format", ui::Icon::None, ui::Buttons::Ok, {}, "why"});
    EXPECT_EQ(named.str(), "q318con: Not a Valid *.velt format\nq318con: why\n");
}

// Scripts look for "error: " on every line of a message; blank lines carry nothing.
TEST(StreamPrompter, EveryLineOfAMessageCarriesItsPrefix)
{
    std::ostringstream out;
    ui::StreamPrompter prompter(out);
    // Empty lines are dropped rather than printed with a bare prefix, while indentation and
    // trailing tabs are kept. The detail "a\nb" also splits into two prefixed lines.
    prompter.Message("Connection between Device and PC is open\n\n           !!!  Make Sure\n\n            "
                     "1.Serial Cable is connected.\t\t\n\n",
                     ui::Icon::Stop);
    prompter.Show({"Communication Error\n\n\tPlease Try Again", ui::Icon::None, ui::Buttons::Ok, {}, "a\nb"});
    EXPECT_EQ(out.str(), "error: Connection between Device and PC is open\n"
                         "error:            !!!  Make Sure\n"
                         "error:             1.Serial Cable is connected.\t\t\n"
                         "note: Communication Error\n"
                         "note: \tPlease Try Again\n"
                         "note: a\n"
                         "note: b\n");
}

// A command that failed makes every box it showed an error, whatever the icon; one that
// succeeded keeps the icons' prefixes.
TEST(StreamPrompter, HeldBoxesOfAFailedCommandAreErrors)
{
    // While held, boxes are counted but not written. Release(failed) flushes them, turning every
    // prefix into "error: " when failed is true, and later boxes are written at once.
    for (const bool failed : {true, false}) {
        std::ostringstream out;
        ui::StreamPrompter prompter(out);
        prompter.Hold();
        prompter.Message("Communication Error");
        prompter.Message("Stopped", ui::Icon::Stop);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(prompter.BoxesShown(), 2);
        prompter.Release(failed);
        EXPECT_EQ(out.str(), failed ? "error: Communication Error\nerror: Stopped\n"
                                    : "note: Communication Error\nerror: Stopped\n");
        prompter.Message("Later");
        EXPECT_EQ(out.str().substr(out.str().size() - 12), "note: Later\n");
    }
    // Boxes still held at the end are not lost.
    std::ostringstream out;
    {
        // Destroying the prompter flushes held boxes with their icons' prefixes.
        ui::StreamPrompter prompter(out);
        prompter.Hold();
        prompter.Message("Kept");
    }
    EXPECT_EQ(out.str(), "note: Kept\n");
}

TEST(StreamPrompter, ProgressLineIsClearedBeforeABoxAndAtTheEnd)
{
    std::ostringstream out;
    {
        // With the second argument true, progress text is written without a newline and erased
        // with "\r\033[K" (carriage return, clear to line end) before a box and when its scope
        // ends. With false, no progress text is written at all.
        ui::StreamPrompter prompter(out, true);
        {
            ui::ProgressScope progress(prompter, "Writing ...");
            prompter.Message("Device Configured Successfully");
        }
        ui::ProgressScope progress(prompter, "Reading ...");
    }
    EXPECT_EQ(out.str(), "Writing ...\r\033[Knote: Device Configured Successfully\nReading ...\r\033[K");

    std::ostringstream quiet;
    ui::StreamPrompter notATerminal(quiet, false);
    {
        ui::ProgressScope progress(notATerminal, "Writing ...");
    }
    EXPECT_EQ(quiet.str(), "");
}

TEST(ProgressScope, EndsTheProgressTextOnEveryWayOut)
{
    // The scripted prompter records the text when the scope starts and an empty text when it ends,
    // for the early return as well as the normal one.
    ui::ScriptedPrompter person;
    const auto work = [&](bool early) {
        ui::ProgressScope progress(person, "Reading ...");
        if (early)
            return 1;
        return 0;
    };
    work(true);
    work(false);
    EXPECT_EQ(person.ProgressTexts(), (std::vector<std::string>{"Reading ...", "", "Reading ...", ""}));
}

TEST(SensorFullScales, EverySensorOfTheCatalogueHasOne)
{
    // Every catalogue sensor's maxTemp must equal SensorFullScale for its code and be positive,
    // which keeps the two tables in step. Codes 0, 11 and 20 match no sensor and give 0.
    for (const settings::SensorEntry& s : settings::kThermocouples) {
        EXPECT_GT(link::SensorFullScale(s.code), 0) << s.text;
        EXPECT_EQ(s.maxTemp, link::SensorFullScale(s.code)) << s.text;
    }
    for (const settings::SensorEntry& s : settings::kResistanceThermometers) {
        EXPECT_GT(link::SensorFullScale(s.code), 0) << s.text;
        EXPECT_EQ(s.maxTemp, link::SensorFullScale(s.code)) << s.text;
    }
    EXPECT_EQ(link::SensorFullScale(0), 0);
    EXPECT_EQ(link::SensorFullScale(11), 0);
    EXPECT_EQ(link::SensorFullScale(20), 0);
}
