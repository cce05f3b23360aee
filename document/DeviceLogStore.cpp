// The device log's SQLite database: opening and checking it, the schema and its migrations,
// the import of the JSON-lines log of earlier versions, appends and queries.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <utility>


#include <sqlite3.h>

#include "document/DeviceLog.h"
#include "io/SafeFile.h"
#include "io/Sha256.h"

namespace q318::document {

namespace fs = std::filesystem;

namespace {

// 'Q318' in the header, so that another program's database is never taken for the log.
constexpr int kApplicationId = 0x51333138;

// Each step brings the schema from its index to the next version, inside one transaction.
// A later version adds a step and never changes an earlier one.
const char* const kMigrations[] = {
    // 0 -> 1
    "CREATE TABLE entry("
    "  id INTEGER PRIMARY KEY,"
    "  time TEXT NOT NULL,"
    "  user TEXT NOT NULL,"
    "  host TEXT NOT NULL,"
    "  port TEXT NOT NULL,"
    "  port_key TEXT NOT NULL,"  // the port in capitals: COM names match in any case
    "  device TEXT NOT NULL,"
    "  command TEXT NOT NULL,"
    "  device_type TEXT NOT NULL,"
    "  file TEXT NOT NULL,"
    "  frame_sha256 TEXT NOT NULL,"
    "  outcome TEXT NOT NULL,"
    "  ok INTEGER NOT NULL,"
    "  message TEXT NOT NULL,"
    "  detail TEXT NOT NULL,"
    "  output INTEGER,"
    "  found_span INTEGER, found_zero INTEGER,"
    "  left_span INTEGER, left_zero INTEGER);"
    "CREATE INDEX entry_time ON entry(time);"
    "CREATE INDEX entry_port ON entry(port_key, time);"
    "CREATE INDEX entry_device ON entry(device, time);"
    "CREATE INDEX entry_command ON entry(command, time);"
    "CREATE INDEX entry_file ON entry(file, time);"
    "CREATE INDEX entry_ok ON entry(ok, time);"  // the same as kFilterIndexes
    // The port filter's choices without reading every entry.
    "CREATE TABLE port(name TEXT PRIMARY KEY) WITHOUT ROWID;"
    "CREATE TRIGGER entry_port_name AFTER INSERT ON entry BEGIN"
    "  INSERT OR IGNORE INTO port(name) VALUES (new.port);"
    "END;"
    // JSON-lines logs already imported, by content, so that none is imported twice.
    "CREATE TABLE import(sha256 TEXT PRIMARY KEY, name TEXT NOT NULL, size INTEGER NOT NULL,"
    "  lines INTEGER NOT NULL, skipped INTEGER NOT NULL, time TEXT NOT NULL);",
    // 1 -> 2: the text filter's index, kTextIndex, is made and filled (from every entry) in the
    // same transaction when this SQLite has FTS5 with trigrams; else on the first open by one
    // that has it. Entries appended while the index exists but cannot be written (a build
    // without FTS5) are listed here, so that they are found by a scan until they are indexed.
    "CREATE TABLE entry_unindexed(id INTEGER PRIMARY KEY);",
};
static_assert(std::size(kMigrations) == DeviceLog::kSchemaVersion);

// Substrings of three characters or more in command, file and message. No triggers: a build
// of SQLite without FTS5 could not append to the entry table if one wrote to this table.
constexpr const char* kTextIndex =
    "CREATE VIRTUAL TABLE entry_text USING fts5(command, file, message, content='entry', content_rowid='id',"
    " tokenize='trigram', columnsize=0)";  // no sizes: nothing ranks, and the import is 25 % faster

// The indexes of the filters, as the current schema has them: an import into an empty log
// builds them once at its end, which is several times faster than keeping them up to date.
constexpr const char* kFilterIndexes =
    "CREATE INDEX entry_time ON entry(time);"
    "CREATE INDEX entry_port ON entry(port_key, time);"
    "CREATE INDEX entry_device ON entry(device, time);"
    "CREATE INDEX entry_command ON entry(command, time);"
    "CREATE INDEX entry_file ON entry(file, time);"
    "CREATE INDEX entry_ok ON entry(ok, time);";
constexpr const char* kDropFilterIndexes =
    "DROP INDEX entry_time; DROP INDEX entry_port; DROP INDEX entry_device; DROP INDEX entry_command;"
    "DROP INDEX entry_file; DROP INDEX entry_ok;";

// The columns a line of text shows, the others as constants, in the order of kColumns.
constexpr const char* kBriefColumns =
    "time, user, host, port, device, command, device_type, file, '', outcome, message, '', NULL, "
    "NULL, NULL, NULL, NULL";

constexpr const char* kColumns =
    "time, user, host, port, device, command, device_type, file, frame_sha256, outcome, message, detail, output, "
    "found_span, found_zero, left_span, left_zero";

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(s); }
};

void BindText(sqlite3_stmt* s, int i, const std::string& v)
{
    // Bytes as they are: file and port names need not be UTF-8, and the log keeps them exact.
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

void BindInt(sqlite3_stmt* s, int i, std::optional<int> v)
{
    if (v)
        sqlite3_bind_int(s, i, *v);
    else
        sqlite3_bind_null(s, i);
}

// Into `out`, reusing its buffer: a long listing then allocates nothing per row.
void Text(sqlite3_stmt* s, int i, std::string& out)
{
    // As blob: the stored bytes as they are, without a look at their encoding.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
    if (p)
        out.assign(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
    else
        out.clear();
}

std::string Text(sqlite3_stmt* s, int i)
{
    std::string out;
    Text(s, i, out);
    return out;
}

std::optional<int> Int(sqlite3_stmt* s, int i)
{
    if (sqlite3_column_type(s, i) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int(s, i);
}

void EntryAt(sqlite3_stmt* s, DeviceLogEntry& e)
{
    int i = 0;
    for (std::string* field : {&e.time, &e.user, &e.host, &e.port, &e.device, &e.command, &e.deviceType, &e.file,
                               &e.frameSha256, &e.outcome, &e.message, &e.detail})
        Text(s, i++, *field);
    e.output = Int(s, 12);
    const auto fs = Int(s, 13), fz = Int(s, 14), ls = Int(s, 15), lz = Int(s, 16);
    e.asFound = fs && fz ? std::optional<TrimValues>(TrimValues{*fs, *fz}) : std::nullopt;
    e.asLeft = ls && lz ? std::optional<TrimValues>(TrimValues{*ls, *lz}) : std::nullopt;
}

std::string PortKey(const std::string& port)
{
    std::string key = port;
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return key;
}

// A LIKE pattern that finds `text` anywhere, with \ escaping the pattern's own characters.
std::string Contains(const std::string& text)
{
    std::string p = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            p += '\\';
        p += c;
    }
    return p + "%";
}

// Whether the index can serve the text: trigrams need three characters, and the scan's
// matching of bytes that are not UTF-8 (or a NUL) is kept as it is.
bool IndexServes(const std::string& text)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c == 0 ? 0 : c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > text.size() || (n == 2 && c < 0xC2))
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
        ++chars;
    }
    return chars >= 3;
}

// The text as one FTS5 phrase: its trigrams in a row, so a substring (case folded).
std::string Phrase(const std::string& text)
{
    std::string p = "\"";
    for (char c : text) {
        if (c == '"')
            p += '"';
        p += c;
    }
    return p + "\"";
}

// One write of the whole line, then fsync, so that a killed writer leaves whole lines only.
std::string AppendLine(const std::string& path, const std::string& line)
{
    std::error_code ec;
    const fs::path parent = io::FsPath(path).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);
    return io::AppendDurably(path, {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
}

}  // namespace

struct DeviceLog::Store {
    sqlite3* db = nullptr;
    Statement insert;
    bool textTable = false;  // the database has the text index
    bool text = false;       // and this connection keeps it and queries it
    bool useText = true;     // off: acts as a SQLite without FTS5
    ~Store() { sqlite3_close_v2(db); }

    // The path and the reason, in words a person can act on.
    std::string Error(const std::string& path, int rc, int busyMs) const
    {
        switch (rc & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return path + ": is locked by another program (waited " + std::to_string(busyMs / 1000) + " s)";
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return path + ": is not a device log database or is damaged (" + sqlite3_errstr(rc) +
                   "); it is left as it is";
        case SQLITE_FULL: return path + ": the disk is full";
        case SQLITE_READONLY: return path + ": cannot be written (read-only)";
        case SQLITE_INTERRUPT: return "interrupted";
        default: break;
        }
        // The connection's own text is more precise, unless a later statement (a rollback)
        // has replaced it.
        const bool own = db && sqlite3_extended_errcode(db) == rc;
        return path + ": " + (own ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }

    int Exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    int Prepare(const std::string& sql, Statement& st) const
    {
        return sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st.s, nullptr);
    }

    // A pragma's number, or the error code (negated) when it cannot be read.
    int Pragma(const char* name, int& value) const
    {
        Statement st;
        int rc = Prepare(std::string("PRAGMA ") + name, st);
        if (rc != SQLITE_OK)
            return rc;
        rc = sqlite3_step(st.s);
        if (rc != SQLITE_ROW)
            return rc;
        value = sqlite3_column_int(st.s, 0);
        return SQLITE_OK;
    }

    // Checks that the file is a device log this version can use and brings a new or older one
    // to the current schema. `refusal` is set when the file is not to be touched.
    int SetUp(const std::string& path, std::string& refusal)
    {
        int version = 0, appId = 0, tables = 0;
        {
            // One statement, so one read of the header and the schema together.
            Statement st;
            int rc = Prepare("SELECT (SELECT user_version FROM pragma_user_version),"
                             " (SELECT application_id FROM pragma_application_id),"
                             " (SELECT count(*) FROM sqlite_master)",
                             st);
            if (rc != SQLITE_OK || (rc = sqlite3_step(st.s)) != SQLITE_ROW)
                return rc;
            version = sqlite3_column_int(st.s, 0);
            appId = sqlite3_column_int(st.s, 1);
            tables = sqlite3_column_int(st.s, 2);
        }
        if (appId != kApplicationId && (appId != 0 || tables > 0)) {
            refusal = path + ": is a database of another program, not the device log; it is left as it is";
            return SQLITE_OK;
        }
        if (version > DeviceLog::kSchemaVersion) {
            refusal = path + ": was written by a newer version of this program (log format " + std::to_string(version) +
                      ", this one knows up to " + std::to_string(DeviceLog::kSchemaVersion) + "); it is left as it is";
            return SQLITE_OK;
        }
        if (version == DeviceLog::kSchemaVersion)
            return SQLITE_OK;
        // WAL before the first table: readers never wait for a writer.
        int rc = Exec("PRAGMA journal_mode=WAL");
        if (rc != SQLITE_OK || (rc = Exec("BEGIN IMMEDIATE")) != SQLITE_OK)
            return rc;
        // Another program may have made or migrated it while this one waited.
        rc = Pragma("user_version", version);
        for (; rc == SQLITE_OK && version < DeviceLog::kSchemaVersion; ++version)
            rc = Exec(kMigrations[version]);
        if (rc == SQLITE_OK && useText)
            rc = BuildTextIndex();
        if (rc == SQLITE_OK) {
            const std::string stamp = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                      ";PRAGMA user_version=" + std::to_string(DeviceLog::kSchemaVersion);
            rc = Exec(stamp.c_str());
        }
        if (rc == SQLITE_OK)
            rc = Exec("COMMIT");
        if (rc != SQLITE_OK)
            Exec("ROLLBACK");
        return rc;
    }

    // Whether the text index exists and this SQLite can use it.
    int ProbeTextIndex()
    {
        Statement st;
        int rc = Prepare("SELECT count(*) FROM sqlite_master WHERE name = 'entry_text'", st);
        if (rc != SQLITE_OK || (rc = sqlite3_step(st.s)) != SQLITE_ROW)
            return rc;
        textTable = sqlite3_column_int(st.s, 0) != 0;
        Statement probe;
        text = textTable && useText && Prepare("SELECT rowid FROM entry_text WHERE 0", probe) == SQLITE_OK;
        return SQLITE_OK;
    }

    // Inside a write transaction: makes the text index if this SQLite can (from every entry),
    // or brings entries appended without it into it. Not having FTS5 is no error.
    int BuildTextIndex()
    {
        int rc = ProbeTextIndex();
        if (rc != SQLITE_OK)
            return rc;
        if (!textTable) {
            Exec("SAVEPOINT text_index");
            if (Exec(kTextIndex) != SQLITE_OK) {  // no FTS5 or no trigram tokenizer here
                Exec("ROLLBACK TO text_index; RELEASE text_index");
                return SQLITE_OK;
            }
            Exec("RELEASE text_index");
            textTable = text = true;
            rc = Exec("INSERT INTO entry_text(rowid, command, file, message) SELECT id, command, file, message FROM entry");
            if (rc == SQLITE_OK)
                rc = OptimizeText();
        } else if (text) {
            rc = Exec("INSERT INTO entry_text(rowid, command, file, message)"
                      " SELECT id, command, file, message FROM entry WHERE id IN (SELECT id FROM entry_unindexed)");
        } else {
            return SQLITE_OK;
        }
        if (rc == SQLITE_OK)
            rc = Exec("DELETE FROM entry_unindexed");
        return rc;
    }

    // Whether BuildTextIndex has work to do; read without taking the write lock.
    bool TextIndexBehind()
    {
        if (!textTable)
            return true;  // made when FTS5 is there
        if (!text)
            return false;
        Statement st;
        return Prepare("SELECT EXISTS (SELECT 1 FROM entry_unindexed)", st) == SQLITE_OK &&
               sqlite3_step(st.s) == SQLITE_ROW && sqlite3_column_int(st.s, 0) != 0;
    }

    // Entries from `afterId` on into the text index, or onto the list of those not in it.
    // Only a failure of the whole transaction is an error.
    int IndexText(sqlite3_int64 afterId, sqlite3_int64 id = 0)
    {
        // Another program may have made the index since this one looked (under this write lock
        // the answer holds).
        if (!textTable && (ProbeTextIndex() != SQLITE_OK || !textTable))
            return SQLITE_OK;  // the whole index is built from the entries when it is made
        const char* const range = id ? " WHERE id = ?1" : " WHERE id > ?1";
        if (text) {
            Statement st;
            int rc = Prepare(std::string("INSERT INTO entry_text(rowid, command, file, message)"
                                         " SELECT id, command, file, message FROM entry") + range,
                             st);
            if (rc == SQLITE_OK) {
                sqlite3_bind_int64(st.s, 1, id ? id : afterId);
                rc = sqlite3_step(st.s);
            }
            if (rc == SQLITE_DONE)
                return SQLITE_OK;
            if (sqlite3_get_autocommit(db))
                return rc;  // the transaction is gone with it
        }
        Statement st;
        int rc = Prepare(std::string("INSERT OR IGNORE INTO entry_unindexed(id) SELECT id FROM entry") + range, st);
        if (rc != SQLITE_OK)
            return rc;
        sqlite3_bind_int64(st.s, 1, id ? id : afterId);
        rc = sqlite3_step(st.s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Whether the index has `n` candidates for the text; stops counting at `n`.
    bool TextFoundInAtLeast(const std::string& text, sqlite3_int64 n) const
    {
        Statement st;
        if (Prepare("SELECT count(*) FROM (SELECT 1 FROM entry_text WHERE entry_text MATCH ?1 LIMIT ?2)", st) != SQLITE_OK)
            return false;
        BindText(st.s, 1, Phrase(text));
        sqlite3_bind_int64(st.s, 2, n);
        return sqlite3_step(st.s) == SQLITE_ROW && sqlite3_column_int64(st.s, 0) >= n;
    }

    // After many entries went in at once: one segment, so that later appends do not merge
    // into the big ones (every 64th append took 50-250 ms after an import of 1,000,000).
    int OptimizeText()
    {
        if (!text || Exec("INSERT INTO entry_text(entry_text) VALUES ('optimize')") == SQLITE_OK)
            return SQLITE_OK;
        return sqlite3_get_autocommit(db) ? sqlite3_errcode(db) : SQLITE_OK;
    }

    sqlite3_int64 LastId() const
    {
        Statement st;
        if (Prepare("SELECT coalesce(max(id), 0) FROM entry", st) != SQLITE_OK || sqlite3_step(st.s) != SQLITE_ROW)
            return -1;
        return sqlite3_column_int64(st.s, 0);
    }

    int Insert(const DeviceLogEntry& e)
    {
        if (!insert.s) {
            const std::string sql = std::string("INSERT INTO entry(") + kColumns +
                                    ", port_key, ok) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
            if (const int rc = Prepare(sql, insert); rc != SQLITE_OK)
                return rc;
        }
        sqlite3_stmt* s = insert.s;
        sqlite3_reset(s);
        int i = 1;
        for (const std::string* v : {&e.time, &e.user, &e.host, &e.port, &e.device, &e.command, &e.deviceType, &e.file,
                                     &e.frameSha256, &e.outcome, &e.message, &e.detail})
            BindText(s, i++, *v);
        BindInt(s, i++, e.output);
        BindInt(s, i++, e.asFound ? std::optional<int>(e.asFound->span) : std::nullopt);
        BindInt(s, i++, e.asFound ? std::optional<int>(e.asFound->zero) : std::nullopt);
        BindInt(s, i++, e.asLeft ? std::optional<int>(e.asLeft->span) : std::nullopt);
        BindInt(s, i++, e.asLeft ? std::optional<int>(e.asLeft->zero) : std::nullopt);
        BindText(s, i++, PortKey(e.port));
        sqlite3_bind_int(s, i++, e.outcome == "ok" ? 1 : 0);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
};

DeviceLog::DeviceLog(std::string path) : path_(std::move(path))
{
    fs::path p = io::FsPath(path_);
    if (p.extension() == ".jsonl") {
        jsonl_ = path_;
        path_ = io::Utf8(p.replace_extension(".sqlite"));
    } else {
        jsonl_ = io::Utf8(p.replace_extension(".jsonl"));
    }
}

DeviceLog::~DeviceLog() = default;

void DeviceLog::SetBusyTimeout(int milliseconds)
{
    std::lock_guard lock(mutex_);
    busyMs_ = milliseconds;
    if (store_)
        sqlite3_busy_timeout(store_->db, busyMs_);
}

void DeviceLog::Interrupt()
{
    // Safe from any thread while the connection lives, and it lives as long as this object.
    if (auto* db = static_cast<sqlite3*>(connection_.load()))
        sqlite3_interrupt(db);
}

std::string DeviceLog::OpenLocked(bool create)
{
    if (store_)
        return {};
    std::error_code ec;
    if (fs::is_directory(io::FsPath(path_), ec))
        return path_ + ": is a folder, not the device log";
    const bool exists = fs::exists(io::FsPath(path_), ec);
    const bool old = fs::is_regular_file(io::FsPath(jsonl_), ec);
    if (!exists && !create && !old)
        return {};  // nothing logged yet: an empty log, and no file made for a look at it
    if (!exists) {
        const fs::path parent = io::FsPath(path_).parent_path();
        if (!parent.empty())
            fs::create_directories(parent, ec);
    }
    auto store = std::make_unique<Store>();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(path_.c_str(), &store->db, flags, nullptr);
    if (rc != SQLITE_OK)
        return store->Error(path_, rc, busyMs_);
    sqlite3_extended_result_codes(store->db, 1);
    sqlite3_busy_timeout(store->db, busyMs_);

    // SQLite answers some races of programs opening a new database at once (switching it to
    // WAL, recovering the WAL index) with "busy" without waiting: those are tried again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyMs_);
    std::string refusal;
    store->useText = useTextIndex_;
    while ((rc = store->SetUp(path_, refusal)) != SQLITE_OK && (rc & 0xFF) == SQLITE_BUSY &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!refusal.empty())
        return refusal;
    if (rc != SQLITE_OK)
        return store->Error(path_, rc, busyMs_);
    if ((rc = store->Exec("PRAGMA synchronous=FULL")) != SQLITE_OK)
        return store->Error(path_, rc, busyMs_);
    if ((rc = store->ProbeTextIndex()) != SQLITE_OK)
        return store->Error(path_, rc, busyMs_);
    // A text index this SQLite can make or bring up to date; failing that, the text filter scans.
    if (useTextIndex_ && store->TextIndexBehind() && store->Exec("BEGIN IMMEDIATE") == SQLITE_OK) {
        if (store->BuildTextIndex() != SQLITE_OK || store->Exec("COMMIT") != SQLITE_OK)
            store->Exec("ROLLBACK");
        store->ProbeTextIndex();
    }
    store_ = std::move(store);
    // An import that cannot run now is tried again on the next start; the log works meanwhile.
    if (old)
        if (std::string error = ImportLocked(); !error.empty())
            importNote_ = error;
    // Only now may a query be interrupted: a new filter in the window must not undo the import.
    connection_ = store_->db;
    return {};
}

std::string DeviceLog::ImportLocked()
{
    std::error_code ec;
    std::ifstream in(io::FsPath(jsonl_), std::ios::binary);
    if (!in)
        return fs::exists(io::FsPath(jsonl_), ec) ? jsonl_ + ": cannot be read, so it is not imported" : std::string();

    Store& s = *store_;
    // A large transaction spills pages to the WAL again and again when the cache is small.
    s.Exec("PRAGMA cache_size=-65536");
    struct CacheBack {
        Store& s;
        ~CacheBack() { s.Exec("PRAGMA cache_size=-2000"); }
    } cacheBack{s};
    int rc = s.Exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return s.Error(path_, rc, busyMs_);
    auto fail = [&](int code) {
        const std::string error = s.Error(path_, code, busyMs_);
        s.Exec("ROLLBACK");
        return error;
    };
    // Another program may have imported and renamed it while this one waited for the lock.
    if (!fs::exists(io::FsPath(jsonl_), ec)) {
        s.Exec("ROLLBACK");
        return {};
    }
    bool empty = false;
    {
        Statement st;
        if ((rc = s.Prepare("SELECT NOT EXISTS (SELECT 1 FROM entry)", st)) != SQLITE_OK ||
            (rc = sqlite3_step(st.s)) != SQLITE_ROW)
            return fail(rc);
        empty = sqlite3_column_int(st.s, 0) != 0;
    }
    if (empty && (rc = s.Exec(kDropFilterIndexes)) != SQLITE_OK)
        return fail(rc);
    // The text index takes the imported entries at the end, in one sweep.
    const sqlite3_int64 lastId = s.LastId();
    if (lastId < 0)
        return fail(sqlite3_errcode(s.db));

    io::Sha256Stream md;
    std::size_t lines = 0, skipped = 0;
    std::uintmax_t size = 0;
    std::string badLines;
    std::string line;
    while (std::getline(in, line)) {
        const bool whole = !in.eof();
        size += line.size() + (whole ? 1 : 0);
        md.Update({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
        if (whole)
            md.Update({reinterpret_cast<const std::uint8_t*>("\n"), 1});
        ++lines;
        if (line.empty())
            continue;
        auto entry = FromJsonLine(line);
        if (!entry) {
            if (++skipped <= 5)
                badLines += (badLines.empty() ? "" : ", ") + std::to_string(lines);
            continue;
        }
        if ((rc = s.Insert(*entry)) != SQLITE_OK)
            return fail(rc);
    }
    if (in.bad())
        return fail(SQLITE_IOERR);
    if (empty && (rc = s.Exec(kFilterIndexes)) != SQLITE_OK)
        return fail(rc);
    if ((rc = s.IndexText(lastId)) != SQLITE_OK || (lines > 10000 && (rc = s.OptimizeText()) != SQLITE_OK))
        return fail(rc);
    io::Sha256Digest digest{};
    if (!md.Finish(digest))
        return fail(SQLITE_NOMEM);
    const std::string sha = io::ToHex(digest);

    // A file whose import committed but was not yet renamed (a kill in between) is not
    // imported again: its entries went in with the record of it.
    {
        Statement seen;
        if ((rc = s.Prepare("SELECT 1 FROM import WHERE sha256 = ?", seen)) != SQLITE_OK)
            return fail(rc);
        BindText(seen.s, 1, sha);
        rc = sqlite3_step(seen.s);
        if (rc == SQLITE_ROW) {
            s.Exec("ROLLBACK");
            rc = SQLITE_OK;
            skipped = 0;
        } else if (rc != SQLITE_DONE) {
            return fail(rc);
        } else {
            Statement record;
            if ((rc = s.Prepare("INSERT INTO import(sha256, name, size, lines, skipped, time) VALUES (?,?,?,?,?,?)",
                                record)) != SQLITE_OK)
                return fail(rc);
            BindText(record.s, 1, sha);
            BindText(record.s, 2, jsonl_);
            sqlite3_bind_int64(record.s, 3, static_cast<sqlite3_int64>(size));
            sqlite3_bind_int64(record.s, 4, static_cast<sqlite3_int64>(lines));
            sqlite3_bind_int64(record.s, 5, static_cast<sqlite3_int64>(skipped));
            BindText(record.s, 6, UtcNow());
            if ((rc = sqlite3_step(record.s)) != SQLITE_DONE)
                return fail(rc);
            if ((rc = s.Exec("COMMIT")) != SQLITE_OK)
                return fail(rc);
        }
    }
    in.close();

    // Kept, under a name that is never imported, with any lines that were left out.
    std::string kept = jsonl_ + ".imported";
    for (int n = 2; fs::exists(io::FsPath(kept), ec); ++n)
        kept = jsonl_ + ".imported-" + std::to_string(n);
    fs::rename(io::FsPath(jsonl_), io::FsPath(kept), ec);
    std::error_code ec2;
    if (ec && fs::exists(io::FsPath(jsonl_), ec2))
        importNote_ = jsonl_ + ": imported, but cannot be renamed (" + ec.message() + ")";
    if (skipped > 0)
        importNote_ = std::to_string(skipped) + " line(s) of " + jsonl_ + " are not whole entries and are left out (line " +
                      badLines + (skipped > 5 ? ", ..." : "") + "); the file is kept as " + kept;
    return {};
}

std::string DeviceLog::InsertLocked(const DeviceLogEntry& entry)
{
    Store& s = *store_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyMs_);
    for (;;) {
        int rc = s.Exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK)
            rc = s.Insert(entry);
        if (rc == SQLITE_OK)
            rc = s.IndexText(0, sqlite3_last_insert_rowid(s.db));
        if (rc == SQLITE_OK)
            rc = s.Exec("COMMIT");
        if (rc == SQLITE_OK)
            return {};
        const std::string error = s.Error(path_, rc, busyMs_);
        s.Exec("ROLLBACK");
        // A "busy" that came back at once (a WAL race, not a lock held) is tried again.
        if ((rc & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline)
            return error;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string DeviceLog::Append(const DeviceLogEntry& entry)
{
    std::lock_guard lock(mutex_);
    std::string error = OpenLocked(true);
    if (error.empty() && jsonlUsed_) {
        // Entries that went to the JSON-lines file while the database could not be reached.
        jsonlUsed_ = false;
        std::error_code ec;
        if (fs::is_regular_file(io::FsPath(jsonl_), ec))
            error = ImportLocked();
    }
    // Entries kept in memory go first, each in its own transaction, in their order.
    while (error.empty() && !unsaved_.empty()) {
        error = InsertLocked(unsaved_.front());
        if (error.empty())
            unsaved_.erase(unsaved_.begin());
    }
    if (error.empty())
        error = InsertLocked(entry);
    if (error.empty())
        return {};
    // A failed open is tried again with the next entry.
    if (AppendLine(jsonl_, ToJsonLine(entry)).empty()) {
        jsonlUsed_ = true;
        whereKept_ = jsonl_;
    } else {
        unsaved_.push_back(entry);
        whereKept_.clear();
    }
    return error;
}

std::vector<DeviceLogEntry> DeviceLog::Unsaved() const
{
    std::lock_guard lock(mutex_);
    return unsaved_;
}

std::string DeviceLog::WhereKept() const
{
    std::lock_guard lock(mutex_);
    return whereKept_;
}

std::string DeviceLog::ImportNote() const
{
    std::lock_guard lock(mutex_);
    return importNote_;
}

namespace {

// The filter's conditions, each after " AND", with numbered parameters so that the text
// can serve two sub-queries; `binds` gets the texts in their numbers' order.
std::string Conditions(const LogFilter& f, bool textIndex, std::vector<std::string>& binds)
{
    std::string sql;
    auto param = [&](std::string value) {
        binds.push_back(std::move(value));
        return "?" + std::to_string(binds.size());
    };
    if (!f.since.empty())
        sql += " AND time >= " + param(NormaliseSince(f.since));
    if (!f.until.empty())
        sql += " AND time <= " + param(NormaliseUntil(f.until));
    if (f.outcome == "ok")
        sql += " AND ok = 1";
    else if (f.outcome == "failed")
        sql += " AND ok = 0";
    if (!f.command.empty())
        sql += " AND command = " + param(f.command);
    if (!f.file.empty())
        sql += " AND file = " + param(f.file);
    if (!f.text.empty()) {
        // The index finds the candidates (its case folding goes beyond ASCII), the LIKE below
        // keeps exactly the matches the scan finds.
        if (textIndex && IndexServes(f.text))
            sql += " AND id IN (SELECT rowid FROM entry_text WHERE entry_text MATCH " + param(Phrase(f.text)) +
                   " UNION ALL SELECT id FROM entry_unindexed)";
        const std::string p = param(Contains(f.text));
        sql += " AND (command LIKE " + p + " ESCAPE '\\' OR file LIKE " + p + " ESCAPE '\\' OR message LIKE " + p +
               " ESCAPE '\\')";
    }
    return sql;
}

void BindAll(sqlite3_stmt* s, const std::vector<std::string>& binds)
{
    for (std::size_t i = 0; i < binds.size(); ++i)
        BindText(s, static_cast<int>(i + 1), binds[i]);
}

}  // namespace

std::string DeviceLog::QuerySql(const LogQuery& q, std::vector<std::string>& binds) const
{
    const LogFilter& f = q.filter;
    // A page of a text found in many entries is found sooner walking the time index: both
    // ways then touch about sqrt(page end x entries) rows at most.
    bool textIndex = store_->text && IndexServes(f.text);
    if (textIndex && q.limit > 0) {
        const double reach = static_cast<double>(q.offset + q.limit);
        textIndex = !store_->TextFoundInAtLeast(f.text, static_cast<sqlite3_int64>(std::sqrt(reach * store_->LastId())) + 1);
    }
    const std::string cond = Conditions(f, textIndex, binds);
    const std::string limit = q.limit == 0 ? "-1" : std::to_string(q.limit);
    const std::string page = " LIMIT " + limit + " OFFSET " + std::to_string(q.offset);
    const char* columns = q.brief ? kBriefColumns : kColumns;
    std::string sql;
    if (f.port.empty()) {
        sql = std::string("SELECT ") + columns + " FROM entry WHERE 1" + cond + " ORDER BY time DESC, id DESC" + page;
    } else {
        // A port is its name or its device path; each side walks its own index newest first
        // and stops at the page's end, then the two are merged.
        const std::string reach = q.limit == 0 ? "-1" : std::to_string(q.offset + q.limit);
        const std::string key = "?" + std::to_string(binds.size() + 1);
        const std::string device = "?" + std::to_string(binds.size() + 2);
        binds.push_back(PortKey(f.port));
        binds.push_back(f.port);
        // With the text index, its few candidates lead; a port's whole index is not walked.
        const char* lead = textIndex ? "+" : "";
        sql = "WITH hit(id) AS MATERIALIZED ("
              "SELECT id FROM (SELECT id FROM entry WHERE " + std::string(lead) + "port_key = " + key + cond +
              " ORDER BY time DESC, id DESC LIMIT " + reach + ")"
              " UNION SELECT id FROM (SELECT id FROM entry WHERE " + lead + "device = " + device + cond +
              " ORDER BY time DESC, id DESC LIMIT " + reach + "))"
              " SELECT " + columns + " FROM hit CROSS JOIN entry ON entry.id = hit.id"
              " ORDER BY entry.time DESC, entry.id DESC" + page;
    }
    return sql;
}

void DeviceLog::UseTextIndex(bool use)
{
    std::lock_guard lock(mutex_);
    useTextIndex_ = use;
}

bool DeviceLog::TextIndexed() const
{
    std::lock_guard lock(mutex_);
    return store_ && store_->text;
}

std::string DeviceLog::QueryPlan(const LogQuery& q, std::string& plan)
{
    plan.clear();
    std::lock_guard lock(mutex_);
    if (std::string error = OpenLocked(false); !error.empty() || !store_)
        return error;
    std::vector<std::string> binds;
    Statement st;
    int rc = store_->Prepare("EXPLAIN QUERY PLAN " + QuerySql(q, binds), st);
    if (rc != SQLITE_OK)
        return store_->Error(path_, rc, busyMs_);
    BindAll(st.s, binds);
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
        plan += Text(st.s, 3) + "\n";
    return rc == SQLITE_DONE ? std::string() : store_->Error(path_, rc, busyMs_);
}

std::string DeviceLog::Query(const LogQuery& q, const std::function<void(DeviceLogEntry&&)>& each)
{
    std::lock_guard lock(mutex_);
    if (std::string error = OpenLocked(false); !error.empty() || !store_)
        return error;
    std::vector<std::string> binds;
    const std::string sql = QuerySql(q, binds);
    Statement st;
    int rc = store_->Prepare(sql, st);
    if (rc != SQLITE_OK)
        return store_->Error(path_, rc, busyMs_);
    BindAll(st.s, binds);
    DeviceLogEntry entry;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        EntryAt(st.s, entry);
        each(std::move(entry));
    }
    return rc == SQLITE_DONE ? std::string() : store_->Error(path_, rc, busyMs_);
}

std::string DeviceLog::Count(const LogFilter& f, std::size_t& count)
{
    count = 0;
    std::lock_guard lock(mutex_);
    if (std::string error = OpenLocked(false); !error.empty() || !store_)
        return error;
    std::vector<std::string> binds;
    bool textIndex = store_->text && IndexServes(f.text);
    if (textIndex && !f.port.empty())
        // A text in many entries is counted sooner along the port's own index.
        textIndex = !store_->TextFoundInAtLeast(f.text, store_->LastId() / 16 + 1);
    std::string sql = "SELECT count(*) FROM entry WHERE 1" + Conditions(f, textIndex, binds);
    if (!f.port.empty()) {
        const std::string lead = textIndex ? "+" : "";  // the index's candidates lead
        sql += " AND (" + lead + "port_key = ?" + std::to_string(binds.size() + 1) + " OR " + lead + "device = ?" +
               std::to_string(binds.size() + 2) + ")";
        binds.push_back(PortKey(f.port));
        binds.push_back(f.port);
    }
    Statement st;
    int rc = store_->Prepare(sql, st);
    if (rc != SQLITE_OK)
        return store_->Error(path_, rc, busyMs_);
    BindAll(st.s, binds);
    if ((rc = sqlite3_step(st.s)) != SQLITE_ROW)
        return store_->Error(path_, rc, busyMs_);
    count = static_cast<std::size_t>(sqlite3_column_int64(st.s, 0));
    return {};
}

std::string DeviceLog::Ports(std::vector<std::string>& ports)
{
    ports.clear();
    std::lock_guard lock(mutex_);
    if (std::string error = OpenLocked(false); !error.empty() || !store_)
        return error;
    Statement st;
    int rc = store_->Prepare("SELECT name FROM port ORDER BY name", st);
    if (rc != SQLITE_OK)
        return store_->Error(path_, rc, busyMs_);
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
        ports.push_back(Text(st.s, 0));
    return rc == SQLITE_DONE ? std::string() : store_->Error(path_, rc, busyMs_);
}

LogContents DeviceLog::Read(const LogFilter& filter, std::string* error)
{
    LogContents out;
    const std::string e = Query({filter, 0, 0}, [&](DeviceLogEntry&& entry) { out.entries.push_back(std::move(entry)); });
    if (error)
        *error = e;
    return out;
}

}  // namespace q318::document
