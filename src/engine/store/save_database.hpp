#pragma once
// One save file: a typed key-value table in an SQLite database, mirrored in memory.
//
// Every value is read once when the file opens; reads then come from memory only. Every write is
// committed to the file before the setter returns (WAL journal, synchronous=FULL), so a crash right
// after a write loses nothing. A database that is not open keeps its values in memory only.
// Main thread only: the store has no locks.

#include <cstdint>
#include <ctime>
#include <filesystem>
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
    /// place. Returns false, with the reason in `error` and in an error log line, when no database
    /// could be opened (unwritable folder, locked file, failed rename); the values then stay in
    /// memory only. Values held in memory before the call are replaced by those of the file.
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

    /// Writes keep the value in memory and commit it to the file at once. They return false, with
    /// an error line, when the file could not be written (the value is still kept in memory) or
    /// when the value cannot be stored (a NaN float is refused and nothing changes). Writing a key
    /// with another type than it holds replaces it and logs a warning.
    bool SetInt(std::string_view key, std::int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    /// Name given to a damaged file when it is set aside: "<name>.damaged-YYYYmmdd-HHMMSS".
    static std::filesystem::path DamagedName(const std::filesystem::path& path, const std::tm& localTime);

    using Value = std::variant<std::int32_t, float, std::string>;
    /// Every value in key order (for tools and carrying values between stores).
    const std::map<std::string, Value, std::less<>>& Values() const { return values_; }

  private:
    enum class OpenOutcome { Ok, Damaged, Failed };
    OpenOutcome TryOpen(const std::filesystem::path& path, std::string& error);
    static OpenOutcome Inspect(const std::filesystem::path& path, std::string& error);
    bool SetAsideDamaged(const std::filesystem::path& path, std::string& error);
    bool LoadValues(std::string& error);
    bool Write(std::string_view key, const Value& value);
    const Value* Find(std::string_view key, SaveType wanted);
    void CloseHandle();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::filesystem::path path_;
    std::map<std::string, Value, std::less<>> values_;
    std::set<std::string, std::less<>> reportedMismatches_;
};

}  // namespace engine
