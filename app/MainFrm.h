#pragma once
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/Resource.h"

namespace q318::document {
class CQ318conDoc;
}

namespace q318::app {

// One entry of the main menu. A popup holds its items; a grayed popup cannot be opened.
struct MenuItem {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    std::string text;
    int id = 0;
    bool grayed = false;
    std::vector<MenuItem> items;
};

// The main menu, top-level popups in order.
const std::vector<MenuItem>& MainMenu();

// Accelerator keys, independent of any toolkit: a letter is its upper-case character.
enum Modifier : unsigned { kCtrl = 1u << 0, kAlt = 1u << 1, kShift = 1u << 2 };
enum Key : int { kKeyInsert = 0x100, kKeyDelete, kKeyBackspace, kKeyF6 };

struct Accelerator {
    unsigned modifiers;
    int key;
    int command;
};

const std::vector<Accelerator>& Accelerators();
// "Ctrl+N", "Shift+Delete", "F6".
std::string KeyText(unsigned modifiers, int key);
// The command of a key, 0 when the table has none.
int CommandForKey(unsigned modifiers, int key);

// Toolbar: 0 stands for a separator.
inline constexpr int kToolbarButtonSize = 35;
inline constexpr int kToolbarSeparator = 0;
const std::vector<int>& ToolbarLayout();

// Status bar panes after the message pane.
inline constexpr std::array<std::string_view, 3> kIndicators{"CAP", "NUM", "SCRL"};

// The prompt string of a command ("message\ntool tip"); empty when it has none.
std::string_view PromptString(int id);
// The part shown in the status bar while the command is highlighted.
std::string PromptMessage(int id);
// The part shown as tool tip.
std::string PromptToolTip(int id);

inline constexpr const char* kNotAvailable = "Not available in this build";

// The main frame as data and logic: which commands have a handler (and are therefore
// enabled), and where each goes. The document's commands are wired here; the framework's
// own (exit, bars, help, about, printing) are wired by the host and the application.
class CMainFrame {
public:
    using Handler = std::function<void()>;
    // Runs a device command; the host runs it so that its window stays alive meanwhile.
    using DeviceRunner = std::function<void(const Handler&)>;

    explicit CMainFrame(document::CQ318conDoc& document);

    static const char* Title() { return kFrameTitle; }

    void SetHandler(int id, Handler handler);
    void SetDeviceRunner(DeviceRunner runner) { runner_ = std::move(runner); }
    // Runs after every command (the host updates what follows the document, such as the title).
    void SetAfterCommand(Handler after) { after_ = std::move(after); }

    bool IsEnabled(int id) const { return handlers_.count(id) != 0; }
    // The framework's rule when a menu opens: a command item is enabled when it has a
    // handler; a grayed popup only when its first item has one.
    bool IsItemEnabled(const MenuItem& item) const;
    bool IsDeviceCommand(int id) const;
    // True while a command runs; commands asked for meanwhile are dropped.
    bool IsBusy() const { return running_; }
    // Commands of the menu or toolbar that have no handler in this build.
    std::vector<int> UnavailableCommands() const;

    // Routes a command; false when nobody handles it or another command is running.
    bool OnCommand(int id);
    // Looks the key up in the accelerator table; true when it names a command (whether
    // or not anything handles it: the key is used up either way).
    bool TranslateAccelerator(unsigned modifiers, int key);

    document::CQ318conDoc& Document() { return *doc_; }

private:
    struct Entry {
        Handler run;
        bool device = false;
    };
    void Add(int id, Handler run, bool device = false);
    template <typename D>
    void AddDocumentCommands(D& d);

    document::CQ318conDoc* doc_;
    std::map<int, Entry> handlers_;
    DeviceRunner runner_;
    Handler after_;
    bool running_ = false;
};

}  // namespace q318::app
