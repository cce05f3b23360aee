#include "cli/EditCommands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "cli/DialogScript.h"
#include "cli/RecordFormat.h"
#include "document/Q318conDoc.h"
#include "settings/Catalogue.h"
#include "ui/Clock.h"
#include "ui/DialogDriver.h"
#include "ui/StreamPrompter.h"
#include "view/ViewTexts.h"

namespace q318::cli {

namespace {

using settings::kDlgTripTemplate;
using settings::kNotripointTemplate;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string TrimRight(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return std::string(s);
}

std::string Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    return TrimRight(s);
}

const char* CommandName(EditKind k)
{
    switch (k) {
    case EditKind::Params: return "params";
    case EditKind::Set: return "set";
    case EditKind::Trip: return "trip";
    }
    return "";
}

// ---- KEY=VALUE -------------------------------------------------------------------------------

template <std::size_t N>
std::string ConnectionText(const std::array<settings::ConnectionEntry, N>& list, int code)
{
    for (const auto& e : list)
        if (e.code == code)
            return TrimRight(e.text);
    return {};
}

template <std::size_t N>
std::string SensorText(const std::array<settings::SensorEntry, N>& list, int code)
{
    for (const auto& e : list)
        if (e.code == code)
            return TrimRight(e.text);
    return {};
}

enum class Group { List, Box, Edit };

// One key: its group, its rank in the fixed order, and what each value becomes.
struct Key {
    Group group;
    int control = 0;                              // lists and edits
    std::map<std::string, std::string> choices;  // list value -> item text
    std::map<std::string, int> boxes;             // box value -> control id
};

const std::vector<std::pair<std::string, Key>>& ParamsKeys()
{
    using namespace settings;
    using namespace settings::configpar;
    static const std::vector<std::pair<std::string, Key>> keys = [] {
        std::vector<std::pair<std::string, Key>> k;
        auto mv = [](int i) { return TrimRight(kMeasuredVariables[i].text); };
        k.push_back({"input",
                     {Group::List,
                      kMeasuredVariableList,
                      {{"voltage", mv(kVoltage)},
                       {"current", mv(kCurrent)},
                       {"resistance", mv(kResistance)},
                       {"temperature", mv(kTemperature)},
                       {"average", mv(kAverageTemperature)}},
                      {}}});
        k.push_back({"connection",
                     {Group::List,
                      kConnectionList,
                      {{"wf", ConnectionText(kResistanceConnections, 5)},
                       {"wf-din", ConnectionText(kResistanceConnections, 6)},
                       {"2-wire", ConnectionText(kResistanceConnections, 2)},
                       {"3-wire", ConnectionText(kResistanceConnections, 3)},
                       {"4-wire", ConnectionText(kResistanceConnections, 4)},
                       {"tc-internal", ConnectionText(kTemperatureConnections, 7)},
                       {"tc-external", ConnectionText(kTemperatureConnections, 1)},
                       {"rtd-2-wire", ConnectionText(kTemperatureConnections, 2)},
                       {"rtd-3-wire", ConnectionText(kTemperatureConnections, 3)},
                       {"rtd-4-wire", ConnectionText(kTemperatureConnections, 4)}},
                      {}}});
        Key sensor{Group::List, kSensorList, {}, {}};
        const char* couples[] = {"b", "e", "j", "k", "l", "n", "r", "s", "t", "u"};
        for (int i = 0; i < 10; ++i)
            sensor.choices[couples[i]] = SensorText(kThermocouples, i + 1);
        const std::pair<const char*, int> thermometers[] = {{"pt100", 17}, {"pt500", 18}, {"pt1000", 19},
                                                           {"ni100", 21}, {"ni500", 22}, {"ni1000", 23}};
        for (const auto& [name, code] : thermometers)
            sensor.choices[name] = SensorText(kResistanceThermometers, code);
        k.push_back({"sensor", sensor});

        k.push_back({"out2", {Group::Box, 0, {}, {{"current", kOut2Current}, {"voltage", kOut2Voltage}}}});
        k.push_back({"direction", {Group::Box, 0, {}, {{"direct", kDirect}, {"inverse", kInverse}}}});
        k.push_back({"out1", {Group::Box, 0, {}, {{"current", kOut1Current}, {"voltage", kOut1Voltage}}}});
        k.push_back({"characteristic",
                     {Group::Box,
                      0,
                      {},
                      {{"linearized", kLinearized},
                       {"nonlinear", kNonLinear},
                       {"square-root", kSquareRoot},
                       {"power-3/2", kPowerThreeHalves}}}});
        k.push_back({"mains", {Group::Box, 0, {}, {{"50", kFrequency50}, {"60", kFrequency60}}}});
        k.push_back({"open-circuit", {Group::Box, 0, {}, {{"value", kOutputToValue}, {"hold", kOutputHold}}}});
        k.push_back({"relay",
                     {Group::Box,
                      0,
                      {},
                      {{"disabled", kRelayDisabled}, {"energized", kRelayEnergized}, {"deenergized", kRelayDeenergized}}}});
        k.push_back({"lowest-tap", {Group::Box, 0, {}, {{"0", kLowestTapZero}, {"1", kLowestTapOne}}}});

        const std::pair<const char*, int> edits[] = {
            {"low", kLowerLimit},        {"high", kUpperLimit},        {"reference", kThirdValue},
            {"lead", kFourthValue},      {"sensors", kFourthValue},    {"out2-min", kOut2Min},
            {"out2-max", kOut2Max},      {"out2-startup", kOut2Startup}, {"out2-open", kOut2OpenCircuit},
            {"out1-min", kOut1Min},      {"out1-max", kOut1Max},       {"out1-startup", kOut1Startup},
            {"out1-open", kOut1OpenCircuit}, {"highest-tap", kHighestTap}};
        for (const auto& [name, id] : edits)
            k.push_back({name, {Group::Edit, id, {}, {}}});
        return k;
    }();
    return keys;
}

const std::vector<std::pair<std::string, Key>>& TripKeys()
{
    using namespace settings::trip;
    static const std::vector<std::pair<std::string, Key>> keys = {
        {"type", {Group::Box, 0, {}, {{"none", kNotUsed}, {"low", kLowAlarm}, {"high", kHighAlarm}}}},
        {"relay", {Group::Box, 0, {}, {{"energized", kEnergized}, {"deenergized", kDeenergized}}}},
        {"led", {Group::Box, 0, {}, {{"on", kLedOn}, {"off", kLedOff}}}},
        {"point", {Group::Edit, kTripPoint, {}, {}}},
        {"hysteresis", {Group::Edit, kHysteresis, {}, {}}},
        {"on-delay", {Group::Edit, kEnergizingDelay, {}, {}}},
        {"off-delay", {Group::Edit, kDeenergizingDelay, {}, {}}},
    };
    return keys;
}

}  // namespace

PairScript ScriptForPairs(EditKind kind, const std::vector<std::string>& pairs, bool withOk)
{
    const auto& keys = kind == EditKind::Trip ? TripKeys() : ParamsKeys();
    std::map<std::size_t, std::string> values;  // rank -> value; a repeated key keeps its last value
    for (const std::string& pair : pairs) {
        const auto eq = pair.find('=');
        if (eq == std::string::npos)
            return {{}, "'" + pair + "' is not KEY=VALUE"};
        const std::string key = Lower(Trim(pair.substr(0, eq)));
        const std::string value = pair.substr(eq + 1);
        const auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
        if (it == keys.end())
            return {{}, "unknown key '" + pair.substr(0, eq) + "' for " + CommandName(kind)};
        const Key& k = it->second;
        const std::string v = Lower(Trim(value));
        if ((k.group == Group::List && !k.choices.count(v)) || (k.group == Group::Box && !k.boxes.count(v)))
            return {{}, "unknown value '" + value + "' for " + key};
        values[static_cast<std::size_t>(it - keys.begin())] = k.group == Group::Edit ? value : v;
    }
    PairScript script;
    for (const auto& [rank, value] : values) {
        const Key& k = keys[rank].second;
        switch (k.group) {
        case Group::List: script.lines.push_back("select-text " + std::to_string(k.control) + " " + k.choices.at(value)); break;
        case Group::Box: script.lines.push_back("click " + std::to_string(k.boxes.at(value))); break;
        case Group::Edit: script.lines.push_back("type " + std::to_string(k.control) + " " + value); break;
        }
    }
    if (withOk)
        script.lines.push_back("ok");
    return script;
}

namespace {

// ---- The person --------------------------------------------------------------------------------

// Plays the script on the dialog the command is about; the device selection gets the device
// asked for, the read-only trip point its OK. Boxes go to stderr as always, and are kept.
class ScriptPrompter : public ui::StreamPrompter {
public:
    explicit ScriptPrompter(bool json) : ui::StreamPrompter(std::cerr), json_(json) {}

    int target = 0;                     // template id of the dialog the script is for
    std::vector<ScriptAction> actions;
    std::optional<int> deviceBox;       // the device selection's box to click
    std::function<void()> onRefresh;

    bool targetRan = false;
    bool targetOk = false;
    bool unavailable = false;
    bool refused = false;               // left open after a box
    const ScriptAction* impossible = nullptr;
    std::vector<ui::MessageBox> boxes;
    std::vector<nlohmann::ordered_json> snapshots;

    ui::Answer Show(const ui::MessageBox& box) override
    {
        boxes.push_back(box);
        return ui::StreamPrompter::Show(box);
    }

    void RefreshViews() override
    {
        if (onRefresh)
            onRefresh();
    }

    int RunModal(ui::Dialog& dialog) override
    {
        ui::DialogDriver d(dialog, *this);
        if (!d.Open())
            return d.Result();
        const int id = dialog.Template().id;
        if (id == kNotripointTemplate) {
            unavailable = true;
            d.PressOk();
        } else if (id == settings::kDeviceSelctTemplate && deviceBox) {
            d.Click(*deviceBox);
            d.PressOk();
        } else if (id == target && !targetRan) {
            targetRan = true;
            Play(d, dialog);
        }
        if (d.IsOpen())
            d.Abandon(ui::kIdCancel);
        return d.Result();
    }

private:
    void Play(ui::DialogDriver& d, ui::Dialog& dialog)
    {
        const std::size_t boxesBefore = boxes.size();
        ScriptHost host;
        host.show = [&] {
            snapshots.push_back(SnapshotJson(dialog));
            if (!json_)
                std::fputs(SnapshotLines(dialog).c_str(), stdout);
        };
        if (PlayScript(d, actions, host, &impossible) == ScriptEnd::NotPossible) {
            d.Abandon(ui::kIdCancel);
            return;
        }
        if (d.IsOpen())
            refused = boxes.size() > boxesBefore;
        else
            targetOk = d.Result() == ui::kIdOk;
    }

    bool json_;
};

class Edit {
public:
    explicit Edit(const EditRequest& r) : r_(r), prompter_(r.json), doc_(prompter_, clock_) {}

    int Run()
    {
        if (r_.printScript) {
            const PairScript s = ScriptForPairs(r_.kind, r_.pairs, true);
            if (!s.error.empty())
                return Usage(s.error);
            for (const auto& line : s.lines)
                std::printf("%s\n", line.c_str());
            return kExitOk;
        }
        if (r_.kind == EditKind::Params && !r_.pairs.empty())
            return Usage("params takes no KEY=VALUE pairs (use set)");
        if (r_.kind == EditKind::Trip && r_.device)
            return Usage("trip takes no --device");
        if (r_.device) {
            const std::map<std::string, int> boxes = {
                {"q318", settings::kIdQ318Box}, {"hx40b", settings::kIdHx40bBox}, {"kvt", settings::kIdKvtBox}};
            const auto it = boxes.find(*r_.device);
            if (it == boxes.end())
                return Usage("unknown device '" + *r_.device + "' (q318, hx40b or kvt)");
            prompter_.deviceBox = it->second;
        }

        // The script: pairs first, then the script's own lines; "ok" closes the pairs only alone.
        std::vector<std::string> lines;
        if (!r_.pairs.empty() || r_.kind == EditKind::Set) {
            const PairScript s = ScriptForPairs(r_.kind, r_.pairs, !r_.script);
            if (!s.error.empty())
                return Usage(s.error);
            lines = s.lines;
        }
        std::string text;
        for (const auto& line : lines)
            text += line + "\n";
        if (r_.script) {
            std::string error;
            const auto scriptText = ReadScriptText(*r_.script, &error);
            if (!scriptText)
                return Fail(error);
            text += *scriptText;
        }
        if (lines.empty() && !r_.script)  // nothing to do: show what the dialog holds
            text = "show\n";
        ScriptAction bad;
        const auto actions = ParseScript(text, nullptr, &bad);
        if (!actions)
            return NotPossible(bad.lineNumber, bad.line);
        prompter_.actions = *actions;

        if (doc_.OpenDocumentFile(r_.file) != document::Outcome::Done)
            return Emit("error", kExitUsage);
        prompter_.onRefresh = [this] { view_.Rebuild(doc_.Comm); };
        prompter_.RefreshViews();  // as the window does after opening a file

        if (r_.kind == EditKind::Trip) {
            prompter_.target = kDlgTripTemplate;
            doc_.OnTripPoint();
        } else {
            prompter_.target = settings::kConfigParTemplate;
            if (r_.device)
                doc_.OnDevice();  // which goes on to the parameter settings, as in the window
            if (!prompter_.targetRan)
                doc_.OnParameterSettings();
        }

        if (prompter_.impossible)
            return NotPossible(prompter_.impossible->lineNumber, prompter_.impossible->line);
        if (prompter_.unavailable)
            return Emit("unavailable", kExitDevice);
        if (!prompter_.targetOk)
            return Emit(prompter_.refused ? "refused" : "cancelled", kExitDevice);
        if (r_.out) {
            if (doc_.SaveDocumentFile(*r_.out) != document::Outcome::Done)
                return Emit("error", kExitUsage);
            saved_ = *r_.out;
        }
        return Emit("ok", kExitOk);
    }

private:
    int Usage(const std::string& why)
    {
        std::fprintf(stderr, "q318cli: %s\nTry 'q318cli --help'.\n", why.c_str());
        return Emit("error", kExitUsage);
    }

    int Fail(const std::string& why)
    {
        std::fprintf(stderr, "error: %s\n", why.c_str());
        return Emit("error", kExitUsage);
    }

    int NotPossible(int line, const std::string& text)
    {
        return Fail("script line " + std::to_string(line) + ": " + text + ": not possible");
    }

    int Emit(const char* result, int status)
    {
        if (!r_.json)
            return status;
        nlohmann::ordered_json out;
        out["command"] = CommandName(r_.kind);
        out["result"] = result;
        out["boxes"] = nlohmann::ordered_json::array();
        for (const ui::MessageBox& b : prompter_.boxes)
            out["boxes"].push_back(BoxJson(b));
        out["snapshots"] = prompter_.snapshots;
        // The record exactly as dump --json writes it.
        out["record"] = FileOpen() ? nlohmann::ordered_json::parse(DumpJson(doc_.Comm)) : nullptr;
        out["saved"] = saved_ ? nlohmann::ordered_json(*saved_) : nullptr;
        std::fputs((out.dump() + "\n").c_str(), stdout);
        return status;
    }

    bool FileOpen() const { return static_cast<bool>(prompter_.onRefresh); }

    const EditRequest& r_;
    ScriptPrompter prompter_;
    ui::RealClock clock_;
    document::CQ318conDoc doc_;
    view::TextBuilder view_;
    std::optional<std::string> saved_;
};

}  // namespace

int RunEdit(const EditRequest& request)
{
    Edit edit(request);
    return edit.Run();
}

}  // namespace q318::cli
