// Save files that once lost data or broke the store, found by fuzzing the opening of save.db
// (fuzz/fuzz_save_store.cpp). The inputs the fuzzer found are kept in fuzz/regressions/save_store/
// in its form: the bytes of save.db, then optionally "FROSTMILL-WAL:" and the bytes of its -wal.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/store/save_database.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using engine::SaveDatabase;

namespace {

using testsupport::TempDir;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<fs::path> SetAsideFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("save.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            found.push_back(entry.path());
    }
    return found;
}

// One text answer of a query on a read-only connection.
std::string QueryText(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    std::string answer;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            if (const unsigned char* text = sqlite3_column_text(st, 0))
                answer = reinterpret_cast<const char*>(text);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return answer;
}

class SaveStoreRegression : public ::testing::Test {
  protected:
    fs::path DbPath() const { return dir.path() / "save.db"; }
    TempDir dir;
    engine::LogCapture log;
};

// A file whose table row holds one key while the key's index entry holds another passes SQLite's
// quick check. Opened as it was, the upsert found its conflict through the index, so saving
// "GameCurCuiPiScore" overwrote the row of "GameCurCuiPiScora" and the saved value was gone at the
// next start, although the write reported success. Such a file is now set aside as damaged.
TEST_F(SaveStoreRegression, KeyIndexThatDisagreesWithTheTableIsSetAside) {
    {
        SaveDatabase store;
        ASSERT_TRUE(store.Open(DbPath()));
        ASSERT_TRUE(store.SetInt("GameLevel", 3));
        ASSERT_TRUE(store.SetFloat("GameCurCuiPiScore", 0.75f));
        ASSERT_TRUE(store.SetString("GamePreviousLevel", "1,2"));
    }
    // Change the key's last letter in the table's page only, not in the index's.
    int pageSize = std::stoi(QueryText(DbPath(), "PRAGMA page_size"));
    int tableRoot =
        std::stoi(QueryText(DbPath(), "SELECT rootpage FROM sqlite_schema WHERE name = 'save_values'"));
    std::string bytes = ReadBytes(DbPath());
    size_t pageStart = static_cast<size_t>(tableRoot - 1) * pageSize;
    ASSERT_LE(pageStart + pageSize, bytes.size());
    size_t at = bytes.find("GameCurCuiPiScore", pageStart);
    ASSERT_NE(at, std::string::npos);
    ASSERT_LT(at, pageStart + pageSize) << "the row is expected on the table's root page";
    bytes[at + 16] = 'a';
    WriteBytes(DbPath(), bytes);
    ASSERT_EQ(QueryText(DbPath(), "PRAGMA quick_check"), "ok") << "the fault needs a file quick_check passes";

    SaveDatabase store;
    ASSERT_TRUE(store.Open(DbPath()));
    std::vector<fs::path> aside = SetAsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), bytes) << "the player's file is kept byte for byte";
    // The fresh file starts with the rows as the table holds them, under a sound key index.
    EXPECT_EQ(store.Count(), 3u);
    EXPECT_EQ(store.GetInt("GameLevel"), 3);
    EXPECT_EQ(store.GetFloat("GameCurCuiPiScora"), 0.75f);
    EXPECT_EQ(store.GetString("GamePreviousLevel"), "1,2");
    EXPECT_TRUE(log.Contains("is not a usable save database", engine::LogLevel::Error));

    // The fresh file keeps every key apart.
    ASSERT_TRUE(store.SetFloat("GameCurCuiPiScore", 0.25f));
    ASSERT_TRUE(store.SetFloat("GameCurCuiPiScora", 0.5f));
    store.Close();
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_EQ(store.GetFloat("GameCurCuiPiScore"), 0.25f);
    EXPECT_EQ(store.GetFloat("GameCurCuiPiScora"), 0.5f);
}

struct SaveFiles {
    std::string db, wal;
    bool hasWal = false;
};

SaveFiles LoadFuzzInput(const std::string& name) {
    std::string input = ReadBytes(fs::path(FROSTMILL_FUZZ_REGRESSIONS) / "save_store" / name);
    EXPECT_FALSE(input.empty()) << name;
    const std::string marker = "FROSTMILL-WAL:";
    size_t at = input.find(marker);
    if (at == std::string::npos) return {input, "", false};
    return {input.substr(0, at), input.substr(at + marker.size()), true};
}

// A damaged file whose integrity check lists the damage and then stops with "out of memory" was
// taken for a sound one. The writing connection then found the damage itself, and its close folded
// and deleted the -wal before the file was set aside: the -wal the player had was gone. Now the
// listed damage counts whatever the check's last code, and the writing connection never
// checkpoints before the values have loaded.
TEST_F(SaveStoreRegression, DamageListedBeforeTheCheckStopsSetsTheFileAsideWithItsWal) {
    SaveFiles input = LoadFuzzInput("integrity_check_stops_out_of_memory_with_wal.db");
    ASSERT_TRUE(input.hasWal);
    WriteBytes(DbPath(), input.db);
    WriteBytes(dir.path() / "save.db-wal", input.wal);

    SaveDatabase store;
    ASSERT_TRUE(store.Open(DbPath()));
    std::vector<fs::path> aside = SetAsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), input.db);
    ASSERT_TRUE(fs::exists(aside[0].string() + "-wal"));
    EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), input.wal);
    EXPECT_TRUE(log.Contains("integrity check failed", engine::LogLevel::Error));
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_TRUE(store.SetInt("GameLevel", 2));
}

// The fuzzer's own input for the key index fault above: set aside byte for byte, and keys written to
// the fresh file stay apart.
TEST_F(SaveStoreRegression, FuzzedFileWithKeyIndexFaultIsSetAside) {
    SaveFiles input = LoadFuzzInput("index_disagrees_with_table.db");
    WriteBytes(DbPath(), input.db);
    SaveDatabase store;
    ASSERT_TRUE(store.Open(DbPath()));
    std::vector<fs::path> aside = SetAsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), input.db);
    // What could still be read went into a sound fresh file: it opens again as it is.
    auto kept = store.Values();
    store.Close();
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_EQ(SetAsideFiles(dir.path()).size(), 1u);
    EXPECT_TRUE(store.Values() == kept);
}

}  // namespace
