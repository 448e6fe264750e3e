/*
 * Chooses a save directory from the flag or the environment, then makes sure it exists on disk.
 * Locate only builds a path and creates nothing; ResolveSaveDir returns its error unchanged or
 * goes on to create the directory. Failures travel in the result's error text, which ok() tests,
 * rather than as exceptions from the filesystem calls.
 */
#include "engine/store/save_dir.hpp"

#include <cstdlib>
#include <system_error>

#include "engine/core/log.hpp"

namespace engine {

namespace {

// An unset variable makes getenv return null, which std::string must not be built from; unset and
// empty therefore look the same to Locate.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The location the flag and the environment point at, or an error.
SaveDirResult Locate(std::string_view saveDirFlag) {
    if (!saveDirFlag.empty()) return {std::filesystem::path(saveDirFlag), {}};
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty()) {
        // The XDG rules say a relative value is invalid and must be ignored.
        if (std::filesystem::path(xdg).is_absolute()) return {std::filesystem::path(xdg) / "frostmill", {}};
        Log::Warn("save directory: ignoring XDG_DATA_HOME=" + xdg + " (not an absolute path)");
    }
    std::string home = Env("HOME");
    if (!home.empty()) return {std::filesystem::path(home) / ".local" / "share" / "frostmill", {}};
    return {{}, "no save directory: --save-dir is not given and neither XDG_DATA_HOME nor HOME is set"};
}

}  // namespace

SaveDirResult ResolveSaveDir(std::string_view saveDirFlag) {
    SaveDirResult result = Locate(saveDirFlag);
    if (!result.ok()) return result;
    std::error_code ec;
    std::filesystem::create_directories(result.path, ec);
    if (ec) {
        // The path stays filled in on failure, so callers must test ok(), not whether the path is
        // empty.
        result.error = "cannot create save directory " + result.path.string() + ": " + ec.message();
        return result;
    }
    if (!std::filesystem::is_directory(result.path, ec)) {
        result.error = "save directory " + result.path.string() + " is not a directory";
        return result;
    }
    return result;
}

}  // namespace engine
