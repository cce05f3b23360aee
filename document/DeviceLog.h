#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "link/ConfigRecord.h"
#include "link/Result.h"
#include "ui/Prompter.h"

namespace q318::link {
class CComm;
}

// The device log: one entry per exchange that changed (or tried to change) a transducer, in
// the user's state directory, so that who changed which device when can be shown later.
//
// A device command calls the hook after its exchange:
//
//   document::MessageTap tap(link);                  // remembers the box the person saw
//   const link::Result r = link.SetRelay(1);
//   auto entry = document::MakeLogEntry("relay on", portName, link, deviceType, frame, r);
//   entry.message = tap.LastMessage();
//   document::RecordDeviceCommand(prompter, entry);  // never fails the command
namespace q318::document {

// Corrections of one output as the device keeps them, in counts.
struct TrimValues {
    int span = 0;
    int zero = 0;
    bool operator==(const TrimValues&) const = default;
};

struct DeviceLogEntry {
    std::string time;        // UTC, 2026-12-13T04:30:00Z
    std::string user;
    std::string host;
    std::string port;        // as the person named it: COM1 or a device path
    std::string device;      // the device path it stood for
    std::string command;     // write-configuration, relay on, simulate-output, ...
    std::string deviceType;  // Q318, HX-40B, KVT
    std::string file;        // the configuration file written, if any
    std::string frameSha256; // of the frame sent, lowercase hex
    std::string outcome;     // ok, no-reply, refused, ...
    std::string message;     // the box the person was shown (may be empty)
    std::string detail;      // the command's values, e.g. "output 2: 12.00 mA"
    std::optional<int> output;       // 1 or 2 for output commands
    std::optional<TrimValues> asFound;  // stored trim before
    std::optional<TrimValues> asLeft;   // stored trim after

    bool operator==(const DeviceLogEntry&) const = default;
};

std::string Sha256Hex(std::span<const link::byte> bytes);
std::string UtcNow();
// "ok", "no-reply", ... for a link result.
const char* OutcomeName(link::Result r);
const char* DeviceTypeName(int deviceType);

// Fills time, user, host, the port and the link's device path, the device type, the hash of
// the frame that was sent and the outcome.
DeviceLogEntry MakeLogEntry(const std::string& command, const std::string& portName, const link::CComm& link,
                            int deviceType, std::span<const link::byte> frame, link::Result result);

// The entry as a JSON object (keys as in the line).
nlohmann::json ToJson(const DeviceLogEntry& entry);
std::string ToJsonLine(const DeviceLogEntry& entry);  // one line, newline included
std::optional<DeviceLogEntry> FromJsonLine(const std::string& line);

// What a query keeps; every field that is set narrows it.
struct LogFilter {
    std::string port;     // the port name (any case) or the device path
    std::string since;    // a UTC time or date: entries at or after it
    std::string until;    // a UTC time (entries at or before it) or a date (up to that day's end)
    std::string outcome;  // "ok", "failed" (every other outcome) or empty
    std::string command;  // exactly this command
    std::string file;     // exactly this configuration file
    std::string text;     // a piece of the command, the file or the message, any case
};

// Normalises "2026-12-13", "2026-12-13T04:30" or "2026-12-13T04:30:00Z" to the log's form;
// empty for anything else.
std::string NormaliseSince(const std::string& since);
// The same for an upper bound: a bare date stands for the end of that day.
std::string NormaliseUntil(const std::string& until);

struct LogQuery {
    LogFilter filter;
    std::size_t offset = 0;  // newest first: how many matches to pass over
    std::size_t limit = 0;   // 0: every match
    // Only what a line of text shows: time, user, host, port, device, command, device type,
    // outcome, file, message (the others stay empty), for long listings.
    bool brief = false;
};

struct LogContents {
    std::vector<DeviceLogEntry> entries;  // newest first
};

// The device log as an SQLite database (WAL, synchronous=FULL, one transaction per entry),
// shared by every process that writes devices. A log written as JSON lines by earlier
// versions, the file beside the database with the extension .jsonl, is imported on first
// use and renamed; it is also where an entry goes that cannot reach the database.
//
// Methods are safe to call from several threads; a query holds the connection until it ends.
class DeviceLog {
public:
    // `path` names the database; a path ending in .jsonl names an old log, and the database
    // is then the file beside it with the extension .sqlite.
    explicit DeviceLog(std::string path);
    ~DeviceLog();
    DeviceLog(const DeviceLog&) = delete;
    DeviceLog& operator=(const DeviceLog&) = delete;

    // $XDG_STATE_HOME/q318con/device-log.sqlite, $XDG_STATE_HOME defaulting to ~/.local/state;
    // Q318_DEVICE_LOG names the database directly.
    static std::string DefaultPath();
    static constexpr int kSchemaVersion = 2;

    const std::string& Path() const { return path_; }
    // The JSON-lines file that is imported and that keeps entries the database refused.
    const std::string& JsonLinesPath() const { return jsonl_; }

    // One committed transaction, waiting while another program writes. On failure the
    // entry is appended to JsonLinesPath() (imported later) or, when that fails too, kept
    // in memory and tried again with the next entry. Returns an error text, empty when the
    // entry reached the database.
    std::string Append(const DeviceLogEntry& entry);
    // Entries that reached neither the database nor the JSON-lines file.
    std::vector<DeviceLogEntry> Unsaved() const;
    // Where the last failed Append left its entry, for the message about it.
    std::string WhereKept() const;

    // Calls `each` for the matches, newest first. A missing log is an empty one. Returns an
    // error text (the path and the reason), empty on success.
    std::string Query(const LogQuery& query, const std::function<void(DeviceLogEntry&&)>& each);
    std::string Count(const LogFilter& filter, std::size_t& count);
    // Every port name the log holds, sorted.
    std::string Ports(std::vector<std::string>& ports);
    // Every match at once, newest first; `error` is set when the log cannot be read.
    LogContents Read(const LogFilter& filter, std::string* error = nullptr);

    // What the import of the old log reported (lines left out), empty when it ran cleanly
    // or did not run in this object.
    std::string ImportNote() const;
    // Stops a query running on another thread; it returns "interrupted".
    void Interrupt();
    // How long a busy database is waited for.
    void SetBusyTimeout(int milliseconds);
    // The text filter's index (FTS5 trigram) is used when this SQLite has it. Off, this object
    // acts as a build without it: the text filter scans, appends are marked for indexing
    // later. For tests and benchmarks; call before the first use.
    void UseTextIndex(bool use);
    // Whether the text filter is served by the index in this object (after the first use).
    bool TextIndexed() const;
    // SQLite's plan for the query (EXPLAIN QUERY PLAN, one step a line).
    std::string QueryPlan(const LogQuery& query, std::string& plan);

private:
    struct Store;
    std::string OpenLocked(bool create);
    std::string ImportLocked();
    std::string InsertLocked(const DeviceLogEntry& entry);
    std::string QuerySql(const LogQuery& query, std::vector<std::string>& binds) const;

    std::string path_;
    std::string jsonl_;
    mutable std::mutex mutex_;
    std::unique_ptr<Store> store_;  // opened on first use, kept for the object's life
    std::atomic<void*> connection_{nullptr};
    std::vector<DeviceLogEntry> unsaved_;
    std::string whereKept_;
    bool useTextIndex_ = true;
    std::string importNote_;
    bool jsonlUsed_ = false;
    int busyMs_ = 30000;
};

// The log of this process (at DefaultPath() unless set), shared by every command.
DeviceLog& ProcessDeviceLog();
void SetProcessDeviceLogPath(const std::string& path);

// The hook: appends the entry to the process's log. A log that cannot be written is
// reported once per run through `prompter` (saying where the entry waits instead) and never
// stops the command; the programs print the entries still unsaved at their end (Unsaved()).
void RecordDeviceCommand(ui::Prompter& prompter, const DeviceLogEntry& entry);

// The hook for one device-changing exchange that a command runs on an open link: runs it,
// notes the box it showed, and logs it. `complete` adds what only the caller knows (the
// file, the values sent, the trim as found and as left).
link::Result RunLogged(ui::Prompter& prompter, link::CComm& link, int deviceType, const std::string& portName,
                       const std::string& command, std::span<const link::byte> frame,
                       const std::function<link::Result(link::CComm&)>& exchange,
                       const std::function<void(DeviceLogEntry&)>& complete = {});

// Passes every box through to the person and remembers the last text. While it lives, the
// link's boxes go through it.
class MessageTap : public ui::Prompter {
public:
    explicit MessageTap(link::CComm& link);
    ~MessageTap() override;
    MessageTap(const MessageTap&) = delete;
    MessageTap& operator=(const MessageTap&) = delete;

    const std::string& LastMessage() const { return last_; }

    ui::Answer Show(const ui::MessageBox& box) override;
    std::optional<std::string> AskOpenPath(const ui::FileDialog& d) override { return inner_.AskOpenPath(d); }
    std::optional<std::string> AskSavePath(const ui::FileDialog& d) override { return inner_.AskSavePath(d); }
    int RunModal(ui::Dialog& dialog) override { return inner_.RunModal(dialog); }
    void RefreshViews() override { inner_.RefreshViews(); }
    void Progress(const std::string& text) override { inner_.Progress(text); }

private:
    link::CComm& link_;
    ui::Prompter& inner_;
    std::string last_;
};

}  // namespace q318::document
