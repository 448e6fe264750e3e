#pragma once
// Holds the loaded configuration. Every load of the game scene reads "data/game_data" again.

#include <memory>
#include <string>

#include "game/data/game_data.hpp"

namespace game {

class DataCenter {
  public:
    static constexpr const char* GAME_DATA_FILE = "data/game_data";

    /// The configuration of the last successful load; an empty one before any.
    std::shared_ptr<GameData> gd = std::make_shared<GameData>();

    /// Reads "data/game_data" into a new GameData, stores it in `gd` and builds its tables. When the
    /// file is missing, cannot be parsed or holds a field of the wrong type, the error is logged and
    /// `gd` keeps the configuration of the previous load; returns whether the load succeeded.
    bool Load();

    /// Like Load, but hands the error to the caller instead of logging it. The program calls this
    /// once before the first scene runs, so that a broken configuration stops the game at start,
    /// with one clear message, before anything has been saved.
    bool LoadOrReport(std::string* error);
};

}  // namespace game
