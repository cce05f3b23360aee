// The device log's database: every filter against a fixed log, writers running at once or
// killed, the import of a JSON-lines log (broken lines, killed, never twice), and databases
// that cannot be used: reported with their path and reason, never replaced, no entry lost.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/DeviceLog.h"
#include "support/TempDir.h"

using namespace q318;
using document::DeviceLog;
using document::DeviceLogEntry;
using document::LogFilter;

namespace {

// All fields are fixed except time, port, command, outcome and file. The device is derived from
// the port: COM1 gives /dev/ttyS0, COM2 gives /dev/ttyS1, and anything else is copied. This is why
// a filter on /dev/ttyS1 also finds COM2 entries.
DeviceLogEntry Entry(const std::string& time, const std::string& port, const std::string& command = "relay on",
                     const std::string& outcome = "ok", const std::string& file = "")
{
    DeviceLogEntry e;
    e.time = time;
    e.user = "engineer";
    e.host = "bench-3";
    e.port = port;
    e.device = port == "COM1" ? "/dev/ttyS0" : port == "COM2" ? "/dev/ttyS1" : port;
    e.command = command;
    e.deviceType = "Q318";
    e.file = file;
    e.frameSha256 = std::string(64, 'a');
    e.outcome = outcome;
    return e;
}

// Collects times in the order Query hands entries to the callback, which the filters expect newest
// first. An empty error string means success, and any other text fails the calling test.
std::vector<std::string> Times(DeviceLog& log, const document::LogQuery& q)
{
    std::vector<std::string> times;
    const std::string error = log.Query(q, [&](DeviceLogEntry&& e) { times.push_back(e.time); });
    EXPECT_EQ(error, "");
    return times;
}

// Count reports through its out parameter and returns an error string, empty on success.
std::size_t CountOf(DeviceLog& log, const LogFilter& f = {})
{
    std::size_t n = 0;
    EXPECT_EQ(log.Count(f, n), "");
    return n;
}

// Works on the file through sqlite directly, bypassing DeviceLog, to build old schemas or states
// DeviceLog would not write itself.
void Sql(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A filter, one field at a time.
struct F {
    LogFilter f;
    // The comma operator assigns the field and then yields *this, so calls chain and the result
    // converts to a LogFilter.
    F& port(const std::string& v) { return f.port = v, *this; }
    F& since(const std::string& v) { return f.since = v, *this; }
    F& until(const std::string& v) { return f.until = v, *this; }
    F& outcome(const std::string& v) { return f.outcome = v, *this; }
    F& command(const std::string& v) { return f.command = v, *this; }
    F& file(const std::string& v) { return f.file = v, *this; }
    F& text(const std::string& v) { return f.text = v, *this; }
    operator LogFilter() const { return f; }
};

// A fixed log: two ports (one also named by its device path), failures, files, messages.
class DeviceLogQuery : public ::testing::Test {
protected:
    // Six entries: two share the time t3, two spell COM1 in different cases, one names the device
    // path itself, and the outcomes include no-reply and refused. ASSERT aborts SetUp if any
    // Append returns an error.
    void SetUp() override
    {
        std::vector<DeviceLogEntry> entries = {
            Entry("2026-11-30T23:59:59Z", "COM1", "write-configuration", "ok", "/plant/ft-101.velt"),
            Entry("2026-12-01T00:00:00Z", "COM2", "relay on"),
            Entry("2026-12-01T10:00:00Z", "com1", "relay off", "no-reply"),
            Entry("2026-12-02T08:00:00Z", "/dev/ttyS1", "write-configuration", "ok", "/plant/ft-102.velt"),
            Entry("2026-12-02T08:00:00Z", "COM2", "store-zero-span", "refused"),
            Entry("2026-12-03T12:30:00Z", "COM1", "write-configuration", "ok", "/plant/ft-101.velt"),
        };
        // Holds the LIKE characters % and _, so the text-filter cases can show they are matched
        // literally.
        entries[4].message = "Calibration 50% done_1";
        for (const auto& e : entries)
            ASSERT_EQ(log_.Append(e), "");
    }
    testsupport::TempDir dir_;
    // Declared after dir_, so dir_ exists before its path is used here.
    DeviceLog log_{dir_.File("state/q318con/device-log.sqlite")};  // folders are made
};

struct FilterCase {
    const char* name;
    LogFilter filter;
    std::size_t offset, limit;
    std::vector<std::string> times;  // newest first
};

TEST_F(DeviceLogQuery, EveryFilterFindsItsEntriesNewestFirst)
{
    const std::string t0 = "2026-11-30T23:59:59Z", t1 = "2026-12-01T00:00:00Z", t2 = "2026-12-01T10:00:00Z",
                      t3 = "2026-12-02T08:00:00Z", t5 = "2026-12-03T12:30:00Z";
    // Expectations follow from SetUp. "failed" covers no-reply and refused. The until date
    // includes t2 at 10:00 on that day. A paged case counts down the newest-first list: offset 2,
    // limit 3 over t5,t3,t3,t2,t1,t0 gives t3,t2,t1. A limit of 0 means no limit.
    const std::vector<FilterCase> cases = {
        {"everything", {}, 0, 0, {t5, t3, t3, t2, t1, t0}},
        {"port in any case", F().port("COM1"), 0, 0, {t5, t2, t0}},
        {"port lower case", F().port("com1"), 0, 0, {t5, t2, t0}},
        // COM2 stands for /dev/ttyS1, and one entry named the device path itself.
        {"device path", F().port("/dev/ttyS1"), 0, 0, {t3, t3, t1}},
        {"unknown port", F().port("COM4"), 0, 0, {}},
        {"since a date", F().since("2026-12-02"), 0, 0, {t5, t3, t3}},
        {"since a second", F().since("2026-12-01T00:00:00Z"), 0, 0, {t5, t3, t3, t2, t1}},
        {"until a date takes the whole day", F().until("2026-12-01"), 0, 0, {t2, t1, t0}},
        {"until a time", F().until("2026-12-01T00:00"), 0, 0, {t1, t0}},
        {"since and until", F().since("2026-12-01").until("2026-12-02"), 0, 0, {t3, t3, t2, t1}},
        {"ok", F().outcome("ok"), 0, 0, {t5, t3, t1, t0}},
        {"failed", F().outcome("failed"), 0, 0, {t3, t2}},
        {"command", F().command("write-configuration"), 0, 0, {t5, t3, t0}},
        {"file", F().file("/plant/ft-101.velt"), 0, 0, {t5, t0}},
        {"text in a command", F().text("RELAY"), 0, 0, {t2, t1}},
        {"text in a file", F().text("ft-102"), 0, 0, {t3}},
        {"text's % and _ are plain", F().text("50% done_"), 0, 0, {t3}},
        {"text % alone", F().text("%"), 0, 0, {t3}},
        {"port and outcome", F().port("COM2").outcome("failed"), 0, 0, {t3}},
        {"port and text", F().port("COM1").text("write"), 0, 0, {t5, t0}},
        {"limit", {}, 0, 2, {t5, t3}},
        {"a page further on", {}, 2, 3, {t3, t2, t1}},
        {"the last page", {}, 5, 3, {t0}},
        {"past the end", {}, 9, 3, {}},
        {"port, paged", F().port("COM1"), 1, 1, {t2}},
        {"device path, paged", F().port("/dev/ttyS1"), 2, 5, {t1}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Times(log_, {c.filter, c.offset, c.limit}), c.times);
        // Count takes only the filter, so its total is compared just for the cases that are not
        // paged.
        if (c.offset == 0 && c.limit == 0) {
            EXPECT_EQ(CountOf(log_, c.filter), c.times.size());
        }
    }
}

TEST_F(DeviceLogQuery, EntriesKeepEveryFieldAndTheirBytes)
{
    // \xff\xfe is not valid UTF-8, so a round trip that rewrote invalid bytes would fail the
    // equality below.
    DeviceLogEntry e = Entry("2026-12-04T00:00:00Z", "/dev/tty\xff\xfe", "store-zero-span");
    e.file = "/plant/\xe9t\xe9.velt";  // Latin-1, not UTF-8
    e.message = "Communication Error\n\tPlease Try Again";
    e.detail = "span 12, zero -3";
    e.output = 2;
    e.asFound = document::TrimValues{10, -1};
    e.asLeft = document::TrimValues{12, -3};
    ASSERT_EQ(log_.Append(e), "");
    const auto read = log_.Read(F().file(e.file));
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0], e);
    std::vector<std::string> ports;
    ASSERT_EQ(log_.Ports(ports), "");
    // Distinct port names are kept as written, so COM1 and com1 both appear. They are sorted by
    // byte value: '/' 0x2f sorts before 'C' 0x43, 'C' before 'c' 0x63, and "/dev/ttyS1" before
    // "/dev/tty\xff" because 'S' is below 0xff.
    EXPECT_EQ(ports, (std::vector<std::string>{"/dev/ttyS1", "/dev/tty\xff\xfe", "COM1", "COM2", "com1"}));  // by bytes
}

TEST(DeviceLogStore, TheDatabaseIsWalVersionedAndIndexedForItsFilters)
{
    testsupport::TempDir dir;
    DeviceLog log(dir.File("device-log.sqlite"));
    ASSERT_EQ(log.Append(Entry("2026-12-01T00:00:00Z", "COM1")), "");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(log.Path().c_str(), &db), SQLITE_OK);
    // Returns the text of the given column from the first row, or empty if there is none. For
    // EXPLAIN QUERY PLAN, column 3 is the detail text that names the index in use.
    auto pragma = [&](const char* sql, int column = 0) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        std::string v =
            sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, column)) : "";
        sqlite3_finalize(st);
        return v;
    };
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma("PRAGMA user_version"), std::to_string(DeviceLog::kSchemaVersion));
    // Each filter has an index to walk.
    EXPECT_NE(pragma("EXPLAIN QUERY PLAN SELECT * FROM entry WHERE port_key = 'COM1' ORDER BY time DESC", 3)
                  .find("entry_port"),
              std::string::npos);
    EXPECT_NE(pragma("EXPLAIN QUERY PLAN SELECT count(*) FROM entry WHERE device = '/dev/ttyS0'", 3).find("entry_device"),
              std::string::npos);
    EXPECT_NE(pragma("EXPLAIN QUERY PLAN SELECT * FROM entry WHERE time >= '2026' ORDER BY time DESC", 3).find("entry_time"),
              std::string::npos);
    sqlite3_close(db);
}

// Reading a path that does not exist gives an empty result and no error, and must not create the
// file.
TEST(DeviceLogStore, AMissingLogIsEmptyAndALookMakesNoFile)
{
    testsupport::TempDir dir;
    DeviceLog log(dir.File("none.sqlite"));
    std::string error;
    EXPECT_TRUE(log.Read({}, &error).entries.empty());
    EXPECT_EQ(error, "");
    EXPECT_EQ(CountOf(log), 0u);
    EXPECT_FALSE(std::filesystem::exists(log.Path()));
}

// Four forked processes each run four threads of 25 appends, 400 entries in all. COM3 comes only
// from thread 2, so it gets 4 × 25 = 100. A child exits with status 1 if any Append returned an
// error.
TEST(DeviceLogStore, ThreadsAndProcessesWritingAtOnceLoseNothing)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("device-log.sqlite");
    constexpr int kProcesses = 4, kThreads = 4, kEach = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each process writes from several threads through one log, as a write on many ports does.
            DeviceLog log(path);
            std::vector<std::thread> threads;
            int failures = 0;
            std::mutex m;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    for (int i = 0; i < kEach; ++i) {
                        const std::string err = log.Append(Entry("2026-12-01T00:00:00Z", "COM" + std::to_string(t + 1)));
                        if (!err.empty()) {
                            std::fprintf(stderr, "append: %s\n", err.c_str());
                            std::lock_guard lock(m);
                            ++failures;
                        }
                    }
                });
            for (auto& t : threads)
                t.join();
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    DeviceLog log(path);
    EXPECT_EQ(CountOf(log), static_cast<std::size_t>(kProcesses * kThreads * kEach));
    EXPECT_EQ(CountOf(log, F().port("COM3")), static_cast<std::size_t>(kProcesses * kEach));
    // No JSON-lines file shows that no append, despite contention, fell back to keeping its entry
    // aside.
    EXPECT_FALSE(std::filesystem::exists(log.JsonLinesPath()));  // nothing had to wait aside
}

// In each of three rounds a child appends a 3000-byte message in a loop and is killed once the
// reader sees at least 20 more entries. Every surviving row must equal e in full, and a later
// Append must still succeed.
TEST(DeviceLogStore, KilledWritersLeaveWholeEntriesOnly)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("device-log.sqlite");
    DeviceLogEntry e = Entry("2026-12-13T04:30:00Z", "COM1", "write-configuration");
    e.message = std::string(3000, 'x');
    DeviceLog reader(path);
    for (int round = 0; round < 3; ++round) {
        const std::size_t start = CountOf(reader);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DeviceLog log(path);
            for (;;)
                log.Append(e);
        }
        // Polls every millisecond, so the kill lands while the child is still writing.
        while (CountOf(reader) < start + 20)
            ::usleep(1000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
    }
    DeviceLog after(path);
    const auto read = after.Read({});
    EXPECT_GE(read.entries.size(), 60u);
    for (const auto& entry : read.entries)
        EXPECT_EQ(entry, e);
    EXPECT_EQ(after.Append(e), "");
}

// Texts in each field, in mixed case, with LIKE's own characters, quotes, and bytes that are not UTF-8.
std::vector<DeviceLogEntry> TextEntries()
{
    // Minute m becomes the time 10:0m, so the entries are ordered by minute and TextTimes can name
    // them.
    auto e = [](int minute, const std::string& command, const std::string& file, const std::string& message) {
        DeviceLogEntry entry = Entry("2026-12-01T10:0" + std::to_string(minute) + ":00Z", "COM1", command, "ok", file);
        entry.message = message;
        return entry;
    };
    return {
        e(0, "write-configuration", "/plant/FT-101.velt", "Device Configured Successfully"),
        e(1, "relay on", "", "50% done_1 \"fast\""),
        e(2, "store-zero-span", "C:\\plant\\ft_2.velt", "Communication Error"),
        e(3, "output", "/plant/\xe9t\xe9.velt", "Z\xc3\xa9ro \xc3\x89TALON"),  // Latin-1 file, UTF-8 message
        e(4, "relay off", "/dev/tty\xff\xfe", "Please Try Again"),
    };
}

// Callers list minutes newest first, matching the order Query returns.
std::vector<std::string> TextTimes(std::initializer_list<int> minutes)
{
    std::vector<std::string> times;
    for (int m : minutes)
        times.push_back("2026-12-01T10:0" + std::to_string(m) + ":00Z");
    return times;
}

struct TextCase {
    const char* name;
    std::string text;
    bool indexed;                    // served by the index, else scanned
    std::vector<std::string> times;  // newest first
};

TEST(DeviceLogText, TheIndexFindsExactlyWhatTheScanFinds)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("device-log.sqlite");
    DeviceLog log(path);
    for (const auto& e : TextEntries())
        ASSERT_EQ(log.Append(e), "");
    DeviceLog scan(path);
    // This handle ignores the text index, so every text filter is answered by scanning the rows.
    // Its results must match the indexed handle.
    scan.UseTextIndex(false);
    // Indexed cases are exactly those of three or more characters in valid UTF-8; shorter texts
    // and invalid bytes fall back to the scan. "ft_1" finds nothing because _ is literal: as a
    // LIKE wildcard it would match the "FT-1" in FT-101.
    const std::vector<TextCase> cases = {
        {"message, other case", "configured", true, TextTimes({0})},
        {"file, other case", "ft-101", true, TextTimes({0})},
        {"command, other case", "RELAY", true, TextTimes({4, 1})},
        {"three fields", "plant", true, TextTimes({3, 2, 0})},
        {"% is plain", "0% d", true, TextTimes({1})},
        {"_ is plain", "ft_1", true, {}},
        {"_ found", "t_2", true, TextTimes({2})},
        {"backslashes", "\\plant\\", true, TextTimes({2})},
        {"quotes", "\"fast\"", true, TextTimes({1})},
        {"spaces", "n E", true, TextTimes({2})},
        {"any case is ASCII only, as LIKE", "\xc3\xa9tal", true, {}},
        {"the exact accented letter", "\xc3\x89Tal", true, TextTimes({3})},
        {"ASCII after bytes that are not UTF-8", "tty", true, TextTimes({4})},
        {"nothing", "not in the log", true, {}},
        {"one character", "%", false, TextTimes({1})},
        {"two characters", "eR", false, TextTimes({2})},
        {"one accented letter (2 bytes)", "\xc3\xa9", false, TextTimes({3})},
        {"two letters, one accented (3 bytes)", "\xc3\xa9r", false, TextTimes({3})},
        {"bytes that are not UTF-8", "\xe9t\xe9", false, TextTimes({3})},
        {"ASCII and bytes that are not UTF-8", "tty\xff", false, TextTimes({4})},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LogFilter f = F().text(c.text);
        EXPECT_EQ(Times(log, {f, 0, 0}), c.times);
        EXPECT_EQ(CountOf(log, f), c.times.size());
        EXPECT_EQ(Times(scan, {f, 0, 0}), c.times);
        // With another filter and as a page.
        EXPECT_EQ(Times(log, {F().text(c.text).port("com1"), 0, 1}),
                  c.times.empty() ? c.times : std::vector<std::string>{c.times[0]});
        EXPECT_EQ(CountOf(log, F().text(c.text).port("com1")), c.times.size());
        EXPECT_EQ(CountOf(log, F().text(c.text).port("COM2")), 0u);
        std::string plan;
        ASSERT_EQ(log.QueryPlan({f, 0, 50}, plan), "");
        // The plan mentions VIRTUAL TABLE only when the text index is used.
        EXPECT_EQ(plan.find("VIRTUAL TABLE") != std::string::npos, c.indexed) << plan;
        ASSERT_EQ(scan.QueryPlan({f, 0, 50}, plan), "");
        EXPECT_EQ(plan.find("VIRTUAL TABLE"), std::string::npos) << plan;
    }
    EXPECT_TRUE(log.TextIndexed());
    EXPECT_FALSE(scan.TextIndexed());
}

// Entries written by a handle without the index must still be found. They are indexed once a
// handle that has the index opens the file.
TEST(DeviceLogText, EntriesAppendedWithoutTheIndexAreFoundAndIndexedLater)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("device-log.sqlite");
    const auto entries = TextEntries();
    // A log made by a build without FTS5: no index at all.
    DeviceLog none(path);
    none.UseTextIndex(false);
    ASSERT_EQ(none.Append(entries[0]), "");
    EXPECT_EQ(Times(none, {F().text("configured"), 0, 0}), TextTimes({0}));
    // Opening with the index builds it from the entries already stored.
    DeviceLog log(path);  // builds the index from the entries
    ASSERT_EQ(log.Append(entries[1]), "");
    EXPECT_TRUE(log.TextIndexed());
    // The index exists now, but the first program cannot write it: its entries are listed aside.
    ASSERT_EQ(none.Append(entries[2]), "");
    {
        DeviceLog other(path);
        other.UseTextIndex(false);
        ASSERT_EQ(other.Append(entries[4]), "");
    }
    EXPECT_FALSE(none.TextIndexed());
    // A one-character text is answered by the scan, so it covers entries both inside and outside
    // the index. entries[3] was never appended.
    const LogFilter common = F().text("e");
    EXPECT_EQ(Times(log, {F().text("Communication"), 0, 0}), TextTimes({2}));
    EXPECT_EQ(Times(log, {F().text("Try Again"), 0, 0}), TextTimes({4}));
    EXPECT_EQ(Times(log, {F().text("relay"), 0, 0}), TextTimes({4, 1}));
    EXPECT_EQ(CountOf(log, F().text("relay")), 2u);
    // Opening again moves the listed entries into the index. entry_unindexed becomes empty, and a
    // MATCH on relay finds both relay entries.
    DeviceLog again(path);  // indexes them
    EXPECT_EQ(Times(again, {F().text("relay"), 0, 0}), TextTimes({4, 1}));
    EXPECT_EQ(Times(again, {common, 0, 0}), TextTimes({4, 2, 1, 0}));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM entry_unindexed), (SELECT count(*) FROM entry_text"
                                     " WHERE entry_text MATCH '\"relay\"')",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    EXPECT_EQ(sqlite3_column_int(st, 1), 2);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// The schema of the first version, as it wrote it.
constexpr const char* kVersion1 =
    "PRAGMA journal_mode=WAL;"
    "CREATE TABLE entry(id INTEGER PRIMARY KEY, time TEXT NOT NULL, user TEXT NOT NULL, host TEXT NOT NULL,"
    "  port TEXT NOT NULL, port_key TEXT NOT NULL, device TEXT NOT NULL, command TEXT NOT NULL,"
    "  device_type TEXT NOT NULL, file TEXT NOT NULL, frame_sha256 TEXT NOT NULL, outcome TEXT NOT NULL,"
    "  ok INTEGER NOT NULL, message TEXT NOT NULL, detail TEXT NOT NULL, output INTEGER,"
    "  found_span INTEGER, found_zero INTEGER, left_span INTEGER, left_zero INTEGER);"
    "CREATE INDEX entry_time ON entry(time);"
    "CREATE INDEX entry_port ON entry(port_key, time);"
    "CREATE INDEX entry_device ON entry(device, time);"
    "CREATE INDEX entry_command ON entry(command, time);"
    "CREATE INDEX entry_file ON entry(file, time);"
    "CREATE INDEX entry_ok ON entry(ok, time);"
    "CREATE TABLE port(name TEXT PRIMARY KEY) WITHOUT ROWID;"
    "CREATE TRIGGER entry_port_name AFTER INSERT ON entry BEGIN"
    "  INSERT OR IGNORE INTO port(name) VALUES (new.port);"
    "END;"
    "CREATE TABLE import(sha256 TEXT PRIMARY KEY, name TEXT NOT NULL, size INTEGER NOT NULL,"
    "  lines INTEGER NOT NULL, skipped INTEGER NOT NULL, time TEXT NOT NULL);"
    "PRAGMA application_id=1362309432; PRAGMA user_version=1;";

// Every row of the entry table, every column, as stored.
std::string EntryRows(const std::string& path)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT * FROM entry ORDER BY id", -1, &st, nullptr), SQLITE_OK);
    std::string rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            rows += std::to_string(sqlite3_column_type(st, i)) + ":";
            rows.append(static_cast<const char*>(sqlite3_column_blob(st, i)) ? static_cast<const char*>(sqlite3_column_blob(st, i)) : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
            rows += '\x1f';
        }
        rows += '\n';
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

TEST(DeviceLogText, ALogOfThePreviousVersionIsMigratedWithEveryEntryAndItsIndex)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("device-log.sqlite");
    Sql(path, kVersion1);
    // 2,000 entries as the first version wrote them, then the text entries.
    Sql(path,
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
        " INSERT INTO entry(time, user, host, port, port_key, device, command, device_type, file, frame_sha256,"
        " outcome, ok, message, detail, output) SELECT printf('2026-11-01T00:%02d:%02dZ', i / 60 % 60, i % 60),"
        " 'engineer', 'line-1', 'COM3', 'COM3', '/dev/ttyUSB2', 'relay on', 'Q318', printf('/plant/ft-%d.velt', i),"
        " '', 'ok', 1, 'Device Configured Successfully', '', NULL FROM n");
    const std::string before = EntryRows(path);

    DeviceLog log(path);
    std::size_t n = 0;
    ASSERT_EQ(log.Count({}, n), "");
    EXPECT_EQ(n, 2000u);
    EXPECT_TRUE(log.TextIndexed());
    EXPECT_EQ(EntryRows(path), before);  // not one entry rewritten
    EXPECT_EQ(Times(log, {F().text("FT-1999.VELT"), 0, 0}), std::vector<std::string>{"2026-11-01T00:33:19Z"});
    // File names containing "/ft-1": i = 1, 10–19, 100–199 and 1000–1999, which is 1 + 10 + 100 +
    // 1000 = 1111.
    EXPECT_EQ(CountOf(log, F().text("/ft-1")), 1111u);  // 1, 10-19, 100-199, 1000-1999
    EXPECT_EQ(CountOf(log, F().text("configured success")), 2000u);
    std::string plan;
    ASSERT_EQ(log.QueryPlan({F().text("ft-1999"), 0, 50}, plan), "");
    EXPECT_NE(plan.find("VIRTUAL TABLE"), std::string::npos) << plan;
    // A page of a text in every entry walks the time index instead, and finds the same.
    ASSERT_EQ(log.QueryPlan({F().text("configured success"), 0, 50}, plan), "");
    EXPECT_EQ(plan.find("VIRTUAL TABLE"), std::string::npos) << plan;
    EXPECT_NE(plan.find("entry_time"), std::string::npos) << plan;
    // Offset 1990 of 2000 leaves 10 rows, i = 10 down to 1, so the times run from 00:00:10 to
    // 00:00:01.
    const auto page = Times(log, {F().text("configured success"), 1990, 50});
    ASSERT_EQ(page.size(), 10u);
    EXPECT_EQ(page.front(), "2026-11-01T00:00:10Z");
    EXPECT_EQ(page.back(), "2026-11-01T00:00:01Z");
    // New entries join the index.
    for (const auto& e : TextEntries())
        ASSERT_EQ(log.Append(e), "");
    EXPECT_EQ(Times(log, {F().text("please try"), 0, 0}), TextTimes({4}));
    EXPECT_EQ(CountOf(log), 2005u);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), DeviceLog::kSchemaVersion);
    sqlite3_finalize(st);
    // The index agrees with its entries.
    EXPECT_EQ(sqlite3_exec(db, "INSERT INTO entry_text(entry_text, rank) VALUES ('integrity-check', 1)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// An old log beside the database, as earlier versions wrote it.
class DeviceLogImport : public ::testing::Test {
protected:
    // Writes one ToJsonLine per entry, then the raw tail, so tests can append broken or unfinished
    // lines. trunc replaces any earlier file.
    void WriteOld(const std::vector<DeviceLogEntry>& entries, const std::string& tail = "")
    {
        std::ofstream out(old_, std::ios::binary | std::ios::trunc);
        for (const auto& e : entries)
            out << document::ToJsonLine(e);
        out << tail;
    }
    testsupport::TempDir dir_;
    // Both files sit in one folder, so the database finds the old log beside it.
    std::string db_ = dir_.File("device-log.sqlite");
    std::string old_ = dir_.File("device-log.jsonl");
};

TEST_F(DeviceLogImport, AnOldLogIsImportedOnFirstUseAndRenamed)
{
    WriteOld({Entry("2026-12-01T10:00:00Z", "COM1"), Entry("2026-12-02T10:00:00Z", "COM2", "relay off", "refused")});
    {
        DeviceLog log(db_);
        EXPECT_EQ(log.JsonLinesPath(), old_);
        EXPECT_EQ(Times(log, {}), (std::vector<std::string>{"2026-12-02T10:00:00Z", "2026-12-01T10:00:00Z"}));
        EXPECT_EQ(log.ImportNote(), "");
        // The entry read back from the import must equal the one written in every field, so the
        // JSON round trip loses nothing.
        EXPECT_EQ(log.Read(F().outcome("failed")).entries.at(0), Entry("2026-12-02T10:00:00Z", "COM2", "relay off", "refused"));
    }
    EXPECT_FALSE(std::filesystem::exists(old_));
    EXPECT_TRUE(std::filesystem::exists(old_ + ".imported"));
    // The import is recorded under the file's own SHA-256, as sha256sum would print it.
    {
        std::ifstream kept(old_ + ".imported", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sha256 FROM import", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                  document::Sha256Hex({reinterpret_cast<const link::byte*>(bytes.data()), bytes.size()}));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    // Opened again: nothing new.
    DeviceLog again(db_);
    EXPECT_EQ(CountOf(again), 2u);
}

TEST_F(DeviceLogImport, AJsonLinesPathNamesTheOldLogAndTheDatabaseBesideIt)
{
    WriteOld({Entry("2026-12-01T10:00:00Z", "COM1")});
    DeviceLog log(old_);  // an earlier setting of Q318_DEVICE_LOG
    EXPECT_EQ(log.Path(), db_);
    EXPECT_EQ(CountOf(log), 1u);
}

TEST_F(DeviceLogImport, BrokenLinesAreReportedAndSkippedAndKeptInTheRenamedFile)
{
    WriteOld({Entry("2026-12-01T10:00:00Z", "COM1")}, "not json\n");
    {
        std::ofstream out(old_, std::ios::app | std::ios::binary);
        out << document::ToJsonLine(Entry("2026-12-02T10:00:00Z", "COM1"));
        out << "{\"time\":\"2026-12-03T00:00:00Z\",\"comm";  // a last line never finished
    }
    DeviceLog log(db_);
    EXPECT_EQ(CountOf(log), 2u);
    EXPECT_EQ(log.ImportNote(), "2 line(s) of " + old_ + " are not whole entries and are left out (line 2, 4); the file is kept as " +
                                    old_ + ".imported");
    std::ifstream kept(old_ + ".imported");
    std::string all((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("not json"), std::string::npos);
}

// The child opens the database, which starts importing 60,000 lines. It is killed once the WAL
// passes 200,000 bytes. The kill must come before the old file is renamed. The next open must
// import every line exactly once.
TEST_F(DeviceLogImport, AnImportKilledBeforeItsEndIsDoneAgainWhole)
{
    constexpr int kLines = 60000;
    {
        std::ofstream out(old_, std::ios::binary);
        for (int i = 0; i < kLines; ++i)
            out << document::ToJsonLine(Entry("2026-12-01T10:00:00Z", "COM" + std::to_string(i % 8 + 1)));
    }
    // Killed while its transaction is open: the database is being written, the old file waits.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DeviceLog log(db_);
        std::size_t n = 0;
        log.Count({}, n);
        ::_exit(0);
    }
    std::error_code ec;
    while (std::filesystem::file_size(db_ + "-wal", ec) < 200000 && std::filesystem::exists(old_))
        ::usleep(500);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Fails if the old file was already gone, because then nothing was interrupted.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it could be killed";
    EXPECT_TRUE(std::filesystem::exists(old_));

    DeviceLog log(db_);
    EXPECT_EQ(CountOf(log), static_cast<std::size_t>(kLines));
    EXPECT_FALSE(std::filesystem::exists(old_));
}

TEST_F(DeviceLogImport, AFileImportedButNotRenamedIsNeverImportedTwice)
{
    WriteOld({Entry("2026-12-01T10:00:00Z", "COM1"), Entry("2026-12-02T10:00:00Z", "COM1")});
    // The temporary DeviceLog is destroyed at the end of this statement, which closes the database
    // before the file copy.
    EXPECT_EQ(CountOf(*std::make_unique<DeviceLog>(db_)), 2u);
    // As if killed between the commit and the rename.
    std::filesystem::copy_file(old_ + ".imported", old_);
    DeviceLog log(db_);
    EXPECT_EQ(CountOf(log), 2u);
    EXPECT_FALSE(std::filesystem::exists(old_));
    EXPECT_TRUE(std::filesystem::exists(old_ + ".imported-2"));
    // A new old file (entries that waited aside) is imported.
    WriteOld({Entry("2026-12-03T10:00:00Z", "COM1")});
    // The content is different, so its hash is new and its one entry is imported.
    EXPECT_EQ(CountOf(*std::make_unique<DeviceLog>(db_)), 3u);
}

std::vector<unsigned char> Bytes(const std::string& path)
{
    // A folder has no bytes to read, so a one-byte marker stands in and the before-and-after
    // comparison still works.
    if (std::filesystem::is_directory(path))
        return {'/'};
    return testsupport::TempDir::Read(path);
}

struct BadCase {
    const char* name;
    std::function<void(const std::string& db)> make;
    const char* reason;
};

// For each kind of unusable file, Read, Count and Append return the path and the reason. The file
// stays byte-for-byte the same. The new entry goes to the JSON-lines file instead of being held in
// memory.
TEST(DeviceLogStore, ABadDatabaseIsReportedLeftAloneAndItsEntriesWaitAside)
{
    const std::vector<BadCase> cases = {
        {"corrupt",
         [](const std::string& db) { testsupport::TempDir::Write(db, std::vector<unsigned char>(8192, 0x5a)); },
         "is not a device log database or is damaged (file is not a database); it is left as it is"},
        {"newer",
         [](const std::string& db) {
             // A real log is made first, then user_version is raised above what this code knows.
             DeviceLog(db).Append(Entry("2026-12-01T00:00:00Z", "COM1"));
             Sql(db, "PRAGMA user_version=7");
         },
         "was written by a newer version of this program (log format 7, this one knows up to 2); it is left as it "
         "is"},
        {"another program's",
         [](const std::string& db) { Sql(db, "CREATE TABLE notes(x); INSERT INTO notes VALUES (1)"); },
         "is a database of another program, not the device log; it is left as it is"},
        {"a folder", [](const std::string& db) { std::filesystem::create_directories(db); },
         "is a folder, not the device log"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string db = dir.File("device-log.sqlite");
        c.make(db);
        // Captured before DeviceLog is constructed, so merely opening the log must also leave the
        // file untouched.
        const auto before = Bytes(db);
        DeviceLog log(db);
        const std::string expected = db + ": " + c.reason;
        std::string error;
        log.Read({}, &error);
        EXPECT_EQ(error, expected);
        std::size_t n = 0;
        EXPECT_EQ(log.Count({}, n), expected);
        EXPECT_EQ(log.Append(Entry("2026-12-13T00:00:00Z", "COM3")), expected);
        EXPECT_EQ(Bytes(db), before);
        // The entry waits in the JSON-lines file, to join the log once it is usable again.
        EXPECT_EQ(log.WhereKept(), log.JsonLinesPath());
        EXPECT_TRUE(log.Unsaved().empty());
        std::ifstream aside(log.JsonLinesPath());
        std::string line;
        ASSERT_TRUE(std::getline(aside, line));
        EXPECT_EQ(document::FromJsonLine(line)->port, "COM3");
    }
}

TEST(DeviceLogStore, ALockedDatabaseIsWaitedForThenTheEntryWaitsAsideAndJoinsLater)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("device-log.sqlite");
    DeviceLog log(path);
    // 200 ms bounds how long Append waits on the write lock before giving up.
    log.SetBusyTimeout(200);
    ASSERT_EQ(log.Append(Entry("2026-12-01T00:00:00Z", "COM1")), "");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock and holds it, so every write from log must wait and
    // then fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(log.Append(Entry("2026-12-02T00:00:00Z", "COM2")), path + ": is locked by another program (waited 0 s)");
    EXPECT_EQ(log.WhereKept(), log.JsonLinesPath());
    // Readers are not held up by the writer.
    EXPECT_EQ(CountOf(log), 1u);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // With the lock free, this append also brings in the entry kept aside. All three times are
    // then stored, and the JSON-lines file is removed.
    ASSERT_EQ(log.Append(Entry("2026-12-03T00:00:00Z", "COM3")), "");
    EXPECT_EQ(Times(log, {}), (std::vector<std::string>{"2026-12-03T00:00:00Z", "2026-12-02T00:00:00Z",
                                                        "2026-12-01T00:00:00Z"}));
    EXPECT_FALSE(std::filesystem::exists(log.JsonLinesPath()));
}

TEST(DeviceLogStore, ABusyWriterIsWaitedFor)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("device-log.sqlite");
    DeviceLog log(path);
    ASSERT_EQ(log.Append(Entry("2026-12-01T00:00:00Z", "COM1")), "");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Holds the write lock for 300 ms. The Append below must wait it out and succeed, using the
    // default busy timeout rather than a set one.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(log.Append(Entry("2026-12-02T00:00:00Z", "COM2")), "");
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(CountOf(log), 2u);
}

}  // namespace

namespace {

// A disk that fills up, as a file size limit: what was logged stays, the new entry is not lost.
TEST(DeviceLogStore, AFullDiskKeepsEveryEntryAndTheNewOneWaits)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("device-log.sqlite");
    {
        DeviceLog log(path);
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(log.Append(Entry("2026-12-0" + std::to_string(i + 1) + "T00:00:00Z", "COM1")), "");
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write beyond RLIMIT_FSIZE fails with an error instead of killing
        // the process.
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the program
        // 64 KiB is below the 256 KiB message, so the append cannot fit.
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        DeviceLog log(path);
        DeviceLogEntry big = Entry("2026-12-13T00:00:00Z", "COM2");
        big.message = std::string(256 * 1024, 'm');
        const std::string error = log.Append(big);
        // Reported with the path and the reason (a file size limit is an I/O error, a full disk
        // "the disk is full"); kept in memory, as the JSON-lines file cannot take it either.
        const bool ok = (error == path + ": disk I/O error" || error == path + ": the disk is full") &&
                        log.Unsaved().size() == 1 && log.WhereKept().empty();
        if (!ok)
            std::fprintf(stderr, "append: '%s', %zu unsaved\n", error.c_str(), log.Unsaved().size());
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Back in the parent with no limit, the five earlier entries are intact and a new append
    // succeeds.
    DeviceLog log(path);
    EXPECT_EQ(CountOf(log), 5u);
    EXPECT_EQ(log.Append(Entry("2026-12-14T00:00:00Z", "COM1")), "");
    EXPECT_EQ(CountOf(log), 6u);
}

}  // namespace
