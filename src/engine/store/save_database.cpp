#include "engine/store/save_database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/log.hpp"

namespace engine {

namespace {

constexpr const char* TABLE = "save_values";
constexpr const char* CREATE_TABLE_IF_MISSING =
    "CREATE TABLE IF NOT EXISTS save_values (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
constexpr const char* UPSERT =
    "INSERT INTO save_values (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";

// SQLite only finds out that a file is not a database (or is cut short) when it first reads it,
// so these codes, from any early statement, mean "damaged" rather than "cannot open".
bool IsDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A prepared statement that finalizes itself.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int PrepareCode() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }
    int Step() { return sqlite3_step(stmt_); }
    std::string Text(int column) const {
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        int bytes = sqlite3_column_bytes(stmt_, column);
        return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))
                    : std::string();
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

std::string Message(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    const char* detail = db ? sqlite3_errmsg(db) : nullptr;
    if (detail && text != detail) text += std::string(" (") + detail + ")";
    return text;
}

// Runs a statement whose rows are single text values (pragmas); returns the SQLite result code.
int RunPragma(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    Statement st(db, sql);
    if (st.PrepareCode() != SQLITE_OK) return st.PrepareCode();
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW)
        rows.push_back(st.Text(0));
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

SaveType TypeOf(const SaveDatabase::Value& value) {
    switch (value.index()) {
        case 0:
            return SaveType::Int;
        case 1:
            return SaveType::Float;
        default:
            return SaveType::String;
    }
}

// The value of a row of (…, type, value) columns starting at `typeColumn`, when the stored value
// matches its type; a value that does not is left out (its key reads as the default).
std::optional<SaveDatabase::Value> DecodeRow(const Statement& st, int typeColumn) {
    sqlite3_stmt* s = st.get();
    int type = sqlite3_column_int(s, typeColumn);
    int valueColumn = typeColumn + 1;
    int storage = sqlite3_column_type(s, valueColumn);
    if (type == static_cast<int>(SaveType::Int) && storage == SQLITE_INTEGER &&
        sqlite3_column_int64(s, valueColumn) >= std::numeric_limits<std::int32_t>::min() &&
        sqlite3_column_int64(s, valueColumn) <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(sqlite3_column_int64(s, valueColumn));
    if (type == static_cast<int>(SaveType::Float) && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER))
        return static_cast<float>(sqlite3_column_double(s, valueColumn));
    if (type == static_cast<int>(SaveType::String) && storage == SQLITE_TEXT) return st.Text(valueColumn);
    return std::nullopt;
}

// Why a commit failed, in a few words a player can act on.
std::string CauseOf(int rc, const std::filesystem::path& path) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_READONLY:
            return path.filename().string() + " is read-only";
        case SQLITE_IOERR:
            return "the disk could not be written";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return path.filename().string() + " is locked";
        default:
            return sqlite3_errstr(rc);
    }
}

// The first problem in the rows of an integrity check (which answers a single "ok" when there is
// none), skipping the "*** in database main ***" headings; empty when it found none.
std::string FirstProblem(const std::vector<std::string>& rows) {
    std::string heading;
    for (const std::string& row : rows) {
        if (row == "ok") continue;
        if (row.starts_with("*** ")) {
            if (heading.empty()) heading = row;
            continue;
        }
        return row;
    }
    return heading;
}

// The table must be exactly ours: key TEXT primary key, type INTEGER, value.
bool HasOurColumns(sqlite3* db, std::string& error) {
    Statement st(db, "SELECT name, type, pk FROM pragma_table_info('save_values') ORDER BY cid");
    if (st.PrepareCode() != SQLITE_OK) {
        error = Message(db, st.PrepareCode());
        return false;
    }
    std::vector<std::string> columns;
    bool keyIsPrimary = false;
    while (st.Step() == SQLITE_ROW) {
        columns.push_back(st.Text(0) + " " + st.Text(1));
        if (st.Text(0) == "key" && sqlite3_column_int(st.get(), 2) == 1) keyIsPrimary = true;
    }
    bool ok = columns == std::vector<std::string>{"key TEXT", "type INTEGER", "value "} && keyIsPrimary;
    if (!ok) error = "table save_values has unexpected columns";
    return ok;
}

}  // namespace

const char* SaveTypeName(SaveType type) {
    switch (type) {
        case SaveType::Int:
            return "int";
        case SaveType::Float:
            return "float";
        case SaveType::String:
            return "string";
    }
    return "?";
}

SaveDatabase::~SaveDatabase() {
    CloseHandle();
    Unlock();
}

void SaveDatabase::CloseHandle() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SaveDatabase::Close() {
    CloseHandle();
    Unlock();
    path_.clear();
    pending_.clear();
    problem_.clear();
    batchDepth_ = 0;
}

// An advisory lock on a file beside the database: flock locks belong to the open file, so the
// system drops them when the process ends, however it ends, and a killed game never leaves a
// stale lock. They do not touch SQLite's own (POSIX) locks on the database.
bool SaveDatabase::Lock(const std::filesystem::path& path, std::string& error) {
    std::filesystem::path lockPath = path.string() + ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        int code = errno;
        error =
            code == EROFS || code == EACCES
                ? "the folder " + path.parent_path().string() + " is read-only"
                : "cannot create the lock file " + lockPath.filename().string() + ": " + std::strerror(code);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int code = errno;
        ::close(fd);
        error = code == EWOULDBLOCK
                    ? path.filename().string() + " is in use by another copy of the game; close it first"
                    : "cannot lock " + lockPath.filename().string() + ": " + std::strerror(code);
        return false;
    }
    lockFd_ = fd;
    return true;
}

void SaveDatabase::Unlock() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

bool SaveDatabase::Open(const std::filesystem::path& path, std::string* error) {
    Close();
    values_.clear();
    reportedMismatches_.clear();
    std::string reason;
    OpenOutcome outcome = Lock(path, reason) ? TryOpen(path, reason) : OpenOutcome::Failed;
    if (outcome == OpenOutcome::Damaged) {
        // What can still be read is kept; the file itself is set aside exactly as it was.
        ValueMap salvaged = Salvage(path);
        if (SetAsideDamaged(path, reason, salvaged.size())) {
            values_.clear();
            outcome = TryOpen(path, reason);
            // A fresh file that is damaged at once means something other than the file is wrong.
            if (outcome == OpenOutcome::Damaged) outcome = OpenOutcome::Failed;
            if (outcome == OpenOutcome::Ok && !salvaged.empty()) {
                BeginBatch();
                for (const auto& [key, value] : salvaged)
                    Write(key, value);
                CommitBatch();
            }
        } else {
            outcome = OpenOutcome::Failed;
        }
    }
    if (outcome != OpenOutcome::Ok) {
        Unlock();
        values_.clear();
        path_.clear();
        // A caller that asks for the reason reports it itself (the program stops on it); only a
        // caller that plays on with the values in memory gets the log line that says so.
        const std::string line = "SaveStore: cannot open " + path.string() + ": " + reason;
        if (error)
            *error = line;
        else
            Log::Error(line + "; settings are kept in memory only");
        return false;
    }
    return true;
}

SaveDatabase::OpenOutcome SaveDatabase::TryOpen(const std::filesystem::path& path, std::string& error) {
    CloseHandle();
    path_ = path;
    if (Inspect(path, error) == OpenOutcome::Damaged) return OpenOutcome::Damaged;
    error.clear();

    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        error = Message(db_, code);
        CloseHandle();
        return IsDamageCode(code) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    // SQLite quietly opens a file it may not write read-only; every write would then fail.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        error = path.filename().string() + " is read-only";
        CloseHandle();
        return OpenOutcome::Failed;
    }
    // Another process holding the file makes us wait a little, then fail (never set it aside).
    sqlite3_busy_timeout(db_, 2000);
    // Until the values have loaded, closing must not fold the -wal into the file and delete it: a
    // file found damaged below is set aside with its -wal exactly as they were.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::vector<std::string> rows;
    rc = RunPragma(db_, "PRAGMA journal_mode = WAL", rows);
    if (rc != SQLITE_OK) return fail(rc);
    if (rows.empty() || rows[0] != "wal")
        Log::Warn("SaveStore: " + path.string() + " could not use a WAL journal; using " +
                  (rows.empty() ? std::string("the default") : rows[0]));
    // FULL syncs the journal on every commit: a write survives a power cut, not only a crash.
    rows.clear();
    rc = RunPragma(db_, "PRAGMA synchronous = FULL", rows);
    if (rc != SQLITE_OK) return fail(rc);
    // A small journal: folded into the file every few pages and cut back afterwards, so that a
    // nearly full disk is not filled by the journal of a save of a few kilobytes.
    sqlite3_wal_autocheckpoint(db_, CHECKPOINT_PAGES);
    rows.clear();
    rc = RunPragma(db_, ("PRAGMA journal_size_limit = " + std::to_string(JOURNAL_SIZE_LIMIT)).c_str(), rows);
    if (rc != SQLITE_OK) return fail(rc);

    rc = sqlite3_exec(db_, CREATE_TABLE_IF_MISSING, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_prepare_v3(db_, UPSERT, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if (!LoadValues(error)) {
        CloseHandle();
        return OpenOutcome::Damaged;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenOutcome::Ok;
}

// Looks at an existing file through a read-only connection that never checkpoints, so that a file
// found damaged is set aside with exactly the bytes it had (a writing connection would already
// have switched its journal mode or folded its -wal file into it).
SaveDatabase::OpenOutcome SaveDatabase::Inspect(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return OpenOutcome::Ok;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    // Problems other than damage (locks, permissions) are left to the writing connection to report.
    if (rc != SQLITE_OK) return OpenOutcome::Ok;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // The full check, not quick_check: quick_check does not compare the key index with the table,
    // and a table row whose key differs from its index entry makes a write of one key overwrite
    // another key's row (the upsert finds its conflict through the index). A save table is small.
    std::vector<std::string> rows;
    rc = RunPragma(db, "PRAGMA integrity_check", rows);
    // What the check reported counts even when it then stopped with another code: a damaged record
    // can make it run out of memory half-way, after it has listed the damage it found.
    if (std::string problem = FirstProblem(rows); !problem.empty()) {
        error = "integrity check failed: " + problem;
        return OpenOutcome::Damaged;
    }
    if (IsDamageCode(rc)) {
        error = Message(db, rc);
        return OpenOutcome::Damaged;
    }
    if (rc != SQLITE_OK) return OpenOutcome::Ok;
    if (rows.empty()) {
        error = "integrity check failed: no answer";
        return OpenOutcome::Damaged;
    }

    rows.clear();
    rc = RunPragma(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                   rows);
    if (IsDamageCode(rc)) {
        error = Message(db, rc);
        return OpenOutcome::Damaged;
    }
    if (rc != SQLITE_OK || rows.empty()) return OpenOutcome::Ok;  // an empty database becomes ours
    if (rows.size() != 1 || rows[0] != TABLE) {
        error = "not a save database (tables:";
        for (const auto& name : rows)
            error += " " + name;
        error += ")";
        return OpenOutcome::Damaged;
    }
    if (!HasOurColumns(db, error)) return OpenOutcome::Damaged;
    return OpenOutcome::Ok;
}

bool SaveDatabase::LoadValues(std::string& error) {
    Statement st(db_, "SELECT key, type, value FROM save_values");
    if (st.PrepareCode() != SQLITE_OK) {
        error = Message(db_, st.PrepareCode());
        return false;
    }
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        std::string key = st.Text(0);
        if (std::optional<Value> value = DecodeRow(st, 1)) {
            values_[key] = std::move(*value);
        } else {
            // Left in the file untouched; the next write of the key replaces it.
            Log::Error("SaveStore: key '" + key + "' in " + path_.string() +
                       " holds a value that does not match its type; it reads as the default");
        }
    }
    if (rc != SQLITE_DONE) {
        error = Message(db_, rc);
        return false;
    }
    return true;
}

std::filesystem::path SaveDatabase::DamagedName(const std::filesystem::path& path, const std::tm& localTime) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &localTime);
    return path.string() + ".damaged-" + stamp;
}

// Longest value a salvage reads; longer ones (a damaged length) are left behind.
constexpr int MAX_SALVAGED_VALUE_BYTES = 1 << 20;
// Work a salvage may do, in thousands of SQLite steps (well over a second's worth).
constexpr int SALVAGE_STEP_BUDGET = 100000;
// Damaged stretches of rows a salvage reads past before it gives up.
constexpr int MAX_DAMAGED_STRETCHES = 16;

// Reads every row that can still be read from a damaged file, through a read-only connection that
// never checkpoints. The rows are read in rowid order; where a read fails (a damaged page), it is
// resumed at the first rowid past the damage that can be read, so that the rows on the pages after
// the damage are still found.
SaveDatabase::ValueMap SaveDatabase::Salvage(const std::filesystem::path& path) {
    ValueMap found;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    if (rc != SQLITE_OK) return found;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // A file cut shorter than its header says is refused as a whole unless the schema is taken as
    // it stands; the connection is read-only, so nothing is changed by it.
    sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    // A damaged record may claim any length: such a row is refused at once instead of being read
    // into memory, and the whole salvage has a bounded amount of work.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, MAX_SALVAGED_VALUE_BYTES);
    int budget = SALVAGE_STEP_BUDGET;
    sqlite3_progress_handler(
        db, 1000, [](void* left) { return --*static_cast<int*>(left) < 0 ? 1 : 0; }, &budget);
    Statement st(db, "SELECT rowid, key, type, value FROM save_values WHERE rowid > ?1 ORDER BY rowid");
    if (st.PrepareCode() != SQLITE_OK) return found;
    // Reads rows past rowid `after`, moving it to the last row read; the final result code.
    std::int64_t after = 0;
    auto readOn = [&] {
        sqlite3_reset(st.get());
        sqlite3_bind_int64(st.get(), 1, after);
        int code;
        while ((code = st.Step()) == SQLITE_ROW) {
            after = sqlite3_column_int64(st.get(), 0);
            std::string key = st.Text(1);
            if (std::optional<Value> value = DecodeRow(st, 2))
                found.emplace(std::move(key), std::move(*value));
        }
        return code;
    };
    // Whether reading can start past rowid `from`.
    auto readsFrom = [&](std::int64_t from) {
        sqlite3_reset(st.get());
        sqlite3_bind_int64(st.get(), 1, from);
        int code = st.Step();
        return code == SQLITE_ROW || code == SQLITE_DONE;
    };
    for (int damaged = 0; damaged < MAX_DAMAGED_STRETCHES && budget >= 0; ++damaged) {
        if (readOn() == SQLITE_DONE) break;
        // The nearest start past the damage that reads: found by doubling steps, then narrowed
        // down, so that the rows just after the damaged stretch are kept too.
        std::int64_t bad = after, good = -1;
        for (std::int64_t step = 1; step <= (std::int64_t{1} << 40) && budget >= 0; step *= 2)
            if (readsFrom(bad + step)) {
                good = bad + step;
                break;
            }
        if (good < 0) break;
        while (good - bad > 1 && budget >= 0) {
            std::int64_t mid = bad + (good - bad) / 2;
            (readsFrom(mid) ? good : bad) = mid;
        }
        after = good;
    }
    return found;
}

bool SaveDatabase::SetAsideDamaged(const std::filesystem::path& path, std::string& error, size_t kept) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::filesystem::path aside = DamagedName(path, local);
    // Two damaged files within one second must not overwrite each other.
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(aside, ec); ++n)
        aside = DamagedName(path, local).string() + "-" + std::to_string(n);

    std::filesystem::rename(path, aside, ec);
    if (ec) {
        error = "it is damaged (" + error + ") and could not be renamed to " + aside.string() + ": " +
                ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = path.string() + suffix;
        if (!std::filesystem::exists(side, ec)) continue;
        std::filesystem::rename(side, aside.string() + suffix, ec);
        if (ec)
            Log::Error("SaveStore: could not rename " + side.string() + " to " + aside.string() + suffix +
                       ": " + ec.message());
    }
    std::string carried = kept == 0   ? " (no value could be read from it)"
                          : kept == 1 ? " with the 1 value that could still be read"
                                      : Str(" with the ", kept, " values that could still be read");
    Log::Error("SaveStore: " + path.string() + " is not a usable save database (" + error +
               "); moved it to " + aside.string() + " and started a fresh one" + carried);
    return true;
}

const SaveDatabase::Value* SaveDatabase::Find(std::string_view key, SaveType wanted) {
    auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    if (TypeOf(it->second) == wanted) return &it->second;
    if (reportedMismatches_.insert(std::string(key)).second)
        Log::Error("SaveStore: key '" + std::string(key) + "' holds a " + SaveTypeName(TypeOf(it->second)) +
                   " but was read as a " + SaveTypeName(wanted) + "; using the default");
    return nullptr;
}

std::int32_t SaveDatabase::GetInt(std::string_view key, std::int32_t def) {
    const Value* v = Find(key, SaveType::Int);
    return v ? std::get<std::int32_t>(*v) : def;
}

float SaveDatabase::GetFloat(std::string_view key, float def) {
    const Value* v = Find(key, SaveType::Float);
    return v ? std::get<float>(*v) : def;
}

std::string SaveDatabase::GetString(std::string_view key, std::string_view def) {
    const Value* v = Find(key, SaveType::String);
    return v ? std::get<std::string>(*v) : std::string(def);
}

bool SaveDatabase::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

bool SaveDatabase::SetInt(std::string_view key, std::int32_t value) {
    return Write(key, value);
}

bool SaveDatabase::SetFloat(std::string_view key, float value) {
    // SQLite stores NaN as NULL, which would read back as a broken value: refuse it here.
    if (std::isnan(value)) {
        Log::Error("SaveStore: refused to save NaN under key '" + std::string(key) + "'");
        return false;
    }
    return Write(key, value);
}

bool SaveDatabase::SetString(std::string_view key, std::string_view value) {
    return Write(key, std::string(value));
}

bool SaveDatabase::Write(std::string_view key, const Value& value) {
    auto it = values_.find(key);
    bool changed = true;
    if (it != values_.end()) {
        changed = !(it->second == value);
        if (changed && TypeOf(it->second) != TypeOf(value))
            Log::Warn("SaveStore: key '" + std::string(key) + "' changes from " +
                      SaveTypeName(TypeOf(it->second)) + " to " + SaveTypeName(TypeOf(value)));
        if (changed) it->second = value;
    } else {
        it = values_.emplace(std::string(key), value).first;
    }
    reportedMismatches_.erase(it->first);
    if (!db_) return true;
    if (changed) pending_.insert(it->first);
    // An unchanged value spares the disk a sync, unless earlier writes still wait to be saved.
    if (batchDepth_ > 0 || pending_.empty()) return true;
    return Flush();
}

void SaveDatabase::BeginBatch() {
    ++batchDepth_;
}

bool SaveDatabase::CommitBatch() {
    if (batchDepth_ > 0) --batchDepth_;
    if (batchDepth_ > 0) return true;
    return Flush();
}

bool SaveDatabase::Flush() {
    if (!db_ || pending_.empty()) return true;
    int rc = CommitPending();
    if (rc == SQLITE_OK) {
        pending_.clear();
        if (!problem_.empty()) Log::Warn("SaveStore: " + path_.string() + " is being saved again");
        problem_.clear();
        return true;
    }
    // Said once, until saving works again; every later write tries again.
    if (problem_.empty())
        Log::Error(Str("SaveStore: could not save ", pending_.size(),
                       pending_.size() == 1 ? " value" : " values", " to ", path_.string(), ": ",
                       Message(db_, rc), "; progress is kept in memory and saved again at the next write"));
    else
        Log::Debug(Str("SaveStore: still cannot save ", pending_.size(), " values: ", Message(db_, rc)));
    problem_ = CauseOf(rc, path_);
    return false;
}

// Writes every pending key; several in one transaction, so that they reach the file together.
int SaveDatabase::CommitPending() {
    const bool together = pending_.size() > 1;
    int rc = together ? sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
    for (auto key = pending_.begin(); rc == SQLITE_OK && key != pending_.end(); ++key) {
        if (faultHook_) rc = faultHook_(*key);
        if (rc != SQLITE_OK) break;
        const Value& value = values_.find(*key)->second;
        sqlite3_bind_text(upsert_, 1, key->data(), static_cast<int>(key->size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert_, 2, static_cast<int>(TypeOf(value)));
        if (auto* i = std::get_if<std::int32_t>(&value)) sqlite3_bind_int(upsert_, 3, *i);
        if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(upsert_, 3, *f);
        if (auto* s = std::get_if<std::string>(&value))
            sqlite3_bind_text(upsert_, 3, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (together && rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    // A failed statement may already have ended the transaction; otherwise nothing of it stays.
    if (together && rc != SQLITE_OK && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

bool SaveDatabase::Checkpoint() {
    if (!db_) return true;
    Flush();
    // Passive: it never waits for another reader; the journal is cut back to its size limit when
    // it is next reused.
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK) Log::Debug("SaveStore: checkpoint of " + path_.string() + ": " + Message(db_, rc));
    return rc == SQLITE_OK;
}

}  // namespace engine
