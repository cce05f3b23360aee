// The dialog commands of q318cli report their boxes and snapshots in one shape, so a caller
// reads params, simulate and zero-span alike.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/ConfigFile.h"
#include "link/ConfigRecord.h"
#include "settings/ConfigPar.h"
#include "support/Process.h"
#include "support/TempDir.h"

using namespace q318;

namespace {

using Json = nlohmann::ordered_json;

testsupport::RunResult Cli(std::vector<std::string> args)
{
    args.insert(args.begin(), Q318_CLI_PATH);
    return testsupport::Run(args);
}

// Collects the object's keys in stored order. Json is ordered_json, so that is the order the CLI
// wrote them, and the comparisons below check key order as well as key names.
std::vector<std::string> Keys(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// The key lists of the first box and of every control of the first snapshot.
struct Shape {
    std::vector<std::string> box;
    std::vector<std::string> snapshot;
    std::vector<std::string> control;
};

// Looks only at the first box and the first snapshot. An empty "boxes" or "snapshots" array leaves
// the matching list empty, so a report without a box compares as an empty key list.
Shape ShapeOf(const Json& report)
{
    Shape s;
    if (!report["boxes"].empty())
        s.box = Keys(report["boxes"][0]);
    if (!report["snapshots"].empty()) {
        const Json& shot = report["snapshots"][0];
        s.snapshot = Keys(shot);
        // Every control of the snapshot must have the same keys as the one before it. A mismatch
        // fails with that control's id, and s.control ends up as the last control's keys.
        for (const auto& [id, control] : shot["controls"].items()) {
            const auto keys = Keys(control);
            EXPECT_TRUE(s.control.empty() || s.control == keys) << id;
            s.control = keys;
        }
    }
    return s;
}

// Starts q318sim for one device and keeps it running for the object's lifetime. The first line the
// simulator prints within 5 s is taken as its port path, or an empty string if none arrives, which
// each test asserts against before use.
class ScriptedSimulator {
public:
    explicit ScriptedSimulator(const std::string& device) : process_({Q318_SIM_PATH, "--device", device})
    {
        path_ = process_.ReadLine(5000).value_or("");
    }
    const std::string& Path() const { return path_; }

private:
    testsupport::BackgroundProcess process_;
    std::string path_;
};

}  // namespace

TEST(ScriptShapeCli, EditSimulateAndZeroSpanReportBoxesAndSnapshotsAlike)
{
    testsupport::TempDir dir;
    link::ConfigRecord record;
    link::ApplyDocumentDefaults(record);
    // The device bits come from the record's own DeviceType after the document defaults are
    // applied, so the file matches whatever device those defaults choose.
    record.Out2Flags = link::WithDeviceBits(record.Out2Flags, record.DeviceType);
    const std::string file = dir.File("in.velt");
    // WriteFileAtomically reports failure through its returned string, and the assertion treats an
    // empty string as success.
    ASSERT_EQ(document::WriteFileAtomically(file, document::StoreConfiguration(record)), "");
    const std::string script = dir.File("script.txt");
    std::ofstream(script) << "show\nexit\n";
    const std::string refused = dir.File("refused.txt");
    // This script types 99999 into the upper-limit control, shows the dialog, then presses ok. The
    // refusal makes params exit with status 1 and report a box.
    std::ofstream(refused) << "type " << settings::configpar::kUpperLimit << " 99999\nshow\nok\n";

    // The editing commands are the reference: a refusal box and a snapshot.
    const auto edit = Cli({"params", file, "--script", refused, "--json"});
    ASSERT_EQ(edit.status, 1) << edit.err;
    const Shape reference = ShapeOf(Json::parse(edit.out));
    // These three key lists are the reference. Every other command's box, snapshot and control
    // keys must equal them exactly, order included.
    EXPECT_EQ(reference.box, (std::vector<std::string>{"icon", "caption", "text", "detail"}));
    EXPECT_EQ(reference.snapshot, (std::vector<std::string>{"controls"}));
    EXPECT_EQ(reference.control, (std::vector<std::string>{"kind", "text", "checked", "enabled", "visible", "readOnly",
                                                           "inert", "items", "selection"}));

    // simulate: the DIP switch note of a mode change and a snapshot of Output Simulation.
    {
        const std::string drive = dir.File("drive.txt");
        std::ofstream(drive) << "type 1004 12\nclick 1116\nclick 1121\nshow\nexit\n";
        ScriptedSimulator sim("q318");
        ASSERT_FALSE(sim.Path().empty());
        // The simulate script leads to a DIP switch box, and its show adds the snapshot that
        // ShapeOf reads.
        const auto r = Cli({"simulate", "--port", sim.Path(), "--script", drive, "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Shape s = ShapeOf(Json::parse(r.out));
        EXPECT_EQ(s.box, reference.box);
        EXPECT_EQ(s.snapshot, reference.snapshot);
        EXPECT_EQ(s.control, reference.control);
    }

    // zero-span: a snapshot of Adjustment Zero/Span, and the box of a port that is not there.
    {
        ScriptedSimulator sim("q318");
        ASSERT_FALSE(sim.Path().empty());
        // zero-span on output 1 runs a plain show/exit script, so its report has a snapshot, and
        // the test checks the result field as ok.
        const auto r = Cli({"zero-span", "1", "--port", sim.Path(), "--script", script, "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Json report = Json::parse(r.out);
        EXPECT_EQ(report["result"], "ok");
        const Shape s = ShapeOf(report);
        EXPECT_EQ(s.snapshot, reference.snapshot);
        EXPECT_EQ(s.control, reference.control);
    }
    // The port path cannot exist, so no device is reached. The command still exits 1 with a JSON
    // report whose box has the reference keys.
    const auto missing = Cli({"zero-span", "1", "--port", "/nonexistent/q318", "--json"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(ShapeOf(Json::parse(missing.out)).box, reference.box);
}

TEST(ScriptShapeCli, ZeroSpanReportsAnImpossibleLineAsTheEditingCommandsDo)
{
    testsupport::TempDir dir;
    const std::string script = dir.File("script.txt");
    std::ofstream(script) << "# not on this dialog\nclick 4242\n";
    ScriptedSimulator sim("q318");
    ASSERT_FALSE(sim.Path().empty());
    const auto r = Cli({"zero-span", "1", "--port", sim.Path(), "--script", script});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "error: script line 2: click 4242: not possible\n");
}
