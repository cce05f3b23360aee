/*
 * Builds, stores and records the entries of the device log. MakeLogEntry fills an entry from one
 * exchange, and ToJsonLine writes it as one JSON line that FromJsonLine reads back, tolerating
 * absent members. NormaliseSince and NormaliseUntil turn typed bounds into full UTC stamps that
 * compare as text. One DeviceLog per process is made on first use under a mutex. RunLogged wraps
 * an exchange with a MessageTap, then RecordDeviceCommand appends the entry and reports only the
 * first failure.
 */
#include "document/DeviceLog.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "io/SafeFile.h"
#include "io/Sha256.h"
#include "io/UserFolders.h"
#include "link/Comm.h"

namespace q318::document {

using nlohmann::json;

std::string Sha256Hex(std::span<const link::byte> bytes)
{
    io::Sha256Digest md{};
    // An empty hash stands for a failed digest.
    if (!io::Sha256(bytes, md))
        return {};
    return io::ToHex(md);
}

std::string UtcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // Gives the form YYYY-MM-DDTHH:MM:SSZ, twenty characters, which fits the buffer.
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

const char* OutcomeName(link::Result r)
{
    switch (r) {
    case link::Result::Ok: return "ok";
    case link::Result::CannotOpen: return "cannot-open";
    case link::Result::CannotSetUp: return "cannot-set-up";
    case link::Result::NoReply: return "no-reply";
    case link::Result::CorruptReply: return "corrupt-reply";
    case link::Result::Refused: return "refused";
    case link::Result::CalibrationMode: return "calibration-mode";
    case link::Result::UnexpectedReply: return "unexpected-reply";
    }
    // Reached only for a value outside the listed enumerators.
    return "unexpected-reply";
}

const char* DeviceTypeName(int deviceType)
{
    switch (deviceType) {
    case link::kHx40b: return "HX-40B";
    case link::kKvt: return "KVT";
    default: return "Q318";
    }
}

namespace {

json TrimJson(const TrimValues& t)
{
    return json{{"span", t.span}, {"zero", t.zero}};
}

std::string Str(const json& j, const char* key)
{
    const auto it = j.find(key);
    // A missing member or one of another type reads as an empty string.
    return (it != j.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

std::optional<int> Int(const json& j, const char* key)
{
    const auto it = j.find(key);
    // Only JSON integers count; 3.0 or "3" give nullopt.
    if (it == j.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<int>();
}

std::optional<TrimValues> Trim(const json& j, const char* key)
{
    const auto it = j.find(key);
    if (it == j.end() || !it->is_object())
        return std::nullopt;
    const auto span = Int(*it, "span");
    const auto zero = Int(*it, "zero");
    // A trim object lacking either value is dropped whole.
    if (!span || !zero)
        return std::nullopt;
    return TrimValues{*span, *zero};
}

}  // namespace

DeviceLogEntry MakeLogEntry(const std::string& command, const std::string& portName, const link::CComm& link,
                            int deviceType, std::span<const link::byte> frame, link::Result result)
{
    DeviceLogEntry e;
    e.time = UtcNow();
    e.user = io::UserName();
    e.host = io::HostName();
    e.port = portName;
    e.device = link.DevicePath();
    e.command = command;
    e.deviceType = DeviceTypeName(deviceType);
    e.frameSha256 = Sha256Hex(frame);
    e.outcome = OutcomeName(result);
    return e;
}

json ToJson(const DeviceLogEntry& e)
{
    json j = json::object();
    j["time"] = e.time;
    j["user"] = e.user;
    j["host"] = e.host;
    j["port"] = e.port;
    j["device"] = e.device;
    j["command"] = e.command;
    j["device_type"] = e.deviceType;
    j["file"] = e.file;
    j["frame_sha256"] = e.frameSha256;
    j["outcome"] = e.outcome;
    j["message"] = e.message;
    // Empty or unset optional members are left out; FromJsonLine reads them back as empty or
    // nullopt, so a line round-trips.
    if (!e.detail.empty())
        j["detail"] = e.detail;
    if (e.output)
        j["output"] = *e.output;
    if (e.asFound)
        j["as_found"] = TrimJson(*e.asFound);
    if (e.asLeft)
        j["as_left"] = TrimJson(*e.asLeft);
    return j;
}

std::string ToJsonLine(const DeviceLogEntry& e)
{
    const json j = ToJson(e);
    // Paths and port names need not be UTF-8; a bad byte must not cost the line.
    return j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<DeviceLogEntry> FromJsonLine(const std::string& line)
{
    // Parses without exceptions: malformed text comes back discarded.
    const json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    DeviceLogEntry e;
    e.time = Str(j, "time");
    e.command = Str(j, "command");
    // A line without time or command is not an entry; every other member may be missing.
    if (e.time.empty() || e.command.empty())
        return std::nullopt;
    e.user = Str(j, "user");
    e.host = Str(j, "host");
    e.port = Str(j, "port");
    e.device = Str(j, "device");
    e.deviceType = Str(j, "device_type");
    e.file = Str(j, "file");
    e.frameSha256 = Str(j, "frame_sha256");
    e.outcome = Str(j, "outcome");
    e.message = Str(j, "message");
    e.detail = Str(j, "detail");
    e.output = Int(j, "output");
    e.asFound = Trim(j, "as_found");
    e.asLeft = Trim(j, "as_left");
    return e;
}

std::string NormaliseSince(const std::string& s)
{
    // YYYY-MM-DD, then optionally THH:MM, :SS and Z.
    auto digits = [&](std::size_t at, std::size_t n) {
        if (at + n > s.size())
            return false;
        for (std::size_t i = at; i < at + n; ++i)
            if (!std::isdigit(static_cast<unsigned char>(s[i])))
                return false;
        return true;
    };
    // A date followed by " 14:30" becomes the date plus "T14:30:00Z"; a bare date gets midnight.
    if (!(digits(0, 4) && s.size() >= 10 && s[4] == '-' && digits(5, 2) && s[7] == '-' && digits(8, 2)))
        return {};
    const int month = std::atoi(s.substr(5, 2).c_str());
    const int day = std::atoi(s.substr(8, 2).c_str());
    // Any day up to 31 passes, whatever the month.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    std::string hh = "00", mm = "00", ss = "00";
    std::size_t at = 10;
    if (at < s.size()) {
        // After the date, a 'T' or a space must be followed by HH:MM; seconds and a final 'Z' are
        // optional.
        if ((s[at] != 'T' && s[at] != ' ') || !digits(at + 1, 2) || at + 3 >= s.size() || s[at + 3] != ':' ||
            !digits(at + 4, 2))
            return {};
        hh = s.substr(at + 1, 2);
        mm = s.substr(at + 4, 2);
        at += 6;
        if (at < s.size() && s[at] == ':') {
            if (!digits(at + 1, 2))
                return {};
            ss = s.substr(at + 1, 2);
            at += 3;
        }
        if (at < s.size() && s[at] == 'Z')
            ++at;
        if (at != s.size())
            return {};
        // Second 60 is allowed for a leap second.
        if (std::atoi(hh.c_str()) > 23 || std::atoi(mm.c_str()) > 59 || std::atoi(ss.c_str()) > 60)
            return {};
    }
    return s.substr(0, 10) + "T" + hh + ":" + mm + ":" + ss + "Z";
}

std::string NormaliseUntil(const std::string& until)
{
    std::string bound = NormaliseSince(until);
    // Times compare as text, and no time of the day sorts after second 60 of its last minute.
    if (!bound.empty() && until.size() == 10)
        bound.replace(11, 8, "23:59:60");
    return bound;
}

std::string DeviceLog::DefaultPath()
{
    // A non-empty Q318_DEVICE_LOG overrides the state folder.
    if (const char* direct = std::getenv("Q318_DEVICE_LOG"); direct && *direct)
        return direct;
    return io::StateFile("device-log.sqlite");
}

namespace {

std::mutex& ProcessLogMutex()
{
    static std::mutex m;
    return m;
}

std::unique_ptr<DeviceLog>& ProcessLogSlot()
{
    static std::unique_ptr<DeviceLog> log;
    return log;
}

// Set by the first reported failure, so later failures stay silent until the path changes.
std::atomic<bool> g_reported{false};

}  // namespace

DeviceLog& ProcessDeviceLog()
{
    std::lock_guard lock(ProcessLogMutex());
    auto& slot = ProcessLogSlot();
    if (!slot)
        slot = std::make_unique<DeviceLog>(DeviceLog::DefaultPath());
    return *slot;
}

void SetProcessDeviceLogPath(const std::string& path)
{
    std::lock_guard lock(ProcessLogMutex());
    // A new path replaces the log and lets a failure on it be reported again.
    ProcessLogSlot() = std::make_unique<DeviceLog>(path);
    g_reported = false;
}

void RecordDeviceCommand(ui::Prompter& prompter, const DeviceLogEntry& entry)
{
    DeviceLog& log = ProcessDeviceLog();
    const std::string error = log.Append(entry);
    // exchange(true) lets exactly one caller through to show the box, even when several threads
    // fail at once.
    if (error.empty() || g_reported.exchange(true))
        return;
    ui::MessageBox box;
    box.text = "The device log cannot be written; device commands go on without it.";
    const std::string kept = log.WhereKept();
    box.detail = error + "\n" +
                 (kept.empty() ? std::string("The entries are kept in memory and written when the log can be reached.")
                               : "The entries are kept in " + kept + " and join the log when it can be opened.");
    box.icon = ui::Icon::Exclamation;
    prompter.Show(box);
}

link::Result RunLogged(ui::Prompter& prompter, link::CComm& link, int deviceType, const std::string& portName,
                       const std::string& command, std::span<const link::byte> frame,
                       const std::function<link::Result(link::CComm&)>& exchange,
                       const std::function<void(DeviceLogEntry&)>& complete)
{
    link::Result result;
    std::string shown;
    {
        // Scoped, so the link's prompter is restored before the entry is logged.
        MessageTap tap(link);
        result = exchange(link);
        shown = tap.LastMessage();
    }
    DeviceLogEntry entry = MakeLogEntry(command, portName, link, deviceType, frame, result);
    // The text of the last box shown during the exchange, empty when none was shown.
    entry.message = shown;
    if (complete)
        complete(entry);
    RecordDeviceCommand(prompter, entry);
    return result;
}

// Saves the link's prompter and installs the tap in its place; the destructor puts it back, so
// nested taps must end in reverse order.
MessageTap::MessageTap(link::CComm& link) : link_(link), inner_(link.GetPrompter())
{
    link_.SetPrompter(*this);
}

MessageTap::~MessageTap()
{
    link_.SetPrompter(inner_);
}

ui::Answer MessageTap::Show(const ui::MessageBox& box)
{
    // The text is kept and the box still goes on to the person.
    last_ = box.text;
    return inner_.Show(box);
}

}  // namespace q318::document
