// Writes the seed save files of fuzz_save_store into a folder: small valid save databases of the
// kinds the game meets (fresh, with values of each type, with a -wal not yet folded in, from an
// older journal mode) and a few it must set aside or skip (foreign tables, wrong column types,
// values that do not match their type). A seed with a -wal file is the database bytes, the marker
// "FROSTMILL-WAL:" and the -wal bytes, the form the fuzz target reads.
//
//     fuzz_make_save_seeds <folder>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* OUR_TABLE =
    "CREATE TABLE save_values (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);";
constexpr const char* SOME_VALUES =
    "INSERT INTO save_values VALUES ('GameLevel', 1, 3), ('GameCoin', 1, 1250), ('Audio', 1, 1),"
    " ('Haptic', 1, 0), ('GameSauceHeight', 2, 1000.0), ('GameCurCuiPiScore', 2, 0.75),"
    " ('GamePreviousLevel', 3, '1,2,3'), ('GameTasteWater0', 3, 'mango');";

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::fprintf(stderr, "make_save_seeds: %s: %s\n", sql.c_str(), message ? message : "?");
    sqlite3_free(message);
    return false;
}

// Builds one database in `work` with `sql`; with `keepWal` the connection stays open while the
// files are copied, so the -wal still holds the last commits.
bool MakeSeed(const fs::path& work, const fs::path& out, const std::string& sql, bool keepWal) {
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work);
    fs::path dbPath = work / "save.db";
    sqlite3* db = nullptr;
    if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK) return false;
    if (keepWal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    bool ok = Exec(db, sql);
    std::string bytes;
    if (keepWal) {
        // Leave the commits in the -wal: copy both files while the connection still holds them.
        bytes = Read(dbPath) + "FROSTMILL-WAL:" + Read(work / "save.db-wal");
        sqlite3_close(db);
    } else {
        sqlite3_close(db);
        bytes = Read(dbPath);
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << bytes;
    return ok && static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_save_seeds <folder>\n");
        return 2;
    }
    fs::path folder = argv[1];
    fs::create_directories(folder);
    fs::path work = fs::temp_directory_path() / ("frostmill-save-seeds-" + std::to_string(::getpid()));
    const std::string small = "PRAGMA page_size = 512; ";
    const std::string wal = small + "PRAGMA journal_mode = WAL; ";
    struct Seed {
        const char* name;
        std::string sql;
        bool keepWal;
    } seeds[] = {
        {"fresh_wal.db", wal + OUR_TABLE, false},
        {"values_wal.db", wal + OUR_TABLE + SOME_VALUES, false},
        {"values_rollback_journal.db", small + OUR_TABLE + SOME_VALUES, false},
        {"values_in_wal_file.db", wal + OUR_TABLE + SOME_VALUES, true},
        {"mismatched_types.db",
         wal + OUR_TABLE +
             "INSERT INTO save_values VALUES ('GameLevel', 1, 'three'), ('GameCoin', 1, 5000000000),"
             " ('Audio', 2, 'loud'), ('Haptic', 3, 1), ('Odd', 9, 1), ('Blob', 3, x'00ff'), ('Null', 1, "
             "NULL),"
             " ('Fine', 1, 2);",
         false},
        {"foreign_table.db",
         wal + "CREATE TABLE prefs (name TEXT, value TEXT); INSERT INTO prefs VALUES ('a','b');", false},
        {"wrong_columns.db", wal + "CREATE TABLE save_values (key INTEGER, type TEXT, value);", false},
        {"no_tables.db", small + "CREATE TABLE t (x); DROP TABLE t;", false},
        {"utf16.db", "PRAGMA encoding = 'UTF-16le'; " + wal + OUR_TABLE + SOME_VALUES, false},
    };
    bool ok = true;
    for (const Seed& seed : seeds)
        ok &= MakeSeed(work, folder / seed.name, seed.sql, seed.keepWal);
    std::ofstream(folder / "empty_file.db", std::ios::binary | std::ios::trunc);
    std::error_code ec;
    fs::remove_all(work, ec);
    return ok ? 0 : 1;
}
