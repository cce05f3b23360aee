#include "qt/frame/Application.h"

#include <clocale>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include "app/CommandLine.h"
#include "app/MainFrm.h"
#include "app/Q318con.h"
#include "document/DeviceLog.h"
#include "document/Q318conDoc.h"
#include "io/ProcessClock.h"
#include "link/PortTable.h"
#include "qt/QtPrompter.h"
#include "qt/AppProfile.h"
#include "qt/frame/FramePrompter.h"
#include "qt/frame/MainWindow.h"
#include "qt/report/ReportOutput.h"
#include "sim/PtySimulator.h"
#include "ui/Clock.h"
#include "ui/Dialog.h"
#include "ui/StreamPrompter.h"
#include "view/Report.h"
#include "view/ViewTexts.h"

namespace q318::qt::frame {

namespace {

const auto kFirstCall = std::chrono::steady_clock::now();

// --export-pdf and --print: the file opened in a fresh document, its texts built once as
// the view would show them, the report rendered; no window, no profile.
int RunWithoutWindow(const app::CommandLineInfo& info)
{
    // Boxes go to stderr as the command-line tool writes them, under the program's name.
    ui::StreamPrompter prompter(std::cerr, false, "q318con: ");
    document::CQ318conDoc document(prompter, ui::RealClock::Instance());
    if (document.OpenDocumentFile(info.fileName) != document::Outcome::Done)
        return 1;  // the document has said why
    view::TextBuilder texts;
    texts.Rebuild(document.Record);
    const std::vector<view::DrawOp> ops = view::BuildReport(texts.Texts());

    QString error;
    if (info.printDirect) {
        if (!qt::report::PrintDirect(ops, &error)) {
            std::fprintf(stderr, "q318con: cannot print: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }
    if (!qt::report::ExportPdf(info.exportPdfPath, ops, &error)) {
        std::fprintf(stderr, "q318con: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

}  // namespace

double MsSinceProcessStart()
{
    if (const double ms = io::MsSinceProcessStart(); ms >= 0)
        return ms;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kFirstCall).count();
}

int RunApplication(int argc, char** argv)
{
    const auto mainStart = std::chrono::steady_clock::now();
    // A run without a window needs no display; the offscreen platform starts anywhere.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        app::WantsNoWindow(std::vector<std::string>(argv + std::min(argc, 1), argv + argc)))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // Qt has taken the user's locale into the C library; numbers in texts and files stay
    // written with a point, as the fields read them back.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QString::fromUtf8(qt::AppProfile::kApplication));
    QApplication::setOrganizationName(QString::fromUtf8(qt::AppProfile::kOrganization));
    // Lets the desktop match the window to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(Q318_APP_ID));

    // Qt has taken its own options out of argv by now. The arguments stay the system's own
    // bytes: a file name that is not valid UTF-8 would not survive a trip through QString.
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const app::CommandLineInfo info = app::CQ318conApp::ParseCommandLine(args);
    if (!info.error.empty()) {
        std::fprintf(stderr, "q318con: %s\n%s", info.error.c_str(), app::UsageText().c_str());
        return 2;
    }
    if (info.showUsage) {
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    }
    if (info.showVersion) {
        std::printf("%s\n", app::VersionLine("q318con").c_str());
        return 0;
    }
    if (info.printDirect || !info.exportPdfPath.empty())
        return RunWithoutWindow(info);

    // The profile: the recent-file list and the ports' device paths; the environment may
    // map ports for this run, and the built-in simulator takes COM1 without saving that.
    qt::AppProfile settings;
    link::PortTable& ports = link::PortTable::Global();
    settings.LoadPorts(ports);
    ports.LoadFromEnvironment();
    // --port names the device COM1 stands for in this run (through the table as it stands,
    // so "--port COM2" is wherever COM2 is mapped); like the environment, it is not saved.
    if (!info.port.empty())
        ports.Set(1, ports.Resolve(info.port));

    qt::QtPrompter qtPrompter;
    FramePrompter prompter(qtPrompter, FramePrompter::AutoAnswerFromEnvironment());

    std::unique_ptr<sim::PtySimulator> simulator;
    if (info.simulate) {
        sim::SimulatorOptions options;
        options.device.model = info.simulatedModel;
        // Every frame the built-in transducer hears and answers, for whoever wants to watch.
        options.logPath = qEnvironmentVariable("Q318_SIMULATE_LOG").toStdString();
        simulator = std::make_unique<sim::PtySimulator>(options);
        std::string error;
        if (simulator->Start(&error)) {
            ports.Set(1, simulator->DevicePath());
        } else {
            prompter.Message("The built-in simulated transducer could not be started: " + error, ui::Icon::Stop);
            simulator.reset();
        }
    }

    document::CQ318conDoc document(prompter, ui::RealClock::Instance());
    document.AskBeforeDiscarding = true;
    document.OnFileUsed = [&settings](const std::string& path) {
        settings.AddRecentFile(QFileInfo(QFile::decodeName(path.c_str())).absoluteFilePath().toStdString());
    };
    // The COM port dialog's mapping is remembered; the simulator's COM1 and the environment's
    // mappings are not, since they never pass through the dialog.
    document.ComSelect.OnMappingChanged = [&settings](int port, const std::string& path) {
        settings.SetPortPath(port, path);
    };
    app::CQ318conApp application(info);
    app::CMainFrame frame(document);
    MainWindow window(frame, application, prompter);
    document.VerifyAfterWrite = settings.VerifyAfterWrite();
    frame.SetHandler(app::ID_VERIFY_AFTER_WRITE, [&] {
        document.VerifyAfterWrite = !document.VerifyAfterWrite;
        settings.SetVerifyAfterWrite(document.VerifyAfterWrite);
        window.UpdateActions();
    });
    qtPrompter.SetWindow(&window);
    if (simulator)
        window.SetSimulatorText(QString::fromStdString(app::SimulatedPortText(info.simulatedModel)));

    if (!application.ProcessShellCommand(document))
        return 1;  // the document has said why

    window.RefreshView();
    if (info.reportStartup || info.quitAfterStart) {
        QObject::connect(&window, &MainWindow::firstPainted, &qapp, [&] {
            if (info.reportStartup) {
                const double sinceMain =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainStart).count();
                std::printf("startup-ms %.1f main-ms %.1f\n", MsSinceProcessStart(), sinceMain);
                std::fflush(stdout);
            }
            window.close();
        });
    }
    // Without a window manager "maximized" means nothing; fill the screen then anyway.
    if (QScreen* screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    const int rc = QApplication::exec();
    if (simulator)
        ports.Reset(1);
    // Entries that reached neither the device log nor its JSON-lines file end on stderr,
    // whole, rather than with the program.
    for (const auto& entry : document::ProcessDeviceLog().Unsaved())
        std::fprintf(stderr, "error: not in the device log: %s", document::ToJsonLine(entry).c_str());
    return rc;
}

}  // namespace q318::qt::frame
