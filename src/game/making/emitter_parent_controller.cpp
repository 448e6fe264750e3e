#include "game/making/emitter_parent_controller.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "game/flow/game_manager.hpp"

namespace game {

void EmitterParentController::Start() {
    if (!captured_) {
        origPos = transform()->localPosition();
        captured_ = true;
    }
}

void EmitterParentController::OnInit() {
    // The level controller's start can run before this behaviour's own start in the same frame;
    // the start position is the same either way, so take it now if it is not taken yet.
    Start();
    if (auto* manager = GameManager::instance.Get())
        if (auto* bottle = manager->bottle.Get()) bottle->SetActive(true);
    gameObject()->SetActive(true);
    transform()->SetLocalPosition(origPos);
}

}  // namespace game
