#include "cli/Checks.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "document/Compare.h"
#include "document/DeviceLog.h"
#include "document/Q318conDoc.h"
#include "ui/Clock.h"
#include "ui/Prompter.h"

namespace q318::cli {

namespace {

int ExitForOpen(document::Outcome o)
{
    return o == document::Outcome::FileFailed ? kExitUsage : kExitDevice;
}

void PrintDifferences(const std::vector<document::Difference>& diffs, bool json, const char* aKey, const char* bKey)
{
    const std::string text = json ? document::DifferencesJson(diffs, aKey, bKey) : document::FormatDifferences(diffs);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int RunDiff(ui::Prompter& prompter, const std::string& fileA, const std::string& fileB, const std::string& port,
            bool json)
{
    ui::RealClock clock;
    document::CQ318conDoc a(prompter, clock);
    if (const auto o = a.OpenDocumentFile(fileA); o != document::Outcome::Done)
        return ExitForOpen(o);
    std::vector<document::Difference> diffs;
    if (!fileB.empty()) {
        document::CQ318conDoc b(prompter, clock);
        if (const auto o = b.OpenDocumentFile(fileB); o != document::Outcome::Done)
            return ExitForOpen(o);
        diffs = document::CompareFiles(a.Comm, b.Comm);
        PrintDifferences(diffs, json, "a", "b");
    } else {
        a.PortOverride = port;
        link::ConfigRecord readBack;
        if (a.ReadDevice(readBack) != document::Outcome::Done)
            return kExitDevice;
        diffs = document::CompareWithDevice(a.Comm, readBack);
        PrintDifferences(diffs, json, "file", "device");
    }
    return diffs.empty() ? kExitOk : kExitDevice;
}

int RunVerifiedWrite(ui::Prompter& prompter, const std::string& file, const std::string& port, bool json)
{
    ui::RealClock clock;
    document::CQ318conDoc doc(prompter, clock);
    if (const auto o = doc.OpenDocumentFile(file); o != document::Outcome::Done)
        return ExitForOpen(o);
    doc.PortOverride = port;
    doc.VerifyAfterWrite = true;
    doc.OnDifferences = [json](const std::string& what, const std::vector<document::Difference>& diffs) {
        std::fprintf(stderr, "error: %s\n", what.c_str());
        PrintDifferences(diffs, json, "file", "device");
    };
    return doc.OnWriteConfiguration() == document::Outcome::Done ? kExitOk : kExitDevice;
}

int RunLog(bool json, const std::string& port, const std::string& since)
{
    if (!since.empty() && document::NormaliseSince(since).empty()) {
        std::fprintf(stderr, "q318cli: --since takes a date such as 2026-12-13 or 2026-12-13T04:30, not '%s'\n"
                             "Try 'q318cli --help'.\n",
                     since.c_str());
        return kExitUsage;
    }
    const document::DeviceLog& log = document::ProcessDeviceLog();
    std::string error;
    const document::LogContents contents = log.Read({port, since}, &error);
    if (!error.empty()) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return kExitUsage;
    }
    if (json) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& e : contents.entries)
            array.push_back(nlohmann::json::parse(document::ToJsonLine(e), nullptr, false));
        std::printf("%s\n", array.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    } else {
        for (const auto& e : contents.entries) {
            std::string message = e.message;
            for (char& c : message)
                if (c == '\n' || c == '\t')
                    c = ' ';
            std::printf("%s  %s@%s  %s (%s)  %s  %s  %s  %s%s%s\n", e.time.c_str(), e.user.c_str(), e.host.c_str(),
                        e.port.c_str(), e.device.c_str(), e.command.c_str(), e.deviceType.c_str(),
                        e.outcome.c_str(), e.file.empty() ? "-" : e.file.c_str(), message.empty() ? "" : "  ",
                        message.c_str());
        }
    }
    if (contents.skipped > 0)
        std::fprintf(stderr, "note: %zu line(s) of %s are not whole entries and are left out\n", contents.skipped,
                     log.Path().c_str());
    return kExitOk;
}

std::string FileNameForPort(const std::string& port)
{
    std::string name;
    for (char c : port) {
        if (c == '/') {
            if (!name.empty() && name.back() != '_')
                name += '_';
        } else {
            name += c;
        }
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    if (name.empty() || name == "." || name == "..")
        name = "port";
    return name + ".velt";
}

namespace {

std::mutex g_stderrMutex;

// One port's person: every box becomes lines on stderr that start with the port's name,
// written whole so that the threads' lines never mix. Remembers the last box for the result.
class PortPrompter : public ui::Prompter {
public:
    explicit PortPrompter(std::string port) : port_(std::move(port)) {}

    ui::Answer Show(const ui::MessageBox& box) override
    {
        const char* kind = (box.icon == ui::Icon::Stop || box.icon == ui::Icon::Exclamation) ? "error: " : "note: ";
        std::string out;
        auto add = [&](const std::string& text) {
            std::size_t start = 0;
            while (start <= text.size()) {
                const std::size_t end = std::min(text.find('\n', start), text.size());
                std::string line = text.substr(start, end - start);
                if (line.find_first_not_of(" \t") != std::string::npos)
                    out += port_ + ": " + kind + line + "\n";
                start = end + 1;
            }
        };
        add(box.text);
        add(box.detail);
        {
            std::lock_guard lock(g_stderrMutex);
            std::fputs(out.c_str(), stderr);
            std::fflush(stderr);
        }
        last_ = box.text;
        lastIsError_ = kind[0] == 'e';
        return box.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Cancel;
    }
    std::optional<std::string> AskOpenPath(const ui::FileDialog&) override { return std::nullopt; }
    std::optional<std::string> AskSavePath(const ui::FileDialog&) override { return std::nullopt; }
    int RunModal(ui::Dialog&) override { return 2; }
    void RefreshViews() override {}
    void Progress(const std::string&) override {}

    // The first line of the last box with its blanks trimmed.
    std::string Reason() const
    {
        std::string r = last_;
        for (char& c : r)
            if (c == '\t')
                c = ' ';
        const auto first = r.find_first_not_of(" \n");
        if (first == std::string::npos)
            return {};
        r = r.substr(first, r.find('\n', first) - first);
        while (!r.empty() && r.back() == ' ')
            r.pop_back();
        return r;
    }

private:
    std::string port_;
    std::string last_;
    bool lastIsError_ = false;
};

struct PortRun {
    std::string port;
    int rc = kExitDevice;
    std::string reason;
};

void RunOnePort(const std::string& command, const std::string& fileOrDir, PortRun& run)
{
    PortPrompter prompter(run.port);
    ui::RealClock clock;
    document::CQ318conDoc doc(prompter, clock);
    doc.PortOverride = run.port;
    document::Outcome o = document::Outcome::DeviceFailed;
    if (command == "write") {
        o = doc.OpenDocumentFile(fileOrDir);
        if (o == document::Outcome::Done)
            o = doc.OnWriteConfiguration();
    } else if (command == "version") {
        o = doc.OnReadFirmwareVersion();
    } else if (command == "read") {
        o = doc.OnReadConfiguration();
        if (o == document::Outcome::Done)
            o = doc.SaveDocumentFile((std::filesystem::path(fileOrDir) / FileNameForPort(run.port)).string());
    }
    run.rc = o == document::Outcome::Done ? kExitOk : (o == document::Outcome::FileFailed ? kExitUsage : kExitDevice);
    run.reason = prompter.Reason();
}

}  // namespace

int RunOnPorts(const std::string& command, const std::string& fileOrDir, const std::vector<std::string>& ports)
{
    std::vector<PortRun> runs(ports.size());
    for (std::size_t i = 0; i < ports.size(); ++i)
        runs[i].port = ports[i];
    {
        std::vector<std::jthread> threads;
        threads.reserve(runs.size());
        for (PortRun& run : runs)
            threads.emplace_back([&command, &fileOrDir, &run] { RunOnePort(command, fileOrDir, run); });
    }
    int rc = kExitOk;
    for (const PortRun& run : runs) {
        if (run.rc == kExitOk) {
            std::printf("%s: ok\n", run.port.c_str());
        } else {
            std::printf("%s: error: %s\n", run.port.c_str(), run.reason.empty() ? "failed" : run.reason.c_str());
            rc = std::max(rc, run.rc);
        }
    }
    std::fflush(stdout);
    return rc;
}

}  // namespace q318::cli
