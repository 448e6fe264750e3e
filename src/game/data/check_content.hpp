#pragma once
// check-content: checks a configuration against everything the game's readers expect of it.

#include <ostream>
#include <string>
#include <vector>

#include "game/data/game_data.hpp"

namespace game {

/// Longest level history the game scene keeps (its `previousLevelLength`); past the configured
/// levels a level is drawn from those not in the history, so the configuration needs more than
/// this + 2 levels.
inline constexpr int PREVIOUS_LEVEL_LENGTH = 3;

/// Flavour and mould buttons the main panel has, and pours a level can have (one emitter each).
inline constexpr int FLAVOUR_BUTTON_COUNT = 3;
inline constexpr int MAX_POURS = 3;

/// Every violation of `gd` (its tables built), one line each, naming the record and the field:
/// "level 4: modelId: 9 names no mould".
std::vector<std::string> CheckGameData(const GameData& gd, int historyLength = PREVIOUS_LEVEL_LENGTH);

/// Checks the configuration in `fileOrEmpty` (a file path), or the shipped "data/game_data" when
/// empty. Prints each violation on its own line to `out` and returns 1 when there are any; prints a
/// one-line summary and returns 0 when clean; returns 2, with the reason on `err`, when the file
/// cannot be read or parsed or holds a value of the wrong type.
int RunCheckContent(const std::string& fileOrEmpty, std::ostream& out, std::ostream& err);

}  // namespace game
