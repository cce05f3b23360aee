#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/DialogDriver.h"

namespace q318::cli {

// One action of a dialog script: what a person does to an open dialog, by control id.
struct ScriptAction {
    enum class Kind { Select, SelectText, Click, Type, Ok, Cancel, Show, Tick, Wait, Step, Exit };
    Kind kind = Kind::Show;
    int id = 0;        // control or timer id
    int number = 0;    // list position, milliseconds or up-down step
    std::string text;  // typed text or list text
    int lineNumber = 0;
    std::string line;  // as written, for messages
};

// Parses a script: one action a line, blank lines and '#' comments ignored. On a line that
// is not an action, returns nothing, sets `error` to "script line N: LINE: why" and `bad` to
// the line (its number and text).
std::optional<std::vector<ScriptAction>> ParseScript(const std::string& text, std::string* error,
                                                     ScriptAction* bad = nullptr);

// Reads a script from a file, or from stdin for "-". Nothing when it cannot be read.
std::optional<std::string> ReadScriptText(const std::string& source, std::string* error);

// What a script run needs from its host.
struct ScriptHost {
    std::function<bool(int ms)> wait;       // real time passes; false when interrupted
    std::function<void()> show;             // a snapshot of the controls
    std::function<bool()> interrupted;      // Ctrl+C
};

enum class ScriptEnd { Played, NotPossible, Interrupted };

// Plays the actions on the open dialog in order. Stops at the first action the dialog cannot
// take (`failed` then names it) or when the host is interrupted.
ScriptEnd PlayScript(ui::DialogDriver& driver, const std::vector<ScriptAction>& actions, const ScriptHost& host,
                     const ScriptAction** failed);

// The controls of a dialog with an id, in template order: one
// "ID<TAB>KIND<TAB>FLAGS<TAB>VALUE" line each.
std::string SnapshotLines(const ui::Dialog& dialog);
// The same as {"controls": {"ID": {...}}}.
nlohmann::ordered_json SnapshotJson(const ui::Dialog& dialog);
// {"icon", "caption", "text", "detail"}; the caption is the one the window shows.
nlohmann::ordered_json BoxJson(const ui::MessageBox& box);

}  // namespace q318::cli
