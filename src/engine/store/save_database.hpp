#pragma once
// One save file: a typed key-value table in an SQLite database, mirrored in memory.
//
// Every value is read once when the file opens; reads then come from memory only. Every write is
// committed to the file before the setter returns (WAL journal, synchronous=FULL), so a crash right
// after a write loses nothing; writes made inside a batch are committed together when it ends. A
// write that cannot be committed (a full disk) stays pending in memory and is tried again, with
// every other pending one, at the next write. The journal is folded back into the file every few
// pages, so it never grows much beyond the values themselves.
//
// One process at a time: an open database holds an exclusive advisory lock on "<file>.lock", which
// the system releases when the process ends in any way. A database that is not open keeps its
// values in memory only. Main thread only: the store has no locks of its own between threads.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The stored type of a value; the numbers are written to the file and never change.
enum class SaveType : int { Int = 1, Float = 2, String = 3 };

const char* SaveTypeName(SaveType type);

class SaveDatabase {
  public:
    SaveDatabase() = default;
    ~SaveDatabase();
    SaveDatabase(const SaveDatabase&) = delete;
    SaveDatabase& operator=(const SaveDatabase&) = delete;

    /// Opens (or creates) the database at `path` and loads every value. A file that is not a
    /// usable save database is renamed aside (see DamagedName) and a fresh one is created in its
    /// place. Returns false when no database could be opened (unwritable folder, read-only file, a
    /// file in use by another process, failed rename): the reason goes to `error` when one is given
    /// (the caller reports it), else to an error log line; the values then stay in memory only. Values held
    /// in memory before the call are replaced by those of the file. Before a damaged file is set aside, every
    /// value that can still be read from it is copied into the fresh one.
    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    /// Closes the file; the values stay readable in memory, later writes are kept in memory only.
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const std::filesystem::path& Path() const { return path_; }

    /// Reads return `def` when the key is absent or was written with another type (the latter
    /// logs an error naming the key, once per key until it is written again).
    std::int32_t GetInt(std::string_view key, std::int32_t def = 0);
    float GetFloat(std::string_view key, float def = 0.f);
    std::string GetString(std::string_view key, std::string_view def = "");
    bool HasKey(std::string_view key) const;
    size_t Count() const { return values_.size(); }

    /// Writes keep the value in memory and commit it to the file at once (at the end of the batch
    /// inside one). They return false when the file could not be written (the value is kept in
    /// memory and stays pending; the first failure logs an error line) or when the value cannot be
    /// stored (a NaN float is refused and nothing changes). Writing a key with another type than it
    /// holds replaces it and logs a warning.
    bool SetInt(std::string_view key, std::int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    /// Writes from BeginBatch to the matching CommitBatch are committed in one transaction: all of
    /// them reach the file or none does (they then stay pending). Batches nest; the outermost
    /// commits. CommitBatch returns whether everything pending is now in the file.
    void BeginBatch();
    bool CommitBatch();
    /// Tries every pending write again now; true when nothing is pending.
    bool Flush();
    /// Whether some value held in memory has not reached the file.
    bool HasUnsaved() const { return !pending_.empty(); }
    /// Why the last commit failed, in a few words for the player ("the disk is full"); empty
    /// while everything written has been saved.
    const std::string& SaveProblem() const { return problem_; }
    /// Folds the journal into the file (after a level, say), without waiting for other readers.
    /// False when it could not (the journal then stays as it is; nothing is lost).
    bool Checkpoint();

    /// Tests only: called before each key is written to the file; a result other than 0 (SQLite's
    /// OK) fails the commit with that SQLite result code, as a full disk would.
    using FaultHook = std::function<int(std::string_view key)>;
    void SetFaultHook(FaultHook hook) { faultHook_ = std::move(hook); }

    /// Journal pages after which a commit folds the journal back into the file.
    static constexpr int CHECKPOINT_PAGES = 16;
    /// Size a journal is cut back to after it was folded into the file.
    static constexpr std::int64_t JOURNAL_SIZE_LIMIT = 64 * 1024;

    /// Name given to a damaged file when it is set aside: "<name>.damaged-YYYYmmdd-HHMMSS".
    static std::filesystem::path DamagedName(const std::filesystem::path& path, const std::tm& localTime);

    using Value = std::variant<std::int32_t, float, std::string>;
    /// Every value in key order (for tools and carrying values between stores).
    const std::map<std::string, Value, std::less<>>& Values() const { return values_; }

  private:
    enum class OpenOutcome { Ok, Damaged, Failed };
    OpenOutcome TryOpen(const std::filesystem::path& path, std::string& error);
    static OpenOutcome Inspect(const std::filesystem::path& path, std::string& error);
    bool SetAsideDamaged(const std::filesystem::path& path, std::string& error, size_t kept);
    using ValueMap = std::map<std::string, Value, std::less<>>;
    static ValueMap Salvage(const std::filesystem::path& path);
    bool LoadValues(std::string& error);
    bool Write(std::string_view key, const Value& value);
    int CommitPending();
    bool Lock(const std::filesystem::path& path, std::string& error);
    void Unlock();
    const Value* Find(std::string_view key, SaveType wanted);
    void CloseHandle();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::filesystem::path path_;
    int lockFd_ = -1;
    std::map<std::string, Value, std::less<>> values_;
    std::set<std::string, std::less<>> reportedMismatches_;
    std::set<std::string, std::less<>> pending_;  // keys whose value in memory is not in the file
    int batchDepth_ = 0;
    std::string problem_;
    FaultHook faultHook_;
};

}  // namespace engine
