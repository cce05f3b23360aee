#pragma once
#include <optional>
#include <string>
#include <vector>

#include "cli/DialogScript.h"

namespace q318::cli {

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
