#pragma once
// The content check: one validator of a configuration against everything the game's readers
// expect of it. The game runs it at start (refusing a configuration it cannot play) and
// check-content prints what it finds.

#include <cstdint>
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

/// Largest configuration file that is read (the shipped one is about 10 KiB).
inline constexpr std::uintmax_t MAX_CONFIGURATION_BYTES = 16u << 20;

/// One fault of a configuration, naming the record and the field:
/// "level 4: modelId: 9 names no mould".
struct ContentFault {
    /// A level can then not be finished (the game refuses to start); otherwise play stays
    /// intact and the fault is only logged.
    bool unplayable = false;
    std::string text;
};

/// Every fault of `gd` (its tables built), in a fixed order.
std::vector<ContentFault> CheckGameData(const GameData& gd, int historyLength = PREVIOUS_LEVEL_LENGTH);

/// The faults that stop the game, one line each; empty when the configuration can be played.
std::vector<std::string> UnplayableFaults(const std::vector<ContentFault>& faults);

/// Checks the configuration in `fileOrEmpty` (a file path), or the shipped "data/game_data" when
/// empty. Prints each fault on its own line to `out` ("error:" for one that stops the game,
/// "warning:" for one that leaves play intact) and returns 1 when there are any; prints a one-line
/// summary and returns 0 when clean; returns 2, with the reason on `err`, when the file is not a
/// regular file of at most MAX_CONFIGURATION_BYTES, cannot be read or parsed, or holds a value of
/// the wrong type.
int RunCheckContent(const std::string& fileOrEmpty, std::ostream& out, std::ostream& err);

}  // namespace game
