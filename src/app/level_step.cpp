/*
 * Works out from the live game manager which step of a level is showing, and gives each step a
 * fixed name. A visible end panel decides first, then the open-mould flag, and the phase last,
 * because one phase can belong to several steps. Nothing is kept between calls.
 */
#include "app/level_step.hpp"

#include "engine/core/game_object.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/user_input.hpp"
#include "game/making/model_controller.hpp"
#include "game/ui/tap_panel.hpp"

namespace app {

std::string_view LevelStepName(LevelStep step) {
    switch (step) {
        case LevelStep::None:
            return "none";
        case LevelStep::Customer:
            return "customer";
        case LevelStep::Mould:
            return "mould";
        case LevelStep::Pour:
            return "pour";
        case LevelStep::Toppings:
            return "toppings";
        case LevelStep::Freezing:
            return "freezing";
        case LevelStep::Opening:
            return "opening";
        case LevelStep::Dip:
            return "dip";
        case LevelStep::Serve:
            return "serve";
        case LevelStep::Result:
            return "result";
    }
    // Reached only by a value outside the enum, as the switch names each step.
    return "none";
}

LevelStep CurrentLevelStep() {
    using game::GamePhase;
    const game::GameManager* gm = game::GameManager::instance.Get();
    // A controller whose start-up has not run yet has not set its panel up either.
    if (!gm || !gm->userInput) return LevelStep::None;
    if (const game::TapPanel* panel = gm->tapPanel.Get()) {
        // Either panel may be unset, so the handle is tested before the object is asked.
        auto shown = [](const engine::Handle<engine::GameObject>& o) { return o && o->activeInHierarchy(); };
        if (shown(panel->results) || shown(panel->failPanel)) return LevelStep::Result;
    }
    // After the dip the phase goes back to Waiting while the lolly is carried to the customer.
    if (gm->isFinshOpenMould && gm->gp != GamePhase::AddCuiPi) return LevelStep::Serve;
    // Apart from AddCuiPi, phases get here only while isFinshOpenMould is false, so Waiting now
    // means a moment before the serving.
    switch (gm->gp) {
        case GamePhase::Prepare:
        case GamePhase::StartOpenMould:
            return LevelStep::Customer;
        case GamePhase::ChooseModel:
            return LevelStep::Mould;
        case GamePhase::ChooseWater:
        case GamePhase::Waiting:
        case GamePhase::PourWater:
            // These phases also occur before a mould is there: Waiting without curModelCtrl is
            // still Mould, with it Pour.
            return gm->curModelCtrl ? LevelStep::Pour : LevelStep::Mould;
        case GamePhase::AddSeasoning:
            return LevelStep::Toppings;
        case GamePhase::CloseMould:
        case GamePhase::Freezing:
        case GamePhase::InsertWood:
            return LevelStep::Freezing;
        case GamePhase::FinishOpenMould:
            return LevelStep::Opening;
        case GamePhase::AddCuiPi:
            return LevelStep::Dip;
    }
    return LevelStep::None;
}

}  // namespace app
