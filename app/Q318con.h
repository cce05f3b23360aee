#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/Resource.h"
#include "sim/Device.h"
#include "ui/Dialog.h"

namespace q318::document {
class CQ318conDoc;
}

namespace q318::app {

inline constexpr const char* kVersionText = "Version V3.2";
inline constexpr const char* kMakerLine = "The Q318con developers";
// Names the about box gives its pictures; the host draws them.
inline constexpr const char* kAppIconName = "IDR_MAINFRAME";
inline constexpr const char* kAboutPictureName = "IDB_ABOUT";

// The about box (template 100).
const ui::DialogTemplate& AboutTemplate();

class CAboutDlg : public ui::Dialog {
public:
    CAboutDlg() : ui::Dialog(AboutTemplate()) {}
};

// What the command line asked for.
struct CommandLineInfo {
    std::string fileName;         // empty: a new document
    bool simulate = false;        // run COM1 on the built-in simulated transducer
    sim::Model simulatedModel = sim::Model::Q318;
    bool quitAfterStart = false;  // leave once the main window has been painted (tests)
    bool reportStartup = false;   // print the start-up time, then leave (benchmarks)
    bool showUsage = false;
    bool showVersion = false;
    std::string port;             // COM1..COM4 or a device path that stands in for COM1 this run
    // Without a window: render the file's report into this PDF, or print it on the default
    // printer, then leave.
    std::string exportPdfPath;
    bool printDirect = false;
    std::string error;            // non-empty: the command line was refused for this reason
};

std::optional<sim::Model> ParseSimulatedModel(const std::string& name);
const char* ModelName(sim::Model model);
// The permanent status-bar text while COM1 is the built-in simulator.
std::string SimulatedPortText(sim::Model model);
std::string UsageText();
// True when the arguments ask for work without a window (--export-pdf, --print); read before
// the toolkit starts so that it can pick a platform that needs no display.
bool WantsNoWindow(const std::vector<std::string>& args);

// The application object: command-line processing, start-up and the about box.
class CQ318conApp {
public:
    static const char* Title() { return ui::kAppTitle; }

    // Arguments without the program name. Options start with "--"; the one other argument
    // is the file to open.
    static CommandLineInfo ParseCommandLine(const std::vector<std::string>& args);

    explicit CQ318conApp(CommandLineInfo info = {}) : info_(std::move(info)) {}
    const CommandLineInfo& CommandLine() const { return info_; }

    // The command line's document: nothing to do for a new one, else the named file is
    // loaded. False when that failed; the document has shown why and the program ends.
    bool ProcessShellCommand(document::CQ318conDoc& document) const;

    void OnAppAbout(ui::Prompter& prompter);

private:
    CommandLineInfo info_;
    CAboutDlg about_;
};

}  // namespace q318::app
