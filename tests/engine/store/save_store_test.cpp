/*
 * Checks that saved values outlive closing, crashes, full disks, read-only mounts and damaged
 * files. Tests drive a SaveDatabase, or the process-wide SaveStore facade, over files in the
 * temporary directory their fixture holds. The usual path is to write through one store, close it
 * or let it leave scope, and open the same path again, so that the answer must come from the file.
 * Helpers that use plain SQLite calls plant bad rows or read what another connection sees, without
 * going through the store. Damage and directory cases are parameters: a function spoils the closed
 * file, then one shared test body opens it and checks what was kept, moved and logged.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/store/save_dir.hpp"
#include "engine/store/save_store.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::SaveDatabase;
using engine::SaveStore;

namespace {

using testsupport::TempDir;

// A file that cannot be opened gives an empty string instead of a failure, so comparing two
// results proves something only when the file is known to exist.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream flushes and closes when it leaves scope, so the bytes are in the file before the
// caller goes on to open it as a database.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// rfind with position 0 can match only at the start, which makes it a prefix test. The journals of
// a moved database share the prefix and are returned too, so callers that count databases filter
// the result with IsJournal.
std::vector<fs::path> DamagedFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("save.db.damaged-", 0) == 0) found.push_back(entry.path());
    return found;
}

// SQLite names its write-ahead log and the shared memory that goes with it by adding these endings
// to the database's full file name.
bool IsJournal(const fs::path& p) {
    std::string name = p.string();
    return name.ends_with("-wal") || name.ends_with("-shm");
}

// sqlite3_open creates a missing file, which MakeWrongColumns and MakeForeignDatabase rely on to
// build theirs. sqlite3_exec runs all statements of the text in turn. A failed ASSERT leaves only
// this helper, so the calling test carries on with the failure recorded.
void RunSql(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// googletest builds a new fixture object for each test, so no test sees the files of another. The
// directory lives until the fixture is destroyed, which is after the stores local to the test body
// are gone.
class SaveStoreTest : public ::testing::Test {
  protected:
    fs::path DbPath() const { return dir.path() / "save.db"; }
    TempDir dir;
};

}  // namespace

TEST_F(SaveStoreTest, ValuesSurviveCloseAndReopen) {
    {
        SaveDatabase db;
        ASSERT_TRUE(db.Open(DbPath()));
        EXPECT_TRUE(db.SetInt("GameLevel", 3));
        EXPECT_TRUE(db.SetInt("GameLevel", 4));  // the last write wins
        // The two ends of the 32-bit range show that nothing is narrowed or wrapped on the way
        // through SQLite's 64-bit integers.
        EXPECT_TRUE(db.SetInt("Min", std::numeric_limits<std::int32_t>::min()));
        EXPECT_TRUE(db.SetInt("Max", std::numeric_limits<std::int32_t>::max()));
        EXPECT_TRUE(db.SetFloat("Height", 0.1f));
        // In magnitude this lies just above the smallest normal float, about 1.18e-38, where a
        // lossy text form or rounding would show.
        EXPECT_TRUE(db.SetFloat("Tiny", -1.5e-38f));
        EXPECT_TRUE(db.SetFloat("Huge", std::numeric_limits<float>::infinity()));
        EXPECT_TRUE(db.SetString("Name", "mango ice — 芒果"));
        EXPECT_TRUE(db.SetString("Empty", ""));
        db.Close();
    }
    SaveDatabase db;
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_EQ(db.GetInt("GameLevel"), 4);
    EXPECT_EQ(db.GetInt("Min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(db.GetInt("Max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(db.GetFloat("Height"), 0.1f);  // exact: a float survives the trip through a double
    EXPECT_EQ(db.GetFloat("Tiny"), -1.5e-38f);
    EXPECT_EQ(db.GetFloat("Huge"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(db.GetString("Name"), "mango ice — 芒果");
    // An empty string is a stored value and not the same as no value: the key exists, and the
    // default given on the next line must not replace it.
    EXPECT_TRUE(db.HasKey("Empty"));
    EXPECT_EQ(db.GetString("Empty", "default"), "");
    // Nine writes make eight rows, because the second write of GameLevel replaces the first.
    EXPECT_EQ(db.Count(), 8u);
}

// EXPECT_EXIT runs the block in a child process, and std::_Exit ends it without running
// destructors, so neither Close nor the destructor of the store can help to save anything. The
// exit codes 2 and 3 tell a failed open from a failed write. The parent then finds only what each
// write had put on disk by itself.
TEST_F(SaveStoreTest, WriteSurvivesACrashRightAfterIt) {
    // The child opens, writes and dies without closing anything.
    EXPECT_EXIT(
        {
            SaveDatabase db;
            if (!db.Open(DbPath())) std::_Exit(2);
            if (!db.SetInt("GameCoin", 250) || !db.SetString("GameModelName", "Model3")) std::_Exit(3);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    SaveDatabase db;
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_EQ(db.GetInt("GameCoin"), 250);
    EXPECT_EQ(db.GetString("GameModelName"), "Model3");
    // The journal left by the dead child is normal and must not make the file count as damaged.
    EXPECT_TRUE(DamagedFiles(dir.path()).empty());
}

TEST_F(SaveStoreTest, AbsentKeysReadTheirDefaults) {
    SaveDatabase db;
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_EQ(db.GetInt("GameLevel"), 0);
    // The read before this one returned 0 for the same key. Getting 1 now shows that a default is
    // handed back and not remembered.
    EXPECT_EQ(db.GetInt("GameLevel", 1), 1);
    EXPECT_EQ(db.GetFloat("GameSauceHeight"), 0.f);
    EXPECT_EQ(db.GetFloat("GameSauceHeight", 1000.f), 1000.f);
    EXPECT_EQ(db.GetString("GameModelName"), "");
    EXPECT_EQ(db.GetString("GameModelName", "none"), "none");
    EXPECT_FALSE(db.HasKey("GameLevel"));
    EXPECT_EQ(db.Count(), 0u);  // reading never writes
}

TEST_F(SaveStoreTest, ReadWithAnotherTypeGivesDefaultAndNamesTheKey) {
    SaveDatabase db;
    ASSERT_TRUE(db.Open(DbPath()));
    db.SetInt("GameLevel", 7);
    db.SetString("GameCurTaste", "1;2");
    // Capturing starts after the writes, so the messages checked below come from the mismatched
    // reads.
    LogCapture log;
    EXPECT_EQ(db.GetString("GameLevel", "dflt"), "dflt");
    // Numbers are not converted between types either: the stored int 7 gives the default 2.5, not
    // 7.0.
    EXPECT_EQ(db.GetFloat("GameLevel", 2.5f), 2.5f);
    EXPECT_EQ(db.GetInt("GameCurTaste", -1), -1);
    EXPECT_TRUE(log.Contains("'GameLevel'", LogLevel::Error));
    EXPECT_TRUE(log.Contains("'GameCurTaste'", LogLevel::Error));
    EXPECT_EQ(db.GetInt("GameLevel"), 7);  // the stored value is untouched
    db.Close();
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_EQ(db.GetInt("GameLevel"), 7);
}

TEST_F(SaveStoreTest, KeysAreCaseSensitive) {
    {
        SaveDatabase db;
        ASSERT_TRUE(db.Open(DbPath()));
        db.SetInt("GameLevel", 1);
        db.SetInt("gamelevel", 2);
        db.SetString("GAMELEVEL", "three");
    }
    SaveDatabase db;
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_EQ(db.GetInt("GameLevel"), 1);
    EXPECT_EQ(db.GetInt("gamelevel"), 2);
    EXPECT_EQ(db.GetString("GAMELEVEL"), "three");
    // A fourth spelling that was never written. A store that folded case would find a row here,
    // and the three writes above would have ended up as one.
    EXPECT_FALSE(db.HasKey("Gamelevel"));
}

TEST_F(SaveStoreTest, QuotesAndSqlTextAreStoredVerbatim) {
    // The length 10 counts the embedded zero byte: 3 letters, the zero and 6 letters. Without it
    // the string would end at the zero and hold only "nul", and the case would test nothing
    // special.
    const std::vector<std::string> texts = {
        "it's",
        "\"quoted\"",
        "'; DROP TABLE save_values; --",
        "Robert'); DELETE FROM save_values;--",
        "%_*?\\",
        std::string("nul\0inside", 10),
        "line\nbreak",
    };
    {
        SaveDatabase db;
        ASSERT_TRUE(db.Open(DbPath()));
        for (size_t i = 0; i < texts.size(); ++i) {
            db.SetString("text" + std::to_string(i), texts[i]);
            db.SetInt(texts[i], static_cast<int>(i));  // the same texts as keys
        }
    }
    SaveDatabase db;
    ASSERT_TRUE(db.Open(DbPath()));
    // Each text is stored twice, once as a value under "text0", "text1" and so on, and once as a
    // key, so seven texts make 14 rows. Two keys cut short or mangled to the same text would lower
    // the count.
    ASSERT_EQ(db.Count(), texts.size() * 2);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(db.GetString("text" + std::to_string(i)), texts[i]);
        // The default is -1 because the first text stores 0, which a plain GetInt would also
        // return for a missing key.
        EXPECT_EQ(db.GetInt(texts[i], -1), static_cast<int>(i)) << texts[i];
    }
}

// SQLite stores a NaN bound as a double as NULL, so such a row would have no number to read back.
// The write has to be refused before it replaces the good one, and the reopen shows that the file
// still holds 0.25.
TEST_F(SaveStoreTest, NanFloatIsRefusedAndKeepsThePreviousValue) {
    SaveDatabase db;
    ASSERT_TRUE(db.Open(DbPath()));
    db.SetFloat("GameCurCuiPiScore", 0.25f);
    LogCapture log;
    EXPECT_FALSE(db.SetFloat("GameCurCuiPiScore", std::nanf("")));
    EXPECT_TRUE(log.Contains("GameCurCuiPiScore", LogLevel::Error));
    db.Close();
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_EQ(db.GetFloat("GameCurCuiPiScore"), 0.25f);
}

TEST_F(SaveStoreTest, RowWithWrongStorageReadsDefaultAndOthersLoad) {
    {
        SaveDatabase db;
        ASSERT_TRUE(db.Open(DbPath()));
        db.SetInt("Good", 5);
    }
    // The typed setters cannot produce such rows, so plain SQL plants them once the block above
    // has closed the store. 'Bad' has text where its reader expects a number, and 'Odd' has a 9 in
    // the second column that no loaded value answers to.
    RunSql(DbPath(), "INSERT INTO save_values VALUES ('Bad', 1, 'not a number'), ('Odd', 9, 3)");
    LogCapture log;
    SaveDatabase db;
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_EQ(db.GetInt("Good"), 5);
    EXPECT_EQ(db.GetInt("Bad", -1), -1);
    EXPECT_FALSE(db.HasKey("Odd"));
    EXPECT_TRUE(log.Contains("'Bad'", LogLevel::Error));
    EXPECT_TRUE(log.Contains("'Odd'", LogLevel::Error));
    // Bad rows are a fault of single values, not of the file. Setting the whole file aside for
    // them would cost the player the good rows.
    EXPECT_TRUE(DamagedFiles(dir.path()).empty());
    EXPECT_TRUE(db.SetInt("Bad", 6));  // a write repairs the row
    db.Close();
    // Opening again shows that the write replaced the planted row in the file and did not just
    // hide it in memory.
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_EQ(db.GetInt("Bad"), 6);
}

namespace {

// `make` gets the path of a save.db that does not exist yet and has to create it in its damaged
// form, closed and ready to be opened. `name` becomes part of the test's name.
struct DamageCase {
    const char* name;
    void (*make)(const fs::path& db);
    bool keepsValues = false;  // some of its values can still be read (and are kept)
};

// The seed is fixed, so a failure can be repeated with the same bytes. The byte is taken from bits
// 16 to 23 because the low bits of such a generator repeat after short periods. The first state is
// 3554416254, which gives the byte 0xDC, so the file does not begin like an SQLite database. The
// unsigned product is meant to wrap.
void MakeRandomBytes(const fs::path& db) {
    std::string bytes;
    unsigned state = 12345;
    for (int i = 0; i < 8192; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(state >> 16));
    }
    WriteBytes(db, bytes);
    // Gives the test a journal to follow: it must end up beside the moved database under the
    // matching name, with its bytes unchanged.
    WriteBytes(db.string() + "-wal", "stale journal bytes");
}

// 400 strings of 200 bytes are 80,000 bytes of text, enough for many pages, so half the file still
// has whole pages of rows. The inner block closes the store first, so the bytes read afterwards
// are those of a finished file.
void MakeTruncated(const fs::path& db) {
    {
        SaveDatabase store;
        ASSERT_TRUE(store.Open(db));
        for (int i = 0; i < 400; ++i)
            store.SetString("key" + std::to_string(i), std::string(200, 'x'));
    }
    std::string bytes = ReadBytes(db);
    // Makes sure the rows have reached the main file. If they were still in the journal, cutting
    // the file in half would not damage them.
    ASSERT_GT(bytes.size(), 8192u);
    fs::resize_file(db, bytes.size() / 2);
}

// A sound SQLite file with a table of the expected name but without the key and value columns. It
// tests that the columns are checked and not just the table's name.
void MakeWrongColumns(const fs::path& db) {
    RunSql(db, "CREATE TABLE save_values (name TEXT, data BLOB)");
}

// A sound database of some other program, with a row in it, so it cannot be taken for an empty
// file that may simply be filled.
void MakeForeignDatabase(const fs::path& db) {
    RunSql(db, "CREATE TABLE scores (player TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
}

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface is used because SaveStoreTest already derives from ::testing::Test;
// TestWithParam would bring in a second Test base.
class SaveStoreDamaged : public SaveStoreTest, public ::testing::WithParamInterface<DamageCase> {};

}  // namespace

TEST_P(SaveStoreDamaged, FileIsSetAsideAndAFreshStoreWorks) {
    GetParam().make(DbPath());
    // The bytes have to be read before Open, which moves the file away and puts a new one under
    // the same path.
    const std::string original = ReadBytes(DbPath());
    const bool hadWal = fs::exists(DbPath().string() + "-wal");
    const std::string originalWal = hadWal ? ReadBytes(DbPath().string() + "-wal") : "";

    LogCapture log;
    {
        SaveDatabase db;
        std::string error;
        // Damage is not a failed open: the call succeeds with a usable store, and the log tells
        // what happened.
        ASSERT_TRUE(db.Open(DbPath(), &error)) << error;
        auto aside = DamagedFiles(dir.path());
        ASSERT_FALSE(aside.empty());
        fs::path moved;  // the database itself, not its journal files
        for (const auto& p : aside)
            if (!IsJournal(p)) moved = p;
        ASSERT_FALSE(moved.empty());
        EXPECT_TRUE(ReadBytes(moved) == original) << "moved file differs from the original";
        EXPECT_TRUE(log.Contains(DbPath().string(), LogLevel::Error));
        EXPECT_TRUE(log.Contains(moved.string(), LogLevel::Error));
        if (hadWal) {
            // The journal must carry the new database name plus "-wal". SQLite pairs the two files
            // by name, so any other name would part the moved database from its last writes.
            EXPECT_TRUE(ReadBytes(moved.string() + "-wal") == originalWal);
        }

        if (GetParam().keepsValues)
            EXPECT_GT(db.Count(), 0u);
        else
            EXPECT_EQ(db.Count(), 0u);
        EXPECT_TRUE(db.SetInt("GameLevel", 2));
    }
    SaveDatabase db;
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_EQ(db.GetInt("GameLevel"), 2);
    // The second open is the real test of the fresh file. Were it unsound, or mixed up with a
    // journal left from the old one, it would be set aside as well and the count would be 2.
    size_t movedDatabases = 0;  // the fresh store is not moved again
    for (const auto& p : DamagedFiles(dir.path()))
        movedDatabases += IsJournal(p) ? 0 : 1;
    EXPECT_EQ(movedDatabases, 1u);
}

// The lambda turns the case name into the last part of the test name, so case names must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Files, SaveStoreDamaged,
                         ::testing::Values(DamageCase{"RandomBytes", MakeRandomBytes},
                                           DamageCase{"Truncated", MakeTruncated, true},
                                           DamageCase{"WrongColumns", MakeWrongColumns},
                                           DamageCase{"ForeignDatabase", MakeForeignDatabase}),
                         [](const auto& info) { return std::string(info.param.name); });

// The name of a moved file is exact only to the second, so two damaged files in quick succession
// ask for the same name. The second must get another one and not overwrite the first copy.
// Different letters tell the two apart.
TEST_F(SaveStoreTest, SecondDamageInTheSameSecondKeepsBothCopies) {
    WriteBytes(DbPath(), std::string(4096, 'A'));
    SaveDatabase db;
    ASSERT_TRUE(db.Open(DbPath()));
    db.Close();
    WriteBytes(DbPath(), std::string(4096, 'B'));
    ASSERT_TRUE(db.Open(DbPath()));
    std::vector<fs::path> aside;
    for (const auto& p : DamagedFiles(dir.path()))
        if (!IsJournal(p)) aside.push_back(p);
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {ReadBytes(aside[0]), ReadBytes(aside[1])};
    // A directory is listed in no particular order, so the contents are sorted before they are
    // compared.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents[0], std::string(4096, 'A'));
    EXPECT_EQ(contents[1], std::string(4096, 'B'));
}

TEST_F(SaveStoreTest, UnopenablePathFailsWithoutMovingAnything) {
    WriteBytes(dir.path() / "plain-file", "x");
    SaveDatabase db;
    LogCapture log;
    std::string error;
    // A path below a regular file cannot be opened or created by anyone, not even root, which
    // makes the failure the same on every machine.
    EXPECT_FALSE(db.Open(dir.path() / "plain-file" / "save.db", &error));
    EXPECT_NE(error.find("plain-file"), std::string::npos);
    // The caller that takes the reason reports it itself: the store does not log it a second time.
    EXPECT_FALSE(log.Contains("cannot open", LogLevel::Error));
    EXPECT_EQ(error.find("memory only"), std::string::npos) << error;
    // A caller that plays on without a file is told so in the log.
    EXPECT_FALSE(db.Open(dir.path() / "plain-file" / "save.db"));
    EXPECT_TRUE(log.Contains("kept in memory only", LogLevel::Error));
    EXPECT_EQ(ReadBytes(dir.path() / "plain-file"), "x");
    // After a failed open the object still works as a store without a file, so game code need not
    // check for one before each write.
    EXPECT_TRUE(db.SetInt("GameLevel", 3));  // kept in memory for this run
    EXPECT_EQ(db.GetInt("GameLevel"), 3);
}

// tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024. Day, hour, minute and
// second are padded to two digits, which gives 20240305-070809 and makes the names sort by time.
TEST_F(SaveStoreTest, DamagedNameHasTheTimestamp) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    EXPECT_EQ(SaveDatabase::DamagedName("/d/save.db", t), fs::path("/d/save.db.damaged-20240305-070809"));
}

// The process-wide facade.

class SaveStoreFacade : public SaveStoreTest {
  protected:
    // The facade's store belongs to the process, so values would leak from one test into the next.
    // Closing it beforehand gives a clean start. TearDown runs before the fixture's members are
    // destroyed, so the file is released while its directory still exists.
    void SetUp() override { SaveStore::CloseDefault(); }
    void TearDown() override { SaveStore::CloseDefault(); }
};

TEST_F(SaveStoreFacade, OpenDefaultUsesSaveDbInTheDirectory) {
    ASSERT_TRUE(SaveStore::OpenDefault(dir.path()));
    EXPECT_TRUE(SaveStore::IsOpen());
    EXPECT_EQ(SaveStore::Current().Path(), dir.path() / "save.db");
    EXPECT_EQ(SaveStore::GetInt("GameLevel", 1), 1);
    SaveStore::SetInt("GameLevel", 5);
    SaveStore::SetFloat("GameSauceHeight", 1000.f);
    SaveStore::SetString("GameModelName", "Model2");
    SaveStore::CloseDefault();
    // Closing drops the values as well as the file. The reads further down therefore show what the
    // file kept.
    EXPECT_FALSE(SaveStore::HasKey("GameLevel"));

    ASSERT_TRUE(SaveStore::OpenDefault(dir.path()));
    EXPECT_EQ(SaveStore::GetInt("GameLevel", 1), 5);
    EXPECT_EQ(SaveStore::GetFloat("GameSauceHeight"), 1000.f);
    EXPECT_EQ(SaveStore::GetString("GameModelName"), "Model2");
}

TEST_F(SaveStoreFacade, WithoutAFileValuesStayInMemoryWithOneWarning) {
    LogCapture log;
    EXPECT_EQ(SaveStore::GetInt("Haptic", 1), 1);
    SaveStore::SetInt("Haptic", 0);
    EXPECT_EQ(SaveStore::GetInt("Haptic", 1), 0);
    SaveStore::SetString("GameModelName", "Model1");
    // Two writes and two reads without a file give one message, so a game that plays on like this
    // does not flood its log.
    EXPECT_EQ(log.Count("in memory only"), 1u);
    EXPECT_FALSE(fs::exists(dir.path() / "save.db"));

    // Opening a file later saves what was written meanwhile.
    ASSERT_TRUE(SaveStore::OpenDefault(dir.path()));
    // Closing and opening once more shows that the values went into the file and were not just
    // carried along in memory.
    SaveStore::CloseDefault();
    ASSERT_TRUE(SaveStore::OpenDefault(dir.path()));
    EXPECT_EQ(SaveStore::GetInt("Haptic", 1), 0);
    EXPECT_EQ(SaveStore::GetString("GameModelName"), "Model1");
}

TEST_F(SaveStoreFacade, FailedOpenKeepsThePreviousStore) {
    ASSERT_TRUE(SaveStore::OpenDefault(dir.path()));
    SaveStore::SetInt("GameCoin", 40);
    WriteBytes(dir.path() / "file", "x");
    std::string error;
    // A regular file stands where the directory should be, so no save.db can be made below it.
    EXPECT_FALSE(SaveStore::OpenDefault(dir.path() / "file", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(SaveStore::Current().Path(), dir.path() / "save.db");
    // The new value 41 has to come back after the reopen below. This shows that the earlier store
    // not only stayed current but still writes to its file.
    EXPECT_TRUE(SaveStore::SetInt("GameCoin", 41));
    SaveStore::CloseDefault();
    ASSERT_TRUE(SaveStore::OpenDefault(dir.path()));
    EXPECT_EQ(SaveStore::GetInt("GameCoin"), 41);
}

// Save directory resolution.

namespace {

// Sets or clears an environment variable for one test and restores it afterwards.
class ScopedEnv {
  public:
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // text getenv points to.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the uses here pass string
    // literals.
    const char* name_;
    // Empty means the variable was not set, which the destructor restores by unsetting it. A
    // variable set to "" is a different state and is put back as such.
    std::optional<std::string> old_;
};

struct DirCase {
    const char* name;
    const char* flag;                 // relative to the temp dir, "" for none
    std::optional<std::string> xdg;   // relative to the temp dir unless it starts with '!'
    std::optional<std::string> home;  // relative to the temp dir
    const char* expected;             // relative to the temp dir; nullptr: an error
};

void PrintTo(const DirCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveStoreDir : public SaveStoreTest, public ::testing::WithParamInterface<DirCase> {};

// Turns a case's entry into the variable's value. With a root of /t, "xdg" becomes "/t/xdg",
// "!relative/dir" becomes "relative/dir", and "!" alone becomes the empty string. nullopt stays
// nullopt, which makes ScopedEnv unset the variable.
std::optional<std::string> Under(const fs::path& root, const std::optional<std::string>& rel) {
    if (!rel) return std::nullopt;
    if (!rel->empty() && (*rel)[0] == '!') return rel->substr(1);  // used as given
    return (root / *rel).string();
}

}  // namespace

TEST_P(SaveStoreDir, Resolves) {
    const DirCase& c = GetParam();
    // Both variables are set or cleared in every case, so the result never depends on the
    // environment of whoever runs the tests.
    ScopedEnv xdg("XDG_DATA_HOME", Under(dir.path(), c.xdg));
    ScopedEnv home("HOME", Under(dir.path(), c.home));
    // An empty flag must stay empty. Joined to the temporary directory it would become a real path
    // and win over the variables.
    std::string flag = *c.flag ? (dir.path() / c.flag).string() : "";
    engine::SaveDirResult result = engine::ResolveSaveDir(flag);
    if (!c.expected) {
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.error.find("HOME"), std::string::npos) << result.error;
        return;
    }
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.path, dir.path() / c.expected);
    // The test creates none of these directories, so the resolver must have made them, parents
    // included, as for "given/deep".
    EXPECT_TRUE(fs::is_directory(result.path));
}

// The cases go down the order of choice: the flag, then XDG_DATA_HOME, then HOME. The middle ones
// show that an empty or relative XDG_DATA_HOME is treated like one that is not set.
INSTANTIATE_TEST_SUITE_P(Cases, SaveStoreDir,
                         ::testing::Values(DirCase{"FlagWins", "given/deep", std::string("xdg"),
                                                   std::string("home"), "given/deep"},
                                           DirCase{"XdgDataHome", "", std::string("xdg"), std::string("home"),
                                                   "xdg/frostmill"},
                                           DirCase{"EmptyXdgFallsToHome", "", std::string("!"),
                                                   std::string("home"), "home/.local/share/frostmill"},
                                           DirCase{"RelativeXdgIsIgnored", "", std::string("!relative/dir"),
                                                   std::string("home"), "home/.local/share/frostmill"},
                                           DirCase{"HomeOnly", "", std::nullopt, std::string("home"),
                                                   "home/.local/share/frostmill"},
                                           DirCase{"NothingKnown", "", std::nullopt, std::nullopt, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveStoreTest, SaveDirThatIsAFileIsAnError) {
    WriteBytes(dir.path() / "occupied", "x");
    engine::SaveDirResult result = engine::ResolveSaveDir((dir.path() / "occupied").string());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("occupied"), std::string::npos);
    // Here the file is a parent of the wanted directory, so creating the directory fails, where
    // the first call found the path itself taken.
    result = engine::ResolveSaveDir((dir.path() / "occupied" / "below").string());
    EXPECT_FALSE(result.ok());
}

// What a damaged file still holds is kept.

namespace {

constexpr int SALVAGE_STRINGS = 300;

// A save of GameLevel, GameCoin and 300 strings of 100 bytes (about nine table pages, plus the key
// index), folded into the file and closed.
void MakeSalvageFixture(const fs::path& db) {
    SaveDatabase store;
    ASSERT_TRUE(store.Open(db));
    // The batch makes the 302 values one commit. The progress values are written first, so they
    // are the first rows of the table.
    store.BeginBatch();
    store.SetInt("GameLevel", 17);
    store.SetInt("GameCoin", 4200);
    // Counting from 1000 gives all keys the same length, so they sort in the order they were
    // written. The letter follows from the number: key1000 holds 'a', key1025 'z' and key1026 'a'
    // again, so a reader can check any value from its key alone.
    for (int i = 0; i < SALVAGE_STRINGS; ++i)
        store.SetString("key" + std::to_string(1000 + i), std::string(100, static_cast<char>('a' + i % 26)));
    ASSERT_TRUE(store.CommitBatch());
}

// The page number of the `n`-th leaf page of the value table (from 0), from SQLite's page list.
int TableLeafPage(const fs::path& db, int n) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        handle, "SELECT pageno FROM dbstat WHERE name = 'save_values' AND pagetype = 'leaf' ORDER BY pageno",
        -1, &st, nullptr);
    // Stays -1 when there are fewer than n + 1 leaf pages, and also when SQLite was built without
    // dbstat: the prepare then leaves no statement and the first step returns no row. Callers must
    // check for it.
    int page = -1;
    for (int i = 0; sqlite3_step(st) == SQLITE_ROW; ++i)
        if (i == n) page = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(handle);
    return page;
}

// `damage` runs on the closed file of MakeSalvageFixture. `minKept` is a lower bound, since how
// many rows share a page depends on SQLite's layout.
struct SalvageCase {
    const char* name;
    std::function<void(const fs::path&)> damage;
    size_t minKept;  // of the 302 values
};

void PrintTo(const SalvageCase& c, std::ostream* out) {
    *out << c.name;
}

// The sizes are unsigned, so `bytes` must not exceed the file's size; the difference would wrap to
// a huge length.
void CutBy(const fs::path& db, std::uintmax_t bytes) {
    fs::resize_file(db, fs::file_size(db) - bytes);
}

class SaveStoreSalvage : public SaveStoreTest, public ::testing::WithParamInterface<SalvageCase> {};

}  // namespace

TEST_P(SaveStoreSalvage, ReadableValuesAreKeptInTheFreshStore) {
    MakeSalvageFixture(DbPath());
    GetParam().damage(DbPath());
    LogCapture log;
    SaveDatabase db;
    std::string error;
    ASSERT_TRUE(db.Open(DbPath(), &error)) << error;
    auto aside = DamagedFiles(dir.path());
    ASSERT_EQ(std::count_if(aside.begin(), aside.end(), [](const fs::path& p) { return !IsJournal(p); }), 1)
        << "the damaged file is set aside";
    EXPECT_GE(db.Count(), GetParam().minKept);
    EXPECT_LE(db.Count(), SALVAGE_STRINGS + 2u);
    // The number in the message must be the number of values in the store, so that the player is
    // told how much was really kept.
    EXPECT_TRUE(log.Contains("with the " + std::to_string(db.Count()) + " values that could still be read",
                             LogLevel::Error));
    // The progress lies on the first page: it survives every case.
    EXPECT_EQ(db.GetInt("GameLevel"), 17);
    EXPECT_EQ(db.GetInt("GameCoin"), 4200);
    for (const auto& [key, value] : db.Values()) {
        if (!key.starts_with("key")) continue;
        // Undoes the fixture's numbering: key1027 gives 27, and 27 % 26 is 1, so the value must be
        // 100 times 'b'. This catches text that was salvaged but put under the wrong key.
        int i = std::stoi(key.substr(3)) - 1000;
        EXPECT_EQ(std::get<std::string>(value), std::string(100, static_cast<char>('a' + i % 26))) << key;
    }
    // They are in the file, not only in memory.
    db.Close();
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_GE(db.Count(), GetParam().minKept);
    EXPECT_EQ(db.GetInt("GameCoin"), 4200);
}

// Cutting the last byte or page must lose no value, so all 302 are asked for. The flipped byte
// costs one leaf: 300 strings on about nine pages are some 33 rows a page, so allowing for 40 lost
// rows leaves 262 as the least to keep.
INSTANTIATE_TEST_SUITE_P(
    Damage, SaveStoreSalvage,
    ::testing::Values(
        SalvageCase{"LastByteCut", [](const fs::path& db) { CutBy(db, 1); }, SALVAGE_STRINGS + 2u},
        SalvageCase{"LastPageCut", [](const fs::path& db) { CutBy(db, 4096); }, SALVAGE_STRINGS + 2u},
        SalvageCase{"HalfCut", [](const fs::path& db) { fs::resize_file(db, fs::file_size(db) / 2); }, 100},
        SalvageCase{"FlippedByteInADataPage",
                    [](const fs::path& db) {
                        // The page-type byte of the third table leaf: that page's rows are lost.
                        int page = TableLeafPage(db, 2);
                        // Excludes both the -1 of a failed lookup and page 1, which begins with
                        // the file header and not with a page-type byte.
                        ASSERT_GT(page, 1);
                        std::string bytes = ReadBytes(db);
                        // Pages are numbered from 1, so page 5 starts at 4 * 4096 = 16384. A table
                        // leaf has the type 0x0D; flipping the bit makes it 0x2D, which is no page
                        // type SQLite knows.
                        bytes[static_cast<size_t>(page - 1) * 4096] ^= 0x20;
                        WriteBytes(db, bytes);
                    },
                    SALVAGE_STRINGS + 2u - 40}),
    [](const auto& info) { return std::string(info.param.name); });

// Full disks, read-only files, a second user of the file, batches.

namespace {

// The value of `key` as the file holds it now (another connection's view), or nullopt.
std::optional<long long> FileInt(const fs::path& path, const char* key) {
    // Opening read-only never creates the file, so a missing file gives nullopt, as does a missing
    // key. The second connection sees committed data only, including what is still in the journal,
    // which lets the tests tell the file's state from the store's memory.
    sqlite3* db = nullptr;
    std::optional<long long> value;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM save_values WHERE key = ?1", -1, &st, nullptr);
        // SQLITE_STATIC lets SQLite use the caller's text without a copy. That holds because the
        // statement is finalized before this function returns.
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// A mount made for one test (as root); ok() is false where mounting is not permitted.
class ScopedMount {
  public:
    ScopedMount(const char* source, const fs::path& target, const char* type, unsigned long flags,
                const char* data) {
        ok_ = ::mount(source, target.c_str(), type, flags, data) == 0;
        // The target is recorded only after a successful mount, so the destructor never unmounts
        // something this object did not mount.
        if (ok_) target_ = target;
    }
    ~ScopedMount() {
        // A detached unmount also succeeds while something below still has a file open, so a test
        // that stops early does not leave the mount in the directory to be removed.
        if (!target_.empty()) ::umount2(target_.c_str(), MNT_DETACH);
    }
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
    fs::path target_;
};

// Fills the file system holding `dir` to the last byte; returns the filler to delete.
fs::path FillDisk(const fs::path& dir) {
    // Call this only on a small file system made for the test: it writes until nothing more fits,
    // whatever the size.
    fs::path filler = dir / "filler";
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string block(4096, 'f');
    // Whole blocks fill the space quickly, then single bytes use up what is smaller than a block.
    // Either loop ends when write reports an error, normally that no space is left.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
    return filler;
}

}  // namespace

TEST_F(SaveStoreTest, JournalStaysSmallOverManyWrites) {
    SaveDatabase db;
    ASSERT_TRUE(db.Open(DbPath()));
    // About 30 levels' worth of single writes (each a commit of its own), with no checkpoint
    // asked for; a journal folded only every 1000 pages would reach 4 MB.
    std::uintmax_t largest = 0;
    for (int i = 0; i < 1100; ++i) {
        ASSERT_TRUE(db.SetInt("GameCoin", i * 300));
        // Measured after each write, because the journal may shrink again and its final size would
        // hide the peak.
        largest = std::max(largest, fs::file_size(DbPath().string() + "-wal"));
    }
    // The limit may be passed by the writes that come before a fold, so the bound is twice the
    // limit plus 16 pages, 65,536 bytes.
    EXPECT_LE(largest, 2 * static_cast<std::uintmax_t>(SaveDatabase::JOURNAL_SIZE_LIMIT) + 16 * 4096);
    EXPECT_TRUE(db.Checkpoint());
}

TEST_F(SaveStoreTest, FullDiskIsReportedOnceAndSavedOnceThereIsRoom) {
    fs::path disk = dir.path() / "disk";
    fs::create_directories(disk);
    ScopedMount mounted("tmpfs", disk, "tmpfs", 0, "size=1m");
    // The skip must come before FillDisk. Without the mount, `disk` is an ordinary folder and the
    // filler would fill the machine's own disk.
    if (!mounted.ok()) GTEST_SKIP() << "mounting a small file system is not permitted here";
    fs::path file = disk / "save.db";
    SaveDatabase db;
    ASSERT_TRUE(db.Open(file));
    ASSERT_TRUE(db.SetInt("GameLevel", 1));
    fs::path filler = FillDisk(disk);

    LogCapture log;
    int level = 2;
    bool failed = false;
    for (; level < 200 && !failed; ++level) {
        failed = !db.SetString("Blob", std::string(3000, static_cast<char>('a' + level % 26)));
        // SetInt stands before `|| failed` so that it runs even when the string has just failed.
        // The other way round it would be skipped, and the level in memory would lag behind
        // `shown`.
        failed = !db.SetInt("GameLevel", level) || failed;
    }
    ASSERT_TRUE(failed) << "the full disk took every write";
    // The loop counts up once more before it sees the failure. If the writes fail at level 7,
    // `level` is 8 here and 7 is the last value set.
    const int shown = level - 1;
    // Each refused write still replaces the value in memory, so of 100 to 104 only the last, 104,
    // may reach the file later.
    for (int more = 0; more < 5; ++more)
        EXPECT_FALSE(db.SetInt("GameCoin", 100 + more));
    EXPECT_EQ(log.Count("could not save"), 1u) << "said once, not at every write";
    EXPECT_TRUE(db.HasUnsaved());
    EXPECT_EQ(db.SaveProblem(), "the disk is full");

    fs::remove(filler);
    EXPECT_TRUE(db.SetInt("Audio", 1)) << "the next write saves everything that was pending";
    EXPECT_FALSE(db.HasUnsaved());
    EXPECT_EQ(db.SaveProblem(), "");
    // This value's own write had failed. It is in the file now only because the write of another
    // key took the pending ones along.
    EXPECT_EQ(FileInt(file, "GameLevel"), shown);
    EXPECT_EQ(FileInt(file, "GameCoin"), 104);
}

TEST_F(SaveStoreTest, BatchReachesTheFileWhollyOrNotAtAll) {
    SaveDatabase db;
    ASSERT_TRUE(db.Open(DbPath()));
    ASSERT_TRUE(db.SetInt("GameCoin", 100));
    ASSERT_TRUE(db.SetInt("GameLevel", 3));
    // A store that fails after its first write: the coins are written, then the level fails.
    db.SetFaultHook([](std::string_view key) { return key == "GameLevel" ? SQLITE_FULL : SQLITE_OK; });
    // The hook lets GameCoin pass and fails GameLevel, so the coins must be written first: only
    // then is there something to undo when the batch fails.
    db.BeginBatch();
    db.SetInt("GameCoin", 400);
    db.SetInt("GameLevel", 4);
    EXPECT_FALSE(db.CommitBatch());
    EXPECT_EQ(FileInt(DbPath(), "GameCoin"), 100) << "half of the batch reached the file";
    EXPECT_EQ(FileInt(DbPath(), "GameLevel"), 3);
    EXPECT_EQ(db.GetInt("GameCoin"), 400) << "the game still sees what it wrote";
    EXPECT_TRUE(db.HasUnsaved());

    db.SetFaultHook(nullptr);
    // An unrelated key is enough to save the failed batch, and both of its values arrive together.
    EXPECT_TRUE(db.SetInt("Haptic", 1));
    EXPECT_EQ(FileInt(DbPath(), "GameCoin"), 400);
    EXPECT_EQ(FileInt(DbPath(), "GameLevel"), 4);
}

TEST_F(SaveStoreTest, ReadOnlyFileIsRefusedByName) {
    {
        SaveDatabase db;
        ASSERT_TRUE(db.Open(DbPath()));
        ASSERT_TRUE(db.SetInt("GameLevel", 9));
    }
    // File modes do not stop root, a read-only mount of the file does.
    ScopedMount bound(DbPath().c_str(), DbPath(), nullptr, MS_BIND, nullptr);
    if (!bound.ok()) GTEST_SKIP() << "bind mounts are not permitted here";
    // Linux ignores the read-only flag when a bind mount is made, so it takes a second call that
    // remounts the bind.
    ScopedMount readOnly(nullptr, DbPath(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
    if (!readOnly.ok()) GTEST_SKIP() << "read-only remounts are not permitted here";

    LogCapture log;
    SaveDatabase db;
    std::string error;
    EXPECT_FALSE(db.Open(DbPath(), &error));
    EXPECT_NE(error.find("save.db is read-only"), std::string::npos) << error;
    EXPECT_EQ(log.Count("read-only"), 0u) << "the caller that took the reason reports it, once";
    // A file that cannot be written is not a damaged one and must stay where it is.
    EXPECT_TRUE(DamagedFiles(dir.path()).empty());
}

TEST_F(SaveStoreTest, ReadOnlyFolderIsRefusedByName) {
    fs::path folder = dir.path() / "saves";
    fs::create_directories(folder);
    {
        SaveDatabase db;
        ASSERT_TRUE(db.Open(folder / "save.db"));
        ASSERT_TRUE(db.SetInt("GameLevel", 9));
    }
    // The whole folder is mounted here, not just the file, because a save needs to create its
    // journal beside the database. The error has to name the folder, as that is what the player
    // must change.
    ScopedMount bound(folder.c_str(), folder, nullptr, MS_BIND, nullptr);
    if (!bound.ok()) GTEST_SKIP() << "bind mounts are not permitted here";
    ScopedMount readOnly(nullptr, folder, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
    if (!readOnly.ok()) GTEST_SKIP() << "read-only remounts are not permitted here";

    SaveDatabase db;
    std::string error;
    EXPECT_FALSE(db.Open(folder / "save.db", &error));
    EXPECT_NE(error.find("the folder " + folder.string() + " is read-only"), std::string::npos) << error;
}

TEST_F(SaveStoreTest, SecondUserOfTheFileIsRefusedUntilTheFirstCloses) {
    SaveDatabase first;
    ASSERT_TRUE(first.Open(DbPath()));
    ASSERT_TRUE(first.SetInt("GameCoin", 300));
    SaveDatabase second;
    std::string error;
    EXPECT_FALSE(second.Open(DbPath(), &error));
    EXPECT_NE(error.find("in use by another copy of the game"), std::string::npos) << error;
    // The refused store takes the 5 into memory. When it opens the file later, that value gives
    // way to the 300 the first store saved.
    EXPECT_TRUE(second.SetInt("GameCoin", 5));  // memory only: the first one's file is untouched
    EXPECT_EQ(FileInt(DbPath(), "GameCoin"), 300);
    first.Close();
    ASSERT_TRUE(second.Open(DbPath()));
    EXPECT_EQ(second.GetInt("GameCoin"), 300);
}

TEST_F(SaveStoreTest, KilledUserLeavesNoLockBehind) {
    // The child sends one byte through this pipe once it has the file open and written, so the
    // parent need not guess how long to wait.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The fork comes before any store is opened here, because an SQLite connection must not be
    // carried into a child process.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SaveDatabase db;
        bool ok = db.Open(DbPath()) && db.SetInt("GameCoin", 300);
        char c = ok ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        // The child must never leave this block, or a second process would go on with the test.
        // The loop is needed because pause returns after a handled signal.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    // The parent has closed its own writing end, so if the child dies early this read returns 0
    // and the test fails instead of waiting forever.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(c, '1');
    {
        SaveDatabase db;
        EXPECT_FALSE(db.Open(DbPath())) << "the running child holds the file";
    }
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure it is gone, and its locks with it, before the file is
    // opened again. WIFSIGNALED then confirms that it was killed and did not exit in an orderly
    // way that could have closed the store.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    SaveDatabase db;
    std::string error;
    ASSERT_TRUE(db.Open(DbPath(), &error)) << error;
    EXPECT_EQ(db.GetInt("GameCoin"), 300);
}
