#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/ConfigRecord.h"
#include "link/Result.h"
#include "ui/Prompter.h"

namespace q318::link {
class CComm;
}

// The device log: one JSON line per exchange that changed (or tried to change) a transducer,
// in the user's state directory, so that who changed which device when can be shown later.
//
// A device command calls the hook after its exchange:
//
//   document::MessageTap tap(link);                  // remembers the box the person saw
//   const link::Result r = link.SetRelay(1);
//   auto entry = document::MakeLogEntry("relay on", portName, link, link::SetRelayFrame(1), r);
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

// Fills time, user, host, the port and its device path, the device type, the frame's hash
// and the outcome.
DeviceLogEntry MakeLogEntry(const std::string& command, const std::string& portName, const link::CComm& link,
                            std::span<const link::byte> frame, link::Result result);

std::string ToJsonLine(const DeviceLogEntry& entry);  // one line, newline included
std::optional<DeviceLogEntry> FromJsonLine(const std::string& line);

struct LogFilter {
    std::string port;   // empty: every port; else the port name or the device path
    std::string since;  // empty: everything; else a UTC time or date (entries at or after it)
};

// Normalises "2026-12-13", "2026-12-13T04:30" or "2026-12-13T04:30:00Z" to the log's form;
// empty for anything else.
std::string NormaliseSince(const std::string& since);

struct LogContents {
    std::vector<DeviceLogEntry> entries;  // newest first
    std::size_t skipped = 0;              // lines that were not whole entries
};

class DeviceLog {
public:
    explicit DeviceLog(std::string path) : path_(std::move(path)) {}

    // $XDG_STATE_HOME/q318con/device-log.jsonl, $XDG_STATE_HOME defaulting to ~/.local/state;
    // Q318_DEVICE_LOG names the file directly.
    static std::string DefaultPath();

    const std::string& Path() const { return path_; }

    // One write of the whole line, then fsync. Returns an error text, empty on success.
    std::string Append(const DeviceLogEntry& entry);
    // A missing log is an empty one; `error` is set only when it exists but cannot be read.
    LogContents Read(const LogFilter& filter, std::string* error = nullptr) const;

private:
    std::string path_;
    std::mutex mutex_;
};

// The log of this process (at DefaultPath() unless set), shared by every command.
DeviceLog& ProcessDeviceLog();
void SetProcessDeviceLogPath(const std::string& path);

// The hook: appends the entry to the process's log. A log that cannot be written is
// reported once per run through `prompter` and never stops the command.
void RecordDeviceCommand(ui::Prompter& prompter, const DeviceLogEntry& entry);

// The hook for one device-changing exchange that a command runs on an open link: runs it,
// notes the box it showed, and logs it. `complete` adds what only the caller knows (the
// file, the values sent, the trim as found and as left).
link::Result RunLogged(ui::Prompter& prompter, link::CComm& link, const std::string& portName,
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
