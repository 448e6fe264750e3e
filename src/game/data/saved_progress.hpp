#pragma once
// The player's progress as the game reads it from the save store: each saved number within the
// range the game can play and show. A hand-edited or damaged save may hold anything.

#include <climits>
#include <cstdint>

#include "engine/store/save_store.hpp"
#include "game/data/g.hpp"

namespace game {

/// The level counter, 1 or more ("GameLevel", default 1).
inline int SavedLevel() {
    int level = engine::SaveStore::GetInt(G::GAME_LEVEL, 1);
    return level < 1 ? 1 : level;
}

/// The coin balance, 0 or more ("GameCoin", default 0).
inline int SavedCoins() {
    int coins = engine::SaveStore::GetInt(G::GAME_COIN, 0);
    return coins < 0 ? 0 : coins;
}

/// `value + amount` for a counter that stops at the largest int instead of wrapping (amount >= 0).
inline int SaturatingAdd(int value, int amount) {
    return value > INT_MAX - amount ? INT_MAX : value + amount;
}

}  // namespace game
