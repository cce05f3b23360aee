/*
 * Holds the application's start-up logic: the about box template, the parser that fills
 * CommandLineInfo, and a raw pre-scan for window-less runs. ParseCommandLine lets CLI11 read the
 * options, returns at once for help, version or a parse error, then applies its own checks in a
 * fixed order so that the first broken rule sets error and ends parsing. ProcessShellCommand loads
 * the named file, and OnAppAbout shows the about box through the given prompter.
 */
#include "app/Q318con.h"

#include <cctype>

#include "app/CommandLine.h"
#include "document/Q318conDoc.h"

namespace q318::app {

const ui::DialogTemplate& AboutTemplate()
{
    using ui::ControlKind;
    // Built once on the first call and kept for the program's life.
    static const ui::DialogTemplate t = [] {
        ui::DialogTemplate d;
        d.id = IDD_ABOUTBOX;
        d.caption = "                   About Configuration software for Transducers";
        d.width = 250;
        d.height = 112;
        d.fontName = "Century";
        d.pointSize = 9;
        d.controls = {
            {ui::kIdStatic, ControlKind::Picture, kAppIconName, 11, 12, 21, 20, 0},
            {ui::kIdStatic, ControlKind::Static, kVersionText, 44, 12, 140, 9, 0},
            {ui::kIdStatic, ControlKind::Static, "Developed by", 44, 28, 140, 9, 0},
            {ui::kIdStatic, ControlKind::Static, kMakerLine, 44, 40, 140, 9, 0},
            {IDB_ABOUT, ControlKind::Picture, kAboutPictureName, 44, 56, 140, 46, 0},
            {ui::kIdOk, ControlKind::DefaultButton, "OK", 196, 10, 44, 14, 0},
        };
        return d;
    }();
    return t;
}

std::optional<sim::Model> ParseSimulatedModel(const std::string& name)
{
    std::string lower;
    // The cast to unsigned char keeps std::tolower defined for bytes above 127; matching is
    // case-blind, so "KVT" and "Kvt" both work, while empty or other text gives nullopt.
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "q318")
        return sim::Model::Q318;
    if (lower == "kvt")
        return sim::Model::Kvt;
    return std::nullopt;
}

const char* ModelName(sim::Model model)
{
    // Every model other than Kvt reads "Q318"; Kvt gives "COM1: simulated KVT" in
    // SimulatedPortText.
    return model == sim::Model::Kvt ? "KVT" : "Q318";
}

std::string SimulatedPortText(sim::Model model)
{
    return std::string("COM1: simulated ") + ModelName(model);
}

std::string UsageText()
{
    return "usage: q318con [FILE.velt] [--simulate] [--simulate-device q318|kvt]\n"
           "  FILE.velt                  open this configuration file\n"
           "  --simulate                 run COM1 on the built-in simulated Q318 transducer\n"
           "  --simulate-device MODEL    the same with the model q318 or kvt\n"
           "  --port P                   use P (COM1..COM4 or a device path) as COM1 for this run\n"
           "usage: q318con --export-pdf OUT.pdf FILE.velt\n"
           "       q318con --print FILE.velt\n"
           "  --export-pdf OUT.pdf       write the printed report of FILE.velt to OUT.pdf, no window\n"
           "  --print                    print the report of FILE.velt on the default printer, no window\n"
           "usage: q318con --help | --version\n";
}

CommandLineInfo CQ318conApp::ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLineInfo info;
    CLI::App parser("q318con", "q318con");
    AddStandardOptions(parser, "q318con");
    // Filled only when --simulate-device is given, and checked after parsing.
    std::string model;
    parser.add_option("FILE.velt", info.fileName);
    // disable_flag_override makes CLI11 refuse forms such as --simulate=false.
    parser.add_flag("--simulate", info.simulate)->disable_flag_override();
    CLI::Option* simulateDevice = parser.add_option("--simulate-device", model);
    // info.port receives the rewritten name, not the typed text.
    parser.add_option("--port", info.port)->transform(DeviceName());
    // Without a value it is refused below with the reason, not with the parser's words.
    CLI::Option* exportPdfOption = parser.add_option("--export-pdf", info.exportPdfPath)->expected(0, 1);
    parser.add_flag("--print", info.printDirect)->disable_flag_override();
    parser.add_flag("--quit-after-start", info.quitAfterStart)->disable_flag_override();
    parser.add_flag("--report-startup", info.reportStartup)->disable_flag_override();

    const ParseResult parsed = ParseArguments(parser, args);
    // Help, version and CLI11's own errors return before any check below runs.
    switch (parsed.outcome) {
    case Parsed::Help: info.showUsage = true; return info;
    case Parsed::Version: info.showVersion = true; return info;
    case Parsed::UsageError: info.error = parsed.text; return info;
    case Parsed::Run: break;
    }
    // count() tells an explicit empty argument ("") apart from none: none means a new document, ""
    // is refused.
    if (parser.get_option("FILE.velt")->count() > 0 && info.fileName.empty()) {
        info.error = "empty file name";
        return info;
    }
    if (simulateDevice->count() > 0) {
        const auto m = ParseSimulatedModel(model);
        if (!m) {
            info.error = "unknown simulated device '" + model + "' (q318 or kvt)";
            return info;
        }
        // Naming a model implies --simulate.
        info.simulate = true;
        info.simulatedModel = *m;
    }
    if (exportPdfOption->count() > 0 && info.exportPdfPath.empty()) {
        info.error = "--export-pdf needs the PDF file to write";
        return info;
    }
    // Placed after the model step, so --simulate-device kvt --port COM2 is refused too.
    if (info.simulate && !info.port.empty()) {
        info.error = "--port and --simulate cannot be used together: the simulator is COM1";
        return info;
    }
    // Only the first broken rule is reported: --print --export-pdf X F.velt gives the conflict,
    // --print alone the missing file, and --print --simulate F.velt the window-options error.
    if (info.printDirect || !info.exportPdfPath.empty()) {
        const char* option = info.printDirect ? "--print" : "--export-pdf";
        if (info.printDirect && !info.exportPdfPath.empty())
            info.error = "--print and --export-pdf cannot be used together";
        else if (info.fileName.empty())
            info.error = std::string(option) + " needs the configuration file to render";
        else if (info.simulate || info.quitAfterStart || info.reportStartup || !info.port.empty())
            info.error = std::string(option) + " runs without a window and takes no other option";
    }
    return info;
}

bool WantsNoWindow(const std::vector<std::string>& args)
{
    // Scans the raw arguments before CLI11 runs; after "--" everything is positional, so a file
    // literally named --print does not count.
    for (const std::string& a : args) {
        if (a == "--")
            return false;
        // rfind at position 0 is a prefix test, catching --export-pdf=OUT.pdf.
        if (a == "--print" || a == "--export-pdf" || a.rfind("--export-pdf=", 0) == 0)
            return true;
    }
    return false;
}

bool CQ318conApp::ProcessShellCommand(document::CQ318conDoc& document) const
{
    // No file named means a new document, which cannot fail.
    if (info_.fileName.empty())
        return true;
    return document.OpenDocumentFile(info_.fileName) == document::Outcome::Done;
}

void CQ318conApp::OnAppAbout(ui::Prompter& prompter)
{
    // The prompter is set anew on each call, before the modal run.
    about_.SetPrompter(&prompter);
    prompter.RunModal(about_);
}

}  // namespace q318::app
