/*
 * Reads level and coins out of a SQLite save in stages: does the file exist, does it open, does it
 * pass the integrity check, what do the rows say. Each stage can end the read early, and the
 * result then tells a usable save, an unfinished transaction and a real problem apart.
 * DamagedFiles works separately, by file name alone.
 */
#include "reliability/saved_progress.hpp"

#include <sqlite3.h>

#include <vector>

namespace reliability {

namespace {
struct Connection {
    sqlite3* db = nullptr;
    // A failed open can still hand back a handle, so closing here covers every return; closing
    // null does nothing.
    ~Connection() { sqlite3_close_v2(db); }
};

std::string Message(sqlite3* db, int rc) {
    return std::string(sqlite3_errstr(rc)) + (db ? std::string(" (") + sqlite3_errmsg(db) + ")" : "");
}
}  // namespace

SavedProgress ReadSavedProgress(const std::filesystem::path& saveFile) {
    SavedProgress progress;
    std::error_code ec;
    progress.exists = std::filesystem::exists(saveFile, ec);
    // No file counts as a fresh save: readable, with the default level 1 and 0 coins.
    if (!progress.exists) {
        progress.readable = true;
        return progress;
    }
    Connection c;
    int rc = sqlite3_open_v2(saveFile.c_str(), &c.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        progress.problem = "open: " + Message(c.db, rc);
        return progress;
    }
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, 5000);
    // Closing the last connection to a write-ahead-log database would otherwise fold the log into
    // the file.
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(c.db, "PRAGMA integrity_check", -1, &st, nullptr);
    std::vector<std::string> answer;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            answer.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    // `rc` now holds the prepare error or the last step's result, so the checks below cover both.
    // Finalizing a null statement is harmless.
    sqlite3_finalize(st);
    // Extended codes keep the basic code in the low byte: 776, a journal needing rollback, masks
    // to 8, SQLITE_READONLY. This must come before the general failure check, which would report
    // it as a problem.
    if ((rc & 0xff) == SQLITE_READONLY) {
        progress.readable = true;
        progress.needsRollback = true;
        return progress;
    }
    if (rc != SQLITE_DONE) {
        progress.problem = "integrity check: " + Message(c.db, rc);
        return progress;
    }
    // A sound database answers with the single row "ok"; otherwise the rows describe faults, and
    // the first is passed on.
    if (answer != std::vector<std::string>{"ok"}) {
        progress.problem = "integrity check: " + (answer.empty() ? std::string("no answer") : answer.front());
        return progress;
    }

    // A file killed before its table was made is a valid, empty save.
    rc = sqlite3_prepare_v2(
        c.db, "SELECT key, value FROM save_values WHERE type = 1 AND key IN ('GameLevel', 'GameCoin')", -1,
        &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        std::string message = sqlite3_errmsg(c.db);
        if (message.find("no such table") != std::string::npos) {
            progress.readable = true;
            return progress;
        }
        progress.problem = "query: " + Message(c.db, rc);
        return progress;
    }
    // A key without a row leaves its default in place.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        int value = sqlite3_column_int(st, 1);
        (key == "GameLevel" ? progress.level : progress.coins) = value;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        progress.problem = "query: " + Message(c.db, rc);
        return progress;
    }
    progress.readable = true;
    return progress;
}

std::vector<std::string> DamagedFiles(const std::filesystem::path& saveFile) {
    std::vector<std::string> found;
    std::string prefix = saveFile.filename().string() + ".damaged";
    std::error_code ec;
    // With `ec` passed, a folder that cannot be opened yields an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(saveFile.parent_path(), ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) found.push_back(name);
    }
    return found;
}

}  // namespace reliability
