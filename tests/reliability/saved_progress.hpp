#pragma once
// Reads the player's progress straight from a save file, the way a second program would see it
// after the game died: through a read-only SQLite connection that never checkpoints, so that the
// file and its journal are left exactly as the game left them for its next start.

#include <filesystem>
#include <string>
#include <vector>

namespace reliability {

struct SavedProgress {
    bool readable = false;  // the file opened and passed SQLite's full integrity check
    std::string problem;    // why not, when not readable
    bool exists = false;    // there was a file at all (a game killed before creating it leaves none)
    /// The game died in the middle of a rollback-journal transaction (only while it creates the
    /// file): a read-only connection cannot replay the journal, so the values were not read. The
    /// game's next start rolls it back.
    bool needsRollback = false;
    int level = 1;  // "GameLevel", the game's default 1 when not saved yet
    int coins = 0;  // "GameCoin", default 0
};

SavedProgress ReadSavedProgress(const std::filesystem::path& saveFile);

/// Files next to `saveFile` that the store set aside as damaged ("save.db.damaged-…").
std::vector<std::string> DamagedFiles(const std::filesystem::path& saveFile);

}  // namespace reliability
