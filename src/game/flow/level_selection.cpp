// Level selection: which configured level the load of the game scene plays.

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/data/saved_progress.hpp"
#include "game/flow/game_manager.hpp"

namespace game {

using engine::SaveStore;

namespace {

/// The saved history "3,4,5" as ids; pieces that are not ids (a hand-edited save) are skipped.
std::vector<int> ParseHistory(const std::string& history) {
    std::vector<int> ids;
    if (history.empty()) return ids;
    for (const std::string& piece : SplitText(history, ','))
        if (std::optional<int> id = ParseDecimalInt(piece)) ids.push_back(*id);
    return ids;
}

std::string JoinHistory(const std::vector<int>& ids) {
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i)
        text += (i ? "," : "") + std::to_string(ids[i]);
    return text;
}

}  // namespace

void GameManager::LevelDataInit() {
    const GameData& gd = *G::dc().gd;
    int n = SavedLevel();
    if (std::shared_ptr<LevelData> configured = gd.levelDatasDict.Find(n)) {
        std::vector<int> history = ParseHistory(SaveStore::GetString(G::GAME_PREVIOUS_LEVEL, ""));
        // Trim one id only, before the new one is added: at most L + 1 ids remain.
        if (static_cast<int>(history.size()) > previousLevelLength) history.erase(history.begin());
        history.push_back(n);
        SaveStore::SetString(G::GAME_PREVIOUS_LEVEL, JoinHistory(history));
        levelData = configured;
        return;
    }

    // Past the configured levels: a random level among 1 … N − 1 that is not in the history.
    std::vector<int> history = ParseHistory(SaveStore::GetString(G::GAME_PREVIOUS_LEVEL, ""));
    int count = static_cast<int>(gd.levelDatasDict.size());
    std::vector<int> candidates;
    for (int id = 1; id < count; ++id)
        if (gd.levelDatasDict.Contains(id) && std::find(history.begin(), history.end(), id) == history.end())
            candidates.push_back(id);
    if (!candidates.empty()) {
        levelData =
            gd.levelDatasDict.Find(candidates[engine::Random::Range(0, static_cast<int>(candidates.size()))]);
        return;
    }
    // Too few levels for the history length: draw from every configured level instead.
    if (count == 0) {
        levelData = nullptr;
        engine::Log::Error("no level is configured");
        return;
    }
    engine::Log::Warn(engine::Str("level ", n, ": every level below the last is in the recent history \"",
                                  JoinHistory(history), "\"; drawing from all ", count, " levels"));
    auto entry = gd.levelDatasDict.begin() + engine::Random::Range(0, count);
    levelData = entry->second;
}

}  // namespace game
