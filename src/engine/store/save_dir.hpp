#pragma once
// Where the save file and the event log live.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct SaveDirResult {
    std::filesystem::path path;  // the directory, existing, when ok()
    std::string error;           // why there is none, when !ok()
    bool ok() const { return error.empty(); }
};

/// The save directory: `saveDirFlag` (the --save-dir value) when not empty, else
/// `$XDG_DATA_HOME/frostmill` (when that is an absolute path), else `$HOME/.local/share/frostmill`.
/// Creates it with its parents when missing. Fails when no location is known, when it cannot be
/// created, or when the path names something that is not a directory.
SaveDirResult ResolveSaveDir(std::string_view saveDirFlag);

}  // namespace engine
