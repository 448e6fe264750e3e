/*
 * Replaces the held configuration only with one that was read, indexed and found to hold a level,
 * so a failed load leaves the earlier one in place.
 */
#include "game/data/data_center.hpp"

#include "engine/core/log.hpp"
#include "game/data/data_manager.hpp"

namespace game {

bool DataCenter::LoadOrReport(std::string* error) {
    std::string problem;
    std::shared_ptr<GameData> loaded =
        DataManager::GetInstance().ReadObject<GameData>(GAME_DATA_FILE, &problem);
    if (!loaded) {
        if (error) *error = "configuration " + std::string(GAME_DATA_FILE) + " cannot be used: " + problem;
        return false;
    }
    // Fills levelDatasDict, which the next test reads; before this call it is empty.
    loaded->Init();
    if (loaded->levelDatasDict.empty()) {
        // Every load plays a configured level; without one the game cannot start.
        if (error)
            *error = "configuration " + std::string(GAME_DATA_FILE) + " cannot be used: it holds no level";
        return false;
    }
    // Swapped in last, so no early return above can leave `gd` half replaced.
    gd = std::move(loaded);
    return true;
}

bool DataCenter::Load() {
    std::string error;
    if (LoadOrReport(&error)) return true;
    engine::Log::Error(error + " (keeping the configuration loaded before)");
    return false;
}

}  // namespace game
