/*
 * Carries out the q318cli commands that compare, verify and report: diff of two files or of a file
 * against a device, write with read-back, the device log, and write, version or read on many ports
 * at once. Each command builds a CQ318conDoc with a prompter and a real clock, sets PortOverride
 * where a device is involved, and turns the document's Outcome into an exit status: FileFailed
 * gives kExitUsage, and other failures give kExitDevice. The multi-port command runs one thread
 * per port. Each thread has its own document and PortPrompter and fills its own PortRun slot.
 * Results are printed only after every thread has joined, and stderr writes from the threads are
 * serialised by one mutex.
 */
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
#include "io/SafeFile.h"
#include "ui/Clock.h"
#include "ui/Prompter.h"

namespace q318::cli {

namespace {

// Called only for outcomes other than Done, so every non-file failure counts as a device failure.
int ExitForOpen(document::Outcome o)
{
    return o == document::Outcome::FileFailed ? kExitUsage : kExitDevice;
}

// Prints the differences as JSON (with aKey and bKey naming the two sides) or as text, and flushes
// right away.
void PrintDifferences(const std::vector<document::Difference>& diffs, bool json, const char* aKey, const char* bKey)
{
    const std::string text = json ? document::DifferencesJson(diffs, aKey, bKey) : document::FormatDifferences(diffs);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

// With fileB empty, the device on port is read and compared with fileA instead. Any difference, as
// well as a failed read, gives kExitDevice.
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
        diffs = document::CompareFiles(a.Record, b.Record);
        PrintDifferences(diffs, json, "a", "b");
    } else {
        a.PortOverride = port;
        link::ConfigRecord readBack;
        if (a.ReadDevice(readBack) != document::Outcome::Done)
            return kExitDevice;
        diffs = document::CompareWithDevice(a.Record, readBack);
        PrintDifferences(diffs, json, "file", "device");
    }
    return diffs.empty() ? kExitOk : kExitDevice;
}

// VerifyAfterWrite makes the document read the device back after writing. OnDifferences prints
// what did not stick, but the exit status comes from the write's Outcome alone.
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

// Inner quotes are doubled: a"b,c becomes "a""b,c". A field without a comma, quote, CR or LF is
// left as it is.
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

namespace {

// An absent value becomes an empty CSV field.
std::string Number(const std::optional<int>& v)
{
    return v ? std::to_string(*v) : std::string();
}

// One entry as its CSV record, in the order of the header.
std::string CsvRecord(const document::DeviceLogEntry& e)
{
    // The 17 fields must stay in the order of kCsvHeader. The as-found and as-left span and zero
    // are empty when that reading is absent.
    const std::string fields[] = {e.time,
                                  e.user,
                                  e.host,
                                  e.port,
                                  e.device,
                                  e.command,
                                  e.detail,
                                  e.deviceType,
                                  e.file,
                                  e.frameSha256,
                                  e.outcome,
                                  e.message,
                                  Number(e.output),
                                  Number(e.asFound ? std::optional<int>(e.asFound->span) : std::nullopt),
                                  Number(e.asFound ? std::optional<int>(e.asFound->zero) : std::nullopt),
                                  Number(e.asLeft ? std::optional<int>(e.asLeft->span) : std::nullopt),
                                  Number(e.asLeft ? std::optional<int>(e.asLeft->zero) : std::nullopt)};
    std::string line;
    for (const std::string& f : fields) {
        // Fields are compared by address, so a comma goes before every field except the first,
        // even when two fields have equal text.
        if (&f != &fields[0])
            line += ',';
        line += CsvField(f);
    }
    // CRLF ends each record, as RFC 4180 asks.
    return line + "\r\n";
}

constexpr const char* kCsvHeader =
    "time,user,host,port,device,command,detail,device_type,file,frame_sha256,outcome,message,output,"
    "as_found_span,as_found_zero,as_left_span,as_left_zero\r\n";

int LogUsage(const std::string& text)
{
    std::fprintf(stderr, "q318cli: %s\nTry 'q318cli --help'.\n", text.c_str());
    return kExitUsage;
}

}  // namespace

// Every option is checked before the log is opened, so a bad option returns kExitUsage without
// reading anything. After that, it either counts the matches or streams them in one of three
// formats.
int RunLog(const LogRequest& r)
{
    // A date is taken only if NormaliseSince turns it into something non-empty.
    for (const auto& [name, value] : {std::pair{"--since", &r.since}, std::pair{"--until", &r.until}})
        if (!value->empty() && document::NormaliseSince(*value).empty())
            return LogUsage(std::string(name) + " takes a date such as 2026-12-13 or 2026-12-13T04:30, not '" +
                            *value + "'");
    if (!r.outcome.empty() && r.outcome != "ok" && r.outcome != "failed")
        return LogUsage("--outcome takes ok or failed, not '" + r.outcome + "'");
    std::size_t limit = 0;
    if (!r.limit.empty()) {
        // Only digits are accepted, and at most 9 of them, so stoul cannot overflow. "0", "-5" and
        // "1e3" all end at limit 0 and are rejected.
        const bool digits = r.limit.find_first_not_of("0123456789") == std::string::npos && r.limit.size() <= 9;
        limit = digits ? std::stoul(r.limit) : 0;
        if (limit == 0)
            return LogUsage("--limit takes a number of entries (1 or more), not '" + r.limit + "'");
    }
    // At most one of the three output modes may be given.
    if (int(r.json) + int(r.csv) + int(r.count) > 1)
        return LogUsage("--json, --csv and --count do not go together");

    document::DeviceLog& log = document::ProcessDeviceLog();
    const document::LogFilter filter{r.port, r.since, r.until, r.outcome, r.command, r.file, {}};
    std::string error;
    if (r.count) {
        std::size_t n = 0;
        error = log.Count(filter, n);
        if (error.empty())
            std::printf("%zu\n", n);
    } else {
        // Streamed: a log of any size is printed in little memory.
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
        bool first = true;
        std::string line;
        if (r.csv)
            std::fputs(kCsvHeader, stdout);
        error = log.Query({filter, 0, limit, !r.json && !r.csv}, [&](document::DeviceLogEntry&& e) {
            if (r.csv) {
                std::fputs(CsvRecord(e).c_str(), stdout);
            } else if (r.json) {
                // The entry as an element of an array printed with an indent of 2.
                const std::string text =
                    document::ToJson(e).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
                // Two spaces go before the first line and after every newline, which indents the
                // whole element by two.
                std::string indented = "  ";
                for (char c : text) {
                    indented += c;
                    if (c == '\n')
                        indented += "  ";
                }
                // "[" goes before the first element and "," before each later one; the closing
                // bracket is written after the query.
                std::fputs(first ? "[\n" : ",\n", stdout);
                std::fputs(indented.c_str(), stdout);
            } else {
                line.clear();
                line.append(e.time).append("  ").append(e.user).append("@").append(e.host).append("  ");
                line.append(e.port).append(" (").append(e.device).append(")  ").append(e.command).append("  ");
                line.append(e.deviceType).append("  ").append(e.outcome).append("  ");
                line.append(e.file.empty() ? "-" : e.file);
                if (!e.message.empty()) {
                    // Only the message, from after its two-space gap, has its newlines and tabs
                    // turned into spaces, so each entry stays on one line.
                    const std::size_t at = line.size() + 2;
                    line.append("  ").append(e.message);
                    for (std::size_t i = at; i < line.size(); ++i)
                        if (line[i] == '\n' || line[i] == '\t')
                            line[i] = ' ';
                }
                line += '\n';
                std::fwrite(line.data(), 1, line.size(), stdout);
            }
            first = false;
        });
        // With no entries, first is still true and an empty array "[]" is printed.
        if (r.json && error.empty())
            std::fputs(first ? "[]\n" : "\n]\n", stdout);
    }
    // The import note is printed whether or not the query succeeded.
    if (const std::string note = log.ImportNote(); !note.empty())
        std::fprintf(stderr, "note: %s\n", note.c_str());
    if (!error.empty()) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return kExitDevice;
    }
    return kExitOk;
}

// Each run of '/' becomes a single '_', and a leading '/' adds nothing, so "/dev/ttyUSB0" gives
// "dev_ttyUSB0.velt" and "COM3" gives "COM3.velt". Trailing underscores are trimmed, and an empty
// result, "." or ".." becomes "port.velt".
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

// Held while one box's lines are written, so lines from different port threads never interleave.
std::mutex g_stderrMutex;

// One port's person: every box becomes lines on stderr that start with the port's name,
// written whole so that the threads' lines never mix. Remembers the last box for the result.
class PortPrompter : public ui::Prompter {
public:
    explicit PortPrompter(std::string port) : port_(std::move(port)) {}

    ui::Answer Show(const ui::MessageBox& box) override
    {
        // Stop and Exclamation icons are labelled as errors; every other icon is a note.
        const char* kind = (box.icon == ui::Icon::Stop || box.icon == ui::Icon::Exclamation) ? "error: " : "note: ";
        std::string out;
        auto add = [&](const std::string& text) {
            std::size_t start = 0;
            // The test start <= size also visits the piece after the last newline. Blank pieces
            // are dropped, so "a\n\nb" gives two lines, "PORT: note: a" and "PORT: note: b".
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
        // Only a box whose buttons are Ok alone gets Ok; any other choice is answered with Cancel.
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
        // Tabs become spaces, and leading spaces and newlines are skipped. It then keeps text up
        // to the next newline (npos keeps the rest) and trims trailing spaces: "\n  Port busy
        // \nretry" gives "Port busy".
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

// Each port's thread alone writes its own slot. rc starts as a device failure, so a run that ends
// early still reports failure.
struct PortRun {
    std::string port;
    int rc = kExitDevice;
    std::string reason;
};

// An unknown command leaves o at DeviceFailed. read saves into fileOrDir under FileNameForPort's
// name and reaches the save only if the read succeeded.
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
            o = doc.SaveDocumentFile(io::Utf8(io::FsPath(fileOrDir) / FileNameForPort(run.port)));
    }
    run.rc = o == document::Outcome::Done ? kExitOk : (o == document::Outcome::FileFailed ? kExitUsage : kExitDevice);
    run.reason = prompter.Reason();
}

}  // namespace

int RunOnPorts(const std::string& command, const std::string& fileOrDir, const std::vector<std::string>& ports)
{
    // All slots are made before any thread starts, and the vector is never resized, so the
    // references the threads hold stay valid.
    std::vector<PortRun> runs(ports.size());
    for (std::size_t i = 0; i < ports.size(); ++i)
        runs[i].port = ports[i];
    {
        // Each jthread joins when this block ends, so every PortRun is filled before the results
        // are printed.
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
            // The overall status is the highest code of any failed port.
            rc = std::max(rc, run.rc);
        }
    }
    std::fflush(stdout);
    return rc;
}

}  // namespace q318::cli
