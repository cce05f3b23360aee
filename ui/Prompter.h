#pragma once
#include <optional>
#include <string>

namespace q318::ui {

class Dialog;

enum class Icon { None, Stop, Question, Exclamation, Information };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// The application title, shown as the caption of every box that names none.
inline constexpr const char* kAppTitle = " Transducer";

struct MessageBox {
    std::string text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    std::string caption;  // empty: the application title
    std::string detail;   // extra explanation shown apart from the fixed text (may be empty)
};

struct FileDialog {
    std::string defaultExtension;  // without the dot, e.g. "velt"
    std::string filter;            // e.g. "*.velt"; empty: all files
    std::string initialName;
    bool promptOverwrite = false;
};

// The one way the system talks to the person using it. The Qt host shows real windows;
// the command-line tool prints; tests script the answers and record every box.
class Prompter {
public:
    virtual ~Prompter() = default;

    virtual Answer Show(const MessageBox& box) = 0;
    virtual std::optional<std::string> AskOpenPath(const FileDialog& dialog) = 0;
    virtual std::optional<std::string> AskSavePath(const FileDialog& dialog) = 0;
    // Runs a dialog modally; returns the code passed to EndDialog (1 = OK, 2 = Cancel).
    virtual int RunModal(Dialog& dialog) = 0;
    virtual void RefreshViews() = 0;
    // Text describing long device work; an empty text ends it.
    virtual void Progress(const std::string& text) = 0;
    // What an action has just done, or failed to do, in a line that needs no answer (the
    // window's status bar). Hosts without such a line ignore it.
    virtual void Status(const std::string& text) { (void)text; }

    Answer Message(const std::string& text, Icon icon = Icon::None, Buttons buttons = Buttons::Ok,
                   const std::string& caption = {})
    {
        return Show(MessageBox{text, icon, buttons, caption, {}});
    }
};

// Progress text for the length of one piece of device work; ends it however the work leaves.
class ProgressScope {
public:
    ProgressScope(Prompter& p, const std::string& text) : p_(p) { p_.Progress(text); }
    ~ProgressScope() { p_.Progress({}); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    Prompter& p_;
};

}  // namespace q318::ui
