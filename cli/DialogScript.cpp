/*
 * Turns a plain-text dialog script into ScriptAction values, plays them on an open dialog through
 * a DialogDriver, and renders a dialog's controls or a message box as text or JSON. ParseScript
 * reads the text line by line, skips blank lines and '#' comments, and hands each line to
 * ParseLine. ParseLine looks up the first word and parses the arguments that kind needs.
 * PlayScript walks the parsed actions in order, checks the host's interrupt before each one, and
 * stops at the first action the driver refuses. SnapshotLines and SnapshotJson list the same
 * controls: those of the template with a non-negative id, each once, in template order.
 */
#include "cli/DialogScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "io/SafeFile.h"
#include "ui/Format.h"

namespace q318::cli {

namespace {

std::string Trim(const std::string& s)
{
    // Any whitespace counts, at both ends; an all-blank line gives an empty string, which
    // ParseScript skips.
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Ids, positions and times: plain digits, no sign.
bool ParseNumber(const std::string& s, int& value)
{
    // At most nine digits keeps the value below 1,000,000,000, so it fits a 32-bit int and
    // from_chars cannot overflow. A sign, a blank or an empty string fails before parsing.
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc{} && end == s.data() + s.size();
}

// The first word and the rest of a line (the rest keeps inner blanks: typed text).
std::pair<std::string, std::string> Split(const std::string& s)
{
    // Example: "select 12   3" gives "select" and "12   3". A line with no blank gives the whole
    // line and an empty rest.
    const std::size_t blank = s.find_first_of(" \t");
    if (blank == std::string::npos)
        return {s, {}};
    std::size_t rest = blank;
    while (rest < s.size() && (s[rest] == ' ' || s[rest] == '\t'))
        ++rest;
    return {s.substr(0, blank), s.substr(rest)};
}

// The id and the text after it: only the one blank after the id goes, so typed text may
// start with blanks.
std::pair<std::string, std::string> SplitText(const std::string& s)
{
    const std::size_t blank = s.find_first_of(" \t");
    if (blank == std::string::npos)
        return {s, {}};
    // Example: "type 7   x" gives "7" and "  x"; two of the three blanks stay in the typed text.
    return {s.substr(0, blank), s.substr(blank + 1)};
}

using Kind = ScriptAction::Kind;

const std::map<std::string, Kind>& Words()
{
    // Built once, on first use. Lookup is exact and case-sensitive, so "OK" is an unknown action.
    static const std::map<std::string, Kind> words = {
        {"select", Kind::Select}, {"select-text", Kind::SelectText},
        {"click", Kind::Click},   {"type", Kind::Type},
        {"ok", Kind::Ok},         {"cancel", Kind::Cancel},
        {"show", Kind::Show},     {"tick", Kind::Tick},
        {"wait", Kind::Wait},     {"step", Kind::Step},
        {"exit", Kind::Exit},
    };
    return words;
}

// Returns why the line is not an action, empty when it is one.
std::string ParseLine(const std::string& line, ScriptAction& a)
{
    auto [word, rest] = Split(line);
    const auto it = Words().find(word);
    if (it == Words().end())
        return "unknown action '" + word + "'";
    // The kind is set before any argument error, so the `bad` action of ParseScript carries it
    // too.
    a.kind = it->second;
    switch (a.kind) {
    case Kind::Ok:
    case Kind::Cancel:
    case Kind::Show:
    // These four take no argument; any rest at all, even one character, makes the line invalid.
    case Kind::Exit: return rest.empty() ? std::string{} : word + " takes nothing after it";
    case Kind::Tick:
        // A bare "tick" means timer 1; a given id must be plain digits.
        a.id = 1;
        if (!rest.empty() && !ParseNumber(rest, a.id))
            return "tick takes a timer id";
        return {};
    case Kind::Wait:
        if (!ParseNumber(rest, a.number))
            return "wait takes a number of milliseconds";
        return {};
    case Kind::Click:
        return ParseNumber(rest, a.id) ? std::string{} : "click takes a control id";
    default: break;
    }
    // Only type and select-text keep the leading blanks of their text. For the other kinds, extra
    // blanks between the id and the argument are dropped.
    const bool texty = a.kind == Kind::Type || a.kind == Kind::SelectText;
    auto [idText, arg] = texty ? SplitText(rest) : Split(rest);
    if (!ParseNumber(idText, a.id))
        return word + " takes a control id first";
    switch (a.kind) {
    case Kind::Type:
    case Kind::SelectText: a.text = arg; return {};
    // "select 5" alone fails, because the empty argument is not a number.
    case Kind::Select: return ParseNumber(arg, a.number) ? std::string{} : "select takes a list position";
    case Kind::Step:
        // Only the exact strings "+1" and "-1" are accepted; "1" or "+2" fail.
        if (arg != "+1" && arg != "-1")
            return "step takes +1 or -1";
        a.number = arg == "+1" ? 1 : -1;
        return {};
    default: return {};
    }
}

std::string RightTrimmed(std::string s)
{
    // Only trailing spaces go, not tabs, so select-text compares its text with list items without
    // their right padding.
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

const char* KindName(ui::ControlKind kind)
{
    using ui::ControlKind;
    // Several kinds share one name: both button kinds print as "button", combo and list boxes as
    // "combo", and static, group box and picture as "static".
    switch (kind) {
    case ControlKind::Button:
    case ControlKind::DefaultButton: return "button";
    case ControlKind::CheckBox: return "check";
    case ControlKind::RadioButton: return "radio";
    case ControlKind::Edit: return "edit";
    case ControlKind::ComboBox:
    case ControlKind::ListBox: return "combo";
    case ControlKind::UpDown: return "updown";
    case ControlKind::Static:
    case ControlKind::GroupBox:
    case ControlKind::Picture: return "static";
    }
    // Also the result for a value outside the listed enumerators.
    return "static";
}

std::string Quoted(const std::string& s)
{
    std::string out = "\"";
    // Each byte is read as unsigned, so bytes of 0x80 and above, such as UTF-8 sequences, pass
    // through unescaped.
    for (const unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            // Other control bytes and DEL become \xNN with two uppercase hex digits; byte 0x01
            // becomes \x01.
            if (c < 0x20 || c == 0x7F) {
                out += ui::Format("\\x%02X", static_cast<unsigned>(c));
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Template controls with an id, each once, in template order.
std::vector<int> AddressedIds(const ui::Dialog& dialog)
{
    std::vector<int> ids;
    std::set<int> seen;
    // Negative ids are skipped. The set drops later controls that repeat an id, so each id appears
    // at its first place only.
    for (const auto& c : dialog.Template().controls)
        if (c.id >= 0 && seen.insert(c.id).second)
            ids.push_back(c.id);
    return ids;
}

}  // namespace

std::optional<std::vector<ScriptAction>> ParseScript(const std::string& text, std::string* error, ScriptAction* bad)
{
    std::vector<ScriptAction> actions;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    // Line numbers count blank and comment lines too, so a reported number matches the line in the
    // text.
    while (std::getline(in, raw)) {
        ++number;
        // Trim also removes the carriage return that a CRLF file leaves at the end of each line
        // read by getline.
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        ScriptAction a;
        a.lineNumber = number;
        a.line = line;
        // Parsing stops at the first bad line, and the actions already parsed are dropped with it.
        if (const std::string why = ParseLine(line, a); !why.empty()) {
            if (error)
                *error = "script line " + std::to_string(number) + ": " + line + ": " + why;
            if (bad)
                *bad = a;
            return std::nullopt;
        }
        actions.push_back(std::move(a));
    }
    return actions;
}

std::optional<std::string> ReadScriptText(const std::string& source, std::string* error)
{
    // Standard input is read to its end, and no error is reported for it; an empty input gives an
    // empty script.
    if (source == "-")
        return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    // Binary mode keeps line endings as written; the trailing carriage returns are left for Trim
    // in ParseScript.
    std::ifstream in(io::FsPath(source), std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read the script " + source;
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScriptEnd PlayScript(ui::DialogDriver& d, const std::vector<ScriptAction>& actions, const ScriptHost& host,
                     const ScriptAction** failed)
{
    for (const ScriptAction& a : actions) {
        // The interrupt is checked only between actions, so an action that has started always
        // finishes.
        if (host.interrupted && host.interrupted())
            return ScriptEnd::Interrupted;
        // Once the dialog has closed, any further action counts as not possible, even show or
        // wait.
        bool possible = d.IsOpen();
        if (possible) {
            switch (a.kind) {
            case Kind::Select: possible = d.Select(a.id, a.number); break;
            case Kind::SelectText: {
                const auto& items = d.GetControls().Items(a.id);
                int index = -1;
                // The first item whose right-trimmed text equals the text exactly is used. With no
                // match, index stays -1 and the action fails without touching the dialog.
                for (std::size_t i = 0; i < items.size() && index < 0; ++i)
                    if (RightTrimmed(items[i]) == a.text)
                        index = static_cast<int>(i);
                possible = index >= 0 && d.Select(a.id, index);
                break;
            }
            case Kind::Click: possible = d.Click(a.id); break;
            case Kind::Type: possible = d.Type(a.id, a.text); break;
            case Kind::Ok: possible = d.Click(ui::kIdOk); break;
            case Kind::Cancel:
            case Kind::Exit:
                // Cancel and exit click the Cancel button when it exists and is visible; otherwise
                // they press Escape.
                possible = d.GetControls().Exists(ui::kIdCancel) && d.GetControls().Visible(ui::kIdCancel)
                               ? d.Click(ui::kIdCancel)
                               : d.Escape();
                break;
            case Kind::Show:
                // show never fails, and without a host callback it does nothing.
                if (host.show)
                    host.show();
                break;
            case Kind::Tick: possible = d.Tick(a.id); break;
            case Kind::Wait:
                // A wait that the host cuts short ends the run as Interrupted, not as a failed
                // action.
                if (host.wait && !host.wait(a.number))
                    return ScriptEnd::Interrupted;
                break;
            case Kind::Step: possible = d.Step(a.id, a.number); break;
            }
        }
        if (!possible) {
            // `failed` points into `actions`, so it is only valid while that vector lives
            // unchanged.
            if (failed)
                *failed = &a;
            return ScriptEnd::NotPossible;
        }
    }
    return ScriptEnd::Played;
}

std::string SnapshotLines(const ui::Dialog& dialog)
{
    const ui::Controls& c = dialog.GetControls();
    std::string out;
    for (const int id : AddressedIds(dialog)) {
        const ui::ControlState& s = c.State(id);
        std::vector<std::string> flags;
        // Flags are joined with commas in this fixed order, so a hidden, checked box gives
        // "hidden,checked". A control with no flags gets "-", so every line keeps four
        // tab-separated fields.
        if (!s.visible)
            flags.push_back("hidden");
        if (!s.enabled)
            flags.push_back("disabled");
        if (s.readOnly)
            flags.push_back("readonly");
        if (s.style == ui::ButtonStyle::Inert)
            flags.push_back("inert");
        if (s.checked)
            flags.push_back("checked");
        std::string flagText;
        for (const auto& f : flags)
            flagText += (flagText.empty() ? "" : ",") + f;
        std::string value;
        // A list control shows its selection index, then each item quoted after a tab. Any other
        // control shows its quoted text.
        if (s.kind == ui::ControlKind::ComboBox || s.kind == ui::ControlKind::ListBox) {
            value = "sel=" + std::to_string(s.selection);
            for (const auto& item : s.items)
                value += "\t" + Quoted(item);
        } else {
            value = Quoted(s.text);
        }
        out += std::to_string(id) + "\t" + KindName(s.kind) + "\t" + (flagText.empty() ? "-" : flagText) + "\t" +
               value + "\n";
    }
    return out;
}

nlohmann::ordered_json SnapshotJson(const ui::Dialog& dialog)
{
    const ui::Controls& c = dialog.GetControls();
    nlohmann::ordered_json controls = nlohmann::ordered_json::object();
    for (const int id : AddressedIds(dialog)) {
        const ui::ControlState& s = c.State(id);
        // Keys are the ids as strings, and ordered_json keeps them in template order instead of
        // sorting them. Every field is written for every control, whatever its kind.
        controls[std::to_string(id)] = {
            {"kind", KindName(s.kind)},
            {"text", s.text},
            {"checked", s.checked},
            {"enabled", s.enabled},
            {"visible", s.visible},
            {"readOnly", s.readOnly},
            {"inert", s.style == ui::ButtonStyle::Inert},
            {"items", s.items},
            {"selection", s.selection},
        };
    }
    return {{"controls", controls}};
}

nlohmann::ordered_json BoxJson(const ui::MessageBox& box)
{
    const char* icon = "none";
    switch (box.icon) {
    case ui::Icon::Stop: icon = "stop"; break;
    case ui::Icon::Exclamation: icon = "exclamation"; break;
    case ui::Icon::Question: icon = "question"; break;
    case ui::Icon::Information: icon = "information"; break;
    case ui::Icon::None: break;
    }
    // An empty caption is reported as kAppTitle.
    return {{"icon", icon},
            {"caption", box.caption.empty() ? std::string(ui::kAppTitle) : box.caption},
            {"text", box.text},
            {"detail", box.detail}};
}

}  // namespace q318::cli
