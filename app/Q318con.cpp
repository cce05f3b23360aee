#include "app/Q318con.h"

#include <cctype>

#include "document/Q318conDoc.h"

namespace q318::app {

const ui::DialogTemplate& AboutTemplate()
{
    using ui::ControlKind;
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
           "usage: q318con --export-pdf OUT.pdf FILE.velt\n"
           "       q318con --print FILE.velt\n"
           "  --export-pdf OUT.pdf       write the printed report of FILE.velt to OUT.pdf, no window\n"
           "  --print                    print the report of FILE.velt on the default printer, no window\n";
}

CommandLineInfo CQ318conApp::ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLineInfo info;
    bool namesOnly = false;  // after "--" everything is a file name
    for (std::size_t i = 0; i < args.size() && info.error.empty(); ++i) {
        const std::string& a = args[i];
        if (!namesOnly && a == "--") {
            namesOnly = true;
            continue;
        }
        if (namesOnly || a.size() < 2 || a.compare(0, 2, "--") != 0) {
            if (!info.fileName.empty())
                info.error = "only one file can be opened: " + a;
            else if (a.empty())
                info.error = "empty file name";
            else
                info.fileName = a;
            continue;
        }
        std::string option = a;
        std::string value;
        bool hasValue = false;
        if (const auto eq = a.find('='); eq != std::string::npos) {
            option = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        }
        if (option == "--simulate" && !hasValue) {
            info.simulate = true;
        } else if (option == "--simulate-device") {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    info.error = "--simulate-device needs a model (q318 or kvt)";
                    break;
                }
                value = args[++i];
            }
            const auto model = ParseSimulatedModel(value);
            if (!model) {
                info.error = "unknown simulated device '" + value + "' (q318 or kvt)";
                break;
            }
            info.simulate = true;
            info.simulatedModel = *model;
        } else if (option == "--export-pdf") {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    info.error = "--export-pdf needs the PDF file to write";
                    break;
                }
                value = args[++i];
            }
            if (value.empty()) {
                info.error = "--export-pdf needs the PDF file to write";
                break;
            }
            info.exportPdfPath = value;
        } else if (option == "--print" && !hasValue) {
            info.printDirect = true;
        } else if (option == "--quit-after-start" && !hasValue) {
            info.quitAfterStart = true;
        } else if (option == "--report-startup" && !hasValue) {
            info.reportStartup = true;
        } else if (option == "--help" && !hasValue) {
            info.showUsage = true;
        } else {
            info.error = "unknown option " + a;
        }
    }
    if (info.error.empty() && (info.printDirect || !info.exportPdfPath.empty())) {
        const char* option = info.printDirect ? "--print" : "--export-pdf";
        if (info.printDirect && !info.exportPdfPath.empty())
            info.error = "--print and --export-pdf cannot be used together";
        else if (info.fileName.empty())
            info.error = std::string(option) + " needs the configuration file to render";
        else if (info.simulate || info.quitAfterStart || info.reportStartup)
            info.error = std::string(option) + " runs without a window and takes no other option";
    }
    return info;
}

bool WantsNoWindow(const std::vector<std::string>& args)
{
    for (const std::string& a : args) {
        if (a == "--")
            return false;
        if (a == "--print" || a == "--export-pdf" || a.rfind("--export-pdf=", 0) == 0)
            return true;
    }
    return false;
}

bool CQ318conApp::ProcessShellCommand(document::CQ318conDoc& document) const
{
    if (info_.fileName.empty())
        return true;
    return document.OpenDocumentFile(info_.fileName) == document::Outcome::Done;
}

void CQ318conApp::OnAppAbout(ui::Prompter& prompter)
{
    about_.SetPrompter(&prompter);
    prompter.RunModal(about_);
}

}  // namespace q318::app
