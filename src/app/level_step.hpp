#pragma once
// Which step of a level is on screen, in the words a player would use: the frame log and the
// render benchmark sort their frames by it.

#include <array>
#include <string_view>

namespace app {

enum class LevelStep {
    None,      // no level controller (start-up, between scenes)
    Customer,  // the customer walks in and orders; the tap that opens the box
    Mould,     // the box opens, the mould buttons
    Pour,      // flavour choices and the pours
    Toppings,  // the shaker
    Freezing,  // the lid shuts, the stick goes in, the opening slider runs
    Opening,   // the mould opens in steam, the lolly comes out
    Dip,       // the lolly over and in the chocolate
    Serve,     // the lolly travels to the customer, who reacts
    Result,    // the result panel (or the failure panel)
};

inline constexpr std::array<LevelStep, 9> LEVEL_STEPS = {
    LevelStep::Customer, LevelStep::Mould, LevelStep::Pour,  LevelStep::Toppings, LevelStep::Freezing,
    LevelStep::Opening,  LevelStep::Dip,   LevelStep::Serve, LevelStep::Result};

/// "customer", "mould", "pour", "toppings", "freezing", "opening", "dip", "serve", "result", "none".
std::string_view LevelStepName(LevelStep step);

/// The step the live level controller is at.
LevelStep CurrentLevelStep();

}  // namespace app
