#pragma once
#include <optional>
#include <string>
#include <vector>

// q318cli params, set and trip: the document's own editing commands, with the dialog played by
// control id from a script, so every check, message and store is the window's.
namespace q318::cli {

enum class EditKind { Params, Set, Trip };

struct EditRequest {
    EditKind kind = EditKind::Params;
    std::string file;
    std::vector<std::string> pairs;     // KEY=VALUE (set, trip)
    std::optional<std::string> device;  // q318, hx40b or kvt: Select > DEVICE first
    std::optional<std::string> script;  // a path, or "-" for stdin
    std::optional<std::string> out;     // saved only when the dialog closed with OK
    bool json = false;
    bool printScript = false;
};

// Runs the command; returns the exit status (0 OK, 1 cancelled/refused/unavailable, 2 usage,
// file or an impossible script line).
int RunEdit(const EditRequest& request);

// The script that KEY=VALUE pairs stand for: lists, then boxes, then edits, then "ok" when
// `withOk`. On a key or value that is not known, `error` names it and `lines` is empty.
struct PairScript {
    std::vector<std::string> lines;
    std::string error;
    // For each line the KEY and VALUE it came from ("ok" has none), so a line the dialog
    // cannot take is explained in the person's own words.
    std::vector<std::pair<std::string, std::string>> origins;
};
PairScript ScriptForPairs(EditKind kind, const std::vector<std::string>& pairs, bool withOk);

}  // namespace q318::cli
