#pragma once
#include <optional>
#include <string>
#include <vector>

namespace q318::cli {

// One step of a dialog session script, played by control id on the real dialog.
struct ScriptAction {
    enum class Kind { Type, Click, Enter, Tick, Wait, Step, Exit, Snapshot };
    Kind kind = Kind::Tick;
    int id = 0;     // Type, Click, Step
    int value = 0;  // Wait: milliseconds; Step: +1 or -1
    std::string text;  // Type
};

// Reads a script: one action per line or separated by ';', '#' starts a comment.
//   type ID TEXT | click ID | enter | tick | wait MS | step ID +1|-1 | exit | snapshot
// Returns an error text naming the line, empty when the whole script is good.
std::string ParseScript(const std::string& text, std::vector<ScriptAction>& actions);

struct ZeroSpanRequest {
    int output = 1;  // 1: channel 1 (output 2); 2: channel 2 (output 1)
    std::string port;
    std::optional<std::string> span;
    std::optional<std::string> zero;
    bool store = false;
    std::vector<ScriptAction> script;
    bool json = false;
};

// q318cli zero-span 1|2 --port P [span=X] [zero=Y] [--store] [--script S|-] [--json], as the
// parser took it apart.
struct ZeroSpanArgs {
    std::string output;
    std::vector<std::string> values;  // span=X, zero=Y
    bool store = false;
    std::string script;  // a file, "-" for stdin, empty for none
    bool json = false;
    std::string port;
};

// Checks the arguments and runs the session; returns the program's exit status.
int ZeroSpanCommand(const ZeroSpanArgs& args);

// Runs Adjustment Zero/Span as the application does, the person's part played from the
// request; prints the entries (or the JSON object) on stdout, boxes on stderr.
int RunZeroSpan(const ZeroSpanRequest& request);

}  // namespace q318::cli
