/*
 * Runs the params, set and trip commands by driving the document's own dialogs. KEY=VALUE pairs
 * become script lines (select-text, click, type and a closing ok), which a ScriptPrompter plays
 * when the target dialog is run modally. Edit opens the file, starts the dialog through the
 * document, and turns the prompter's flags into an exit status and, with JSON on, one result
 * object. When a pair's line cannot be played, Explainer re-runs the request in trial Edits with
 * other pairs or another device, and names the smallest change that lets it through. A key's rank
 * in its table, not the command-line order, decides the order of the script lines.
 */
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
    // Keys and list or box values are matched without regard to case through this.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string TrimRight(std::string_view s)
{
    // Table texts are compared without their trailing whitespace.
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
    // The result for a value outside the three kinds.
    return "";
}

// ---- KEY=VALUE -------------------------------------------------------------------------------

template <std::size_t N>
std::string ConnectionText(const std::array<settings::ConnectionEntry, N>& list, int code)
{
    // Entries are found by code, not by position. An unknown code gives an empty text, which then
    // matches no list item.
    for (const auto& e : list)
        if (e.code == code)
            return TrimRight(e.text);
    return {};
}

template <std::size_t N>
std::string SensorText(const std::array<settings::SensorEntry, N>& list, int code)
{
    // The same search by code, over a sensor table.
    for (const auto& e : list)
        if (e.code == code)
            return TrimRight(e.text);
    return {};
}

// List keys pick an item by its text in a list control, Box keys click one option control, and
// Edit keys type into an edit control.
enum class Group { List, Box, Edit };

// One key: its group, its rank in the fixed order, and what each value becomes.
struct Key {
    Group group;
    // Left at 0 for boxes, because each box value carries its own control id.
    int control = 0;                              // lists and edits
    // std::map, so iteration over values (in ValueNames, WayOut and CurrentValue) is alphabetical.
    std::map<std::string, std::string> choices;  // list value -> item text
    std::map<std::string, int> boxes;             // box value -> control id
};

const std::vector<std::pair<std::string, Key>>& ParamsKeys()
{
    using namespace settings;
    using namespace settings::configpar;
    // Built once on first use. The push order is each key's rank: lists first, then boxes, then
    // edits, and ScriptForPairs plays them in that order.
    static const std::vector<std::pair<std::string, Key>> keys = [] {
        std::vector<std::pair<std::string, Key>> k;
        // Indexes kMeasuredVariables by position, unlike ConnectionText, which searches by code.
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
        // Thermocouple codes are taken as 1 to 10 in the order of the letter list: "b" is code 1
        // and "u" is code 10.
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

        // lead and sensors both type into the same edit control; sensors ranks later, so with both
        // given its text is typed last.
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
    // Rank order: type, relay, led, then the four edits.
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

using KeyTable = std::vector<std::pair<std::string, Key>>;

const KeyTable& KeysOf(EditKind kind)
{
    // params and set share one table; only trip has its own.
    return kind == EditKind::Trip ? TripKeys() : ParamsKeys();
}

const Key* FindKey(const KeyTable& keys, const std::string& name)
{
    for (const auto& [n, k] : keys)
        if (n == name)
            return &k;
    return nullptr;
}

std::string KeyNames(const KeyTable& keys)
{
    std::string out;
    for (const auto& [name, k] : keys)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

// The values of a list or box key, in the order people read them (the table's order for
// boxes and lists is alphabetical; the device's lists keep their own order in the dialog).
std::string ValueNames(const Key& k)
{
    std::string out;
    if (k.group == Group::List)
        for (const auto& [value, text] : k.choices)
            out += (out.empty() ? "" : ", ") + value;
    else
        for (const auto& [value, box] : k.boxes)
            out += (out.empty() ? "" : ", ") + value;
    return out;
}

}  // namespace

PairScript ScriptForPairs(EditKind kind, const std::vector<std::string>& pairs, bool withOk)
{
    const auto& keys = kind == EditKind::Trip ? TripKeys() : ParamsKeys();
    std::map<std::size_t, std::string> values;  // rank -> value; a repeated key keeps its last value
    for (const std::string& pair : pairs) {
        // Only the first '=' splits, so a value may contain '='; "low=1=2" sets low to "1=2".
        const auto eq = pair.find('=');
        if (eq == std::string::npos)
            return {{}, "'" + pair + "' is not KEY=VALUE", {}};
        // Keys are trimmed and lowercased, so " Input =voltage" matches input. The error message
        // below still quotes the key as typed.
        const std::string key = Lower(Trim(pair.substr(0, eq)));
        const std::string value = pair.substr(eq + 1);
        const auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
        if (it == keys.end())
            return {{}, "unknown key '" + pair.substr(0, eq) + "' for " + CommandName(kind) + "; keys: " + KeyNames(keys), {}};
        const Key& k = it->second;
        const std::string v = Lower(Trim(value));
        if ((k.group == Group::List && !k.choices.count(v)) || (k.group == Group::Box && !k.boxes.count(v)))
            return {{}, "unknown value '" + value + "' for " + key + "; one of: " + ValueNames(k), {}};
        // Edit values keep the exact text after '=', blanks and case included. List and box values
        // are stored trimmed and lowercased, ready for the table lookups below.
        values[static_cast<std::size_t>(it - keys.begin())] = k.group == Group::Edit ? value : v;
    }
    PairScript script;
    // The map is walked in rank order, whatever the command-line order. Example: "high=5
    // input=voltage" gives the select-text line for input before the type line for high.
    for (const auto& [rank, value] : values) {
        const Key& k = keys[rank].second;
        switch (k.group) {
        // The item is named by its text, so its position in the dialog's list does not matter.
        case Group::List: script.lines.push_back("select-text " + std::to_string(k.control) + " " + k.choices.at(value)); break;
        case Group::Box: script.lines.push_back("click " + std::to_string(k.boxes.at(value))); break;
        case Group::Edit: script.lines.push_back("type " + std::to_string(k.control) + " " + value); break;
        }
        // origins runs parallel to lines: origins[i] is the pair that made lines[i], and the empty
        // pair added below marks the closing ok.
        script.origins.emplace_back(keys[rank].first, value);
    }
    if (withOk) {
        script.lines.push_back("ok");
        script.origins.emplace_back();
    }
    return script;
}

namespace {

// ---- The person --------------------------------------------------------------------------------

// Plays the script on the dialog the command is about; the device selection gets the device
// asked for, the read-only trip point its OK. Boxes go to stderr as always, and are kept.
class ScriptPrompter : public ui::StreamPrompter {
public:
    // A trial passes a stream that drops everything, so its boxes are recorded but not written.
    explicit ScriptPrompter(bool json, std::ostream& boxes = std::cerr) : ui::StreamPrompter(boxes), json_(json) {}

    // RunModal compares each dialog's template id with this to decide where the script plays.
    int target = 0;                     // template id of the dialog the script is for
    std::vector<ScriptAction> actions;
    std::optional<int> deviceBox;       // the device selection's box to click
    std::function<void()> onRefresh;

    // Result flags, read by Edit after the document's command returns.
    bool targetRan = false;
    bool targetOk = false;
    bool unavailable = false;
    bool refused = false;               // left open after a box
    // Points into `actions`; set by PlayScript when it stops at a line it cannot play.
    const ScriptAction* impossible = nullptr;
    // Told the dialog as it stands when a line cannot be played, before the dialog goes.
    std::function<void(const ui::DialogDriver&, const ScriptAction&)> onImpossible;
    int refusedAt = ui::kIdStatic;      // the control that had the focus when OK was refused
    bool quiet = false;                 // no snapshots on stdout (trial runs)
    std::vector<ui::MessageBox> boxes;
    std::vector<nlohmann::ordered_json> snapshots;

    // Every box is recorded for the JSON result before the base class writes it out.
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
        // Every modal dialog the document runs comes through here. When the driver cannot open it,
        // the driver's result is returned as it stands.
        ui::DialogDriver d(dialog, *this);
        if (!d.Open())
            return d.Result();
        const int id = dialog.Template().id;
        // The no-trip-point dialog is acknowledged, and it marks the whole run unavailable.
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
        // Any dialog still open, including one the script left open, is closed with the Cancel id.
        if (d.IsOpen())
            d.Abandon(ui::kIdCancel);
        return d.Result();
    }

private:
    void Play(ui::DialogDriver& d, ui::Dialog& dialog)
    {
        // The box count taken before the run tells a refusal that showed a box apart from a script
        // that merely ended with the dialog open.
        const std::size_t boxesBefore = boxes.size();
        ScriptHost host;
        // show always takes a JSON snapshot, and prints the line form only when neither JSON
        // output nor quiet mode is on.
        host.show = [&] {
            snapshots.push_back(SnapshotJson(dialog));
            if (!json_ && !quiet)
                std::fputs(SnapshotLines(dialog).c_str(), stdout);
        };
        if (PlayScript(d, actions, host, &impossible) == ScriptEnd::NotPossible) {
            // onImpossible sees the dialog before it is cancelled, so Explainer can read the
            // controls as they stood.
            if (onImpossible)
                onImpossible(d, *impossible);
            d.Abandon(ui::kIdCancel);
            return;
        }
        if (d.IsOpen()) {
            // Still open after the last line: refused only when a box appeared during the run. The
            // focused control is kept so NameRefusedKey can name the key.
            refused = boxes.size() > boxesBefore;
            refusedAt = d.GetControls().Focus();
        } else
            targetOk = d.Result() == ui::kIdOk;
    }

    bool json_;
};

std::string RightTrimmedText(std::string s)
{
    // Only trailing spaces go, so list items compare with the table texts.
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// What a list or box key holds in the open dialog, as its value; empty when it cannot be told.
std::string CurrentValue(const Key& k, const ui::Controls& c, const std::string& given)
{
    // For a box key, the given value wins when its box is checked. Otherwise the first checked,
    // visible box in alphabetical value order wins.
    if (k.group == Group::Box) {
        if (k.boxes.count(given) && c.Checked(k.boxes.at(given)))
            return given;
        for (const auto& [value, box] : k.boxes)
            if (c.Exists(box) && c.Visible(box) && c.Checked(box))
                return value;
        return {};
    }
    if (k.group != Group::List || !c.Exists(k.control) || !c.Visible(k.control))
        return {};
    const auto& items = c.Items(k.control);
    const int selection = c.Selection(k.control);
    // No selection (-1) or an index past the items gives an empty value.
    if (selection < 0 || selection >= static_cast<int>(items.size()))
        return {};
    const std::string text = RightTrimmedText(items[static_cast<std::size_t>(selection)]);
    // When several values share the selected item's text, the one given on the command line is
    // preferred.
    if (k.choices.count(given) && k.choices.at(given) == text)
        return given;
    for (const auto& [value, t] : k.choices)
        if (t == text)
            return value;
    return {};
}

// Why a control cannot be worked now, in a few words.
std::string WhyNot(const ui::Controls& c, int id)
{
    // Checked from coarsest to finest, so the first failing condition names the reason. The last
    // text is for a control that looks usable but still did not take the line.
    if (!c.Exists(id))
        return "it is not in this dialog";
    if (!c.Visible(id))
        return "it is not shown for this configuration";
    if (!c.Enabled(id))
        return "it is not in use for this configuration";
    if (c.ReadOnly(id))
        return "it is read-only for this configuration";
    return "the dialog does not take it";
}

// A set/trip line the dialog cannot take, explained by its key: what stands in the way and,
// when one or two other pairs or another device would let it through, those.
struct Explainer {
    // A reference, so an Explainer must not outlive the request it explains.
    const EditRequest& request;
    // A trial run of the request with other pairs (and another device, when given).
    std::function<bool(const std::vector<std::string>& pairs, const std::optional<std::string>& device)> plays;

    std::string Explain(const std::string& key, const std::string& value, const ui::Controls& c) const
    {
        const KeyTable& keys = KeysOf(request.kind);
        // Keys here come from origins, which only holds table keys, so FindKey finds them.
        const Key& k = *FindKey(keys, key);
        const std::string pair = key + "=" + value;
        std::string what = k.group == Group::Edit ? key + " cannot be set" : pair + " cannot be chosen";
        // The list is usable but lacks the item. The message lists the values whose texts are
        // among its items, in the list's own order, with the deciding list key as context.
        if (k.group == Group::List && c.Exists(k.control) && c.Visible(k.control) && c.Enabled(k.control)) {
            // The list is there, without this item: say what it offers.
            std::string offered;
            for (const auto& item : c.Items(k.control))
                for (const auto& [v, text] : k.choices)
                    if (text == RightTrimmedText(item))
                        offered += (offered.empty() ? "" : ", ") + v;
            const std::string context = Context(key, c);
            const std::string out = pair + " is not offered" + (context.empty() ? "" : " for " + context);
            // When no item of the list matches a table text, the message falls through to WhyNot
            // and the searches below.
            if (!offered.empty())
                return out + "; one of: " + offered;
            what = out;
        }
        // A box reason comes from the control of the value's own option; list and edit reasons
        // come from the key's control.
        const std::string why = WhyNot(c, k.group == Group::Box ? k.boxes.at(Lower(value)) : k.control);
        // A device that takes the request unchanged is suggested before any search for other
        // pairs.
        if (const auto device = OtherDevice())
            return what + ": " + why + " (add --device " + *device + ")";
        auto way = WayOut(key);
        if (!way)
            return what + ": " + why;
        // The found pairs are put in table-rank order for the message.
        std::sort(way->begin(), way->end(), [&](const auto& a, const auto& b) { return Rank(a.first) < Rank(b.first); });
        // What stands in the way now, and what would let the pair through.
        std::string now, add, use;
        for (const auto& [otherKey, otherValue] : *way) {
            const std::string current = CurrentValue(*FindKey(keys, otherKey), c, Given(otherKey));
            // A current value is named only when it differs from the proposed one and is not
            // already in the message. Example: input=current now and input=temperature proposed
            // adds "while input=current".
            if (!current.empty() && current != otherValue && what.find(otherKey + "=" + current) == std::string::npos)
                now += (now.empty() ? "" : ", ") + otherKey + "=" + current;
            // Keys the command did not give go under "add"; keys it gave go under "use ...
            // instead".
            std::string& list = Given(otherKey).empty() ? add : use;
            list += (list.empty() ? "" : " ") + otherKey + "=" + otherValue;
        }
        std::string change = add.empty() ? "" : "add " + add;
        if (!use.empty())
            change += (change.empty() ? "use " : " and use ") + use + " instead";
        // Result shape: "KEY cannot be set while A=x (add B=y and use A=z instead)".
        return what + (now.empty() ? "" : " while " + now) + " (" + change + ")";
    }

private:
    std::size_t Rank(const std::string& key) const
    {
        const KeyTable& keys = KeysOf(request.kind);
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i].first == key)
                return i;
        // An unknown key ranks after every table key.
        return keys.size();
    }

    // The parameter settings of another device that take the request as it is.
    std::optional<std::string> OtherDevice() const
    {
        // Only for params and set with no device given. Devices are tried in this fixed order, and
        // the first one that plays the pairs unchanged is named.
        if (request.kind == EditKind::Trip || request.device)
            return std::nullopt;
        for (const char* device : {"kvt", "hx40b", "q318"})
            if (plays(request.pairs, std::string(device)))
                return std::string(device);
        return std::nullopt;
    }

    std::string Given(const std::string& key) const
    {
        // The last occurrence of a key wins, as in ScriptForPairs. The value is trimmed and
        // lowercased, and empty when the key was not given.
        std::string value;
        for (const auto& p : request.pairs) {
            const auto eq = p.find('=');
            if (eq != std::string::npos && Lower(Trim(p.substr(0, eq))) == key)
                value = Lower(Trim(p.substr(eq + 1)));
        }
        return value;
    }

    // The list key before this one that decides what it offers, as KEY=VALUE.
    std::string Context(const std::string& key, const ui::Controls& c) const
    {
        const KeyTable& keys = KeysOf(request.kind);
        std::string context;
        // Walks the list keys ranked before `key`; the last one with a readable current value
        // becomes the context.
        for (const auto& [name, k] : keys) {
            if (name == key)
                break;
            if (k.group != Group::List)
                continue;
            if (const std::string now = CurrentValue(k, c, Given(name)); !now.empty())
                context = name + "=" + now;
        }
        return context;
    }

    using Change = std::vector<std::pair<std::string, std::string>>;

    // The request with these keys set to these values instead.
    std::vector<std::string> With(const Change& change) const
    {
        std::vector<std::string> pairs;
        // Pairs for changed keys are dropped, and a pair without '=' gets the key "" and is kept.
        // The changes are then appended; their order does not matter, since ScriptForPairs sorts
        // by rank.
        for (const auto& p : request.pairs) {
            const auto eq = p.find('=');
            const std::string k = eq == std::string::npos ? std::string() : Lower(Trim(p.substr(0, eq)));
            if (std::none_of(change.begin(), change.end(), [&](const auto& c) { return c.first == k; }))
                pairs.push_back(p);
        }
        for (const auto& [k, v] : change)
            pairs.push_back(k + "=" + v);
        return pairs;
    }

    // One other KEY=VALUE, or else two, that let the whole request through up to the dialog's
    // OK: option boxes first (they switch single fields), then the lists nearest to the key.
    std::optional<Change> WayOut(const std::string& key) const
    {
        const KeyTable& keys = KeysOf(request.kind);
        std::vector<std::pair<std::string, std::string>> candidates;  // in the order tried
        // Each key contributes every value except the one the command gave, in alphabetical order.
        auto add = [&](const std::pair<std::string, Key>& entry) {
            const std::string given = Given(entry.first);
            if (entry.second.group == Group::Box) {
                for (const auto& [v, box] : entry.second.boxes)
                    if (v != given)
                        candidates.emplace_back(entry.first, v);
            } else {
                for (const auto& [v, text] : entry.second.choices)
                    if (v != given)
                        candidates.emplace_back(entry.first, v);
            }
        };
        // Boxes go first in table order, then lists from the highest rank down.
        for (const auto& entry : keys)
            if (entry.second.group == Group::Box && entry.first != key)
                add(entry);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            if (it->second.group == Group::List && it->first != key)
                add(*it);
        // Each candidate costs one trial run: a fresh Edit that opens the file again and runs the
        // dialogs.
        for (const auto& c : candidates)
            if (plays(With({c}), request.device))
                return Change{c};
        // Two at once: a list (what is measured and how) with anything else.
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            // Pairs start with a list value and add any other key's value. The first pair that
            // plays is returned, and the number of trials grows with the square of the candidate
            // count.
            if (FindKey(keys, candidates[i].first)->group != Group::List)
                continue;
            for (std::size_t j = 0; j < candidates.size(); ++j)
                if (candidates[j].first != candidates[i].first &&
                    plays(With({candidates[i], candidates[j]}), request.device))
                    return Change{candidates[i], candidates[j]};
        }
        return std::nullopt;
    }
};

class Edit {
public:
    // A trial writes its boxes to a stream with no buffer and keeps snapshots off stdout, so
    // nothing of it appears.
    explicit Edit(const EditRequest& r, bool trial = false)
        : r_(r), prompter_(r.json, trial ? NullStream() : std::cerr), doc_(prompter_, clock_)
    {
        prompter_.quiet = trial;
    }

    // A trial: whether every KEY=VALUE line of the request plays on the dialog (nothing is
    // printed or saved).
    bool Plays()
    {
        // Built without the closing ok, so the dialog ends cancelled and the trial saves nothing.
        const PairScript s = ScriptForPairs(r_.kind, r_.pairs, false);
        if (!s.error.empty())
            return false;
        std::string text;
        for (const auto& line : s.lines)
            text += line + "\n";
        const auto actions = ParseScript(text, nullptr);
        if (!actions || doc_.OpenDocumentFile(r_.file) != document::Outcome::Done)
            return false;
        prompter_.actions = *actions;
        if (r_.device)
            prompter_.deviceBox = DeviceBox(*r_.device);
        RunDialogs();
        // True only when the target dialog ran, no line failed, and the no-trip-point dialog did
        // not appear.
        return prompter_.targetRan && !prompter_.impossible && !prompter_.unavailable;
    }

    int Run()
    {
        // With printScript set, only the generated lines are printed, ok included; the file is
        // never opened.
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
        // The device name is checked before any file is opened, so a misspelt name is a usage
        // error.
        if (r_.device) {
            prompter_.deviceBox = DeviceBox(*r_.device);
            if (!prompter_.deviceBox)
                return Usage("unknown device '" + *r_.device + "' (q318, hx40b or kvt)");
        }

        // The script: pairs first, then the script's own lines; "ok" closes the pairs only alone.
        std::vector<std::string> lines;
        // set runs this even with no pairs, which gives just "ok", or nothing when a script file
        // follows.
        if (!r_.pairs.empty() || r_.kind == EditKind::Set) {
            const PairScript s = ScriptForPairs(r_.kind, r_.pairs, !r_.script);
            if (!s.error.empty())
                return Usage(s.error);
            lines = s.lines;
            // Pair lines come first, one per line, so script line N is origins_[N-1]. Lines from a
            // script file fall past the end of origins_, and the closing ok falls on its empty
            // entry.
            origins_ = s.origins;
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
        // A bad script-file line is reported with its number in the combined text, so that number
        // is offset by the count of pair lines.
        if (!actions)
            return NotPossible(bad.lineNumber, bad.line);
        prompter_.actions = *actions;

        if (doc_.OpenDocumentFile(r_.file) != document::Outcome::Done)
            return Emit("error", kExitUsage);
        // Setting onRefresh also marks the file as open for FileOpen in Emit.
        prompter_.onRefresh = [this] {
            view_.Rebuild(doc_.Record);
            doc_.ViewShown();
        };
        prompter_.RefreshViews();  // as the window does after opening a file

        // A KEY=VALUE line the dialog cannot take is told by its key, with the way out.
        std::string explained;
        // Captures `explained` by reference; the lambda only runs inside RunDialogs below, while
        // `explained` is alive.
        prompter_.onImpossible = [&](const ui::DialogDriver& d, const ScriptAction& a) {
            const std::size_t index = static_cast<std::size_t>(a.lineNumber) - 1;
            if (index >= origins_.size() || origins_[index].first.empty())
                return;
            // Each trial builds a whole new Edit with the changed pairs and no script file,
            // leaving this run's document and prompter untouched.
            Explainer explainer{r_, [this](const std::vector<std::string>& pairs, const std::optional<std::string>& device) {
                                    EditRequest trial = r_;
                                    trial.pairs = pairs;
                                    trial.device = device;
                                    trial.script.reset();
                                    return Edit(trial, true).Plays();
                                }};
            explained = explainer.Explain(origins_[index].first, origins_[index].second, d.GetControls());
        };
        RunDialogs();

        // The order matters: a failed line is reported before unavailable, refused or cancelled.
        if (prompter_.impossible) {
            if (!explained.empty())
                return Fail(explained);
            return NotPossible(prompter_.impossible->lineNumber, prompter_.impossible->line);
        }
        if (prompter_.unavailable)
            return Emit("unavailable", kExitDevice);
        // A target that never ran also lands here, and is reported as cancelled.
        if (!prompter_.targetOk) {
            if (prompter_.refused)
                NameRefusedKey();
            return Emit(prompter_.refused ? "refused" : "cancelled", kExitDevice);
        }
        // Saving happens only after the dialog's OK. Without an output path the edit is played but
        // not written.
        if (r_.out) {
            if (doc_.SaveDocumentFile(*r_.out) != document::Outcome::Done)
                return Emit("error", kExitUsage);
            saved_ = *r_.out;
        }
        return Emit("ok", kExitOk);
    }

private:
    static std::optional<int> DeviceBox(const std::string& device)
    {
        const std::map<std::string, int> boxes = {
            {"q318", settings::kIdQ318Box}, {"hx40b", settings::kIdHx40bBox}, {"kvt", settings::kIdKvtBox}};
        const auto it = boxes.find(device);
        return it == boxes.end() ? std::nullopt : std::optional<int>(it->second);
    }

    static std::ostream& NullStream()
    {
        // An ostream with no buffer has badbit set, so every write into it is dropped.
        static std::ostream null(nullptr);
        return null;
    }

    void RunDialogs()
    {
        if (r_.kind == EditKind::Trip) {
            prompter_.target = kDlgTripTemplate;
            // The trip dialog is reached only through the document's trip point command.
            doc_.OnTripPoint();
        } else {
            prompter_.target = settings::kConfigParTemplate;
            if (r_.device)
                doc_.OnDevice();  // which goes on to the parameter settings, as in the window
            // Opened directly only when the target has not already run through the device path, so
            // the script never plays twice.
            if (!prompter_.targetRan)
                doc_.OnParameterSettings();
        }
    }

    // OK was refused with a box (already written); the field it left the focus in names the
    // key, when that key came with the command.
    void NameRefusedKey()
    {
        const KeyTable& keys = KeysOf(r_.kind);
        // origins_ are in rank order, so the first key whose control held the focus is named. A
        // box key matches by the control of its given value.
        for (const auto& [key, value] : origins_) {
            if (key.empty())
                continue;
            // Keys in origins_ other than the empty ok entry are table keys, so FindKey finds
            // them.
            const Key& k = *FindKey(keys, key);
            const bool here = k.group == Group::Box ? k.boxes.count(value) && k.boxes.at(value) == prompter_.refusedAt
                                                    : k.control == prompter_.refusedAt;
            if (here) {
                std::fprintf(stderr, "error: %s=%s was refused\n", key.c_str(), value.c_str());
                return;
            }
        }
    }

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
        // Without JSON only the status is returned; messages have already gone to stderr.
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
        out["record"] = FileOpen() ? nlohmann::ordered_json::parse(DumpJson(doc_.Record)) : nullptr;
        // saved_ is set only after a successful save, so it is null on every failure.
        out["saved"] = saved_ ? nlohmann::ordered_json(*saved_) : nullptr;
        std::fputs((out.dump() + "\n").c_str(), stdout);
        return status;
    }

    bool FileOpen() const { return static_cast<bool>(prompter_.onRefresh); }

    // A reference: the request must outlive the Edit. This holds in RunEdit and in the trial
    // lambda, whose request lives until Plays returns.
    const EditRequest& r_;
    // Parallel to the generated script lines, as produced by ScriptForPairs.
    std::vector<std::pair<std::string, std::string>> origins_;
    ScriptPrompter prompter_;
    ui::RealClock clock_;
    document::CQ318conDoc doc_;
    view::TextBuilder view_;
    std::optional<std::string> saved_;
};

}  // namespace

int RunEdit(const EditRequest& request)
{
    // Returns kExitOk, kExitUsage or kExitDevice from the run.
    Edit edit(request);
    return edit.Run();
}

}  // namespace q318::cli
