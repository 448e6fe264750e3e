/*
 * Records where the button stands at the start, and puts it back there with its animator off once
 * a click animation ends or is cut short.
 */
#include "game/ui/button_controller.hpp"

#include "engine/core/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "game/ui/panel_animations.hpp"

namespace game {

void ButtonController::Start() {
    originPos = transform()->localPosition();
}

void ButtonController::OnDisable() {
    auto* animator = GetComponent<engine::Animator>();
    // Before Start has run originPos is still zero, and restoring it would lose the button's real
    // place.
    if (!started() || !animator || !animator->enabled()) return;
    animator->SetEnabled(false);
    animator->SetFloat(CHOICE_CLICK_ELAPSED, 0);
    transform()->SetLocalPosition(originPos);
}

void ButtonController::Test() {
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetEnabled(false);
    gameObject()->SetActive(false);
    transform()->SetLocalPosition(originPos);
}

}  // namespace game
