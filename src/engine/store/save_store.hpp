#pragma once
// The process-wide save store the game reads and writes like a phone's preferences:
//
//     SaveStore::OpenDefault(saveDir);           // once, at boot: <saveDir>/save.db
//     int level = SaveStore::GetInt("GameLevel", 1);
//     SaveStore::SetInt("GameLevel", level + 1);
//
// Every static call forwards to SaveStore::Current(). Until a file is opened, Current() is a
// memory-only store: reads see what was written in this run (else the default), writes are not
// saved, and the first use logs one warning. Values written during that time are carried into the
// file opened next, since they are the newest the game has written. Main thread only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/store/save_database.hpp"

namespace engine {

class SaveStore {
  public:
    static constexpr const char* FILE_NAME = "save.db";

    /// Opens `<saveDir>/save.db` and makes it the current store (closing the previous one).
    /// Returns false, with the reason in `error` and in the log, when it could not be opened; the
    /// store then stays memory-only.
    static bool OpenDefault(const std::filesystem::path& saveDir, std::string* error = nullptr);
    /// Closes the current file; the store becomes memory-only and empty.
    static void CloseDefault();
    static bool IsOpen();
    /// The store the static calls use: the opened file, or the memory-only store.
    static SaveDatabase& Current();

    static std::int32_t GetInt(std::string_view key, std::int32_t def = 0);
    static bool SetInt(std::string_view key, std::int32_t value);
    static float GetFloat(std::string_view key, float def = 0.f);
    static bool SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view def = "");
    static bool SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);

    /// Tries every write that could not be saved again; true when everything is saved.
    static bool Flush();
    /// Whether progress the game holds has not reached the file.
    static bool HasUnsaved();
    /// Why saving fails, in a few words for the player ("the disk is full"); empty when it works.
    static std::string SaveProblem();
    /// Folds the store's journal into its file (at the end of a level).
    static void Checkpoint();

    /// The writes made while a Batch lives are saved together or not at all (one level's outcome,
    /// say); they are committed when it ends, or earlier by Commit().
    class Batch {
      public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        /// Commits now; true when everything written is saved.
        bool Commit();

      private:
        SaveDatabase* store_;
        bool open_ = true;
    };
};

}  // namespace engine
