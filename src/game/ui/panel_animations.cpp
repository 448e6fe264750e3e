/*
 * Builds the per-frame functions of two animators. Each keeps its elapsed time as a float on the
 * animator and works out position, alpha or scale from it, so the functions hold no state of their
 * own. The click driver ends by having its animator switched off, while the counter driver leaves
 * its animator on and idles until "blow" sets the time back to 0.
 */
#include "game/ui/panel_animations.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/image.hpp"
#include "game/ui/button_controller.hpp"

namespace game {

namespace {

constexpr const char* ELAPSED = "elapsed";
constexpr const char* CLICK_ELAPSED = CHOICE_CLICK_ELAPSED;

void SetAlpha(engine::GameObject* object, float alpha) {
    if (auto* image = object->GetComponent<engine::Image>()) image->color.a = alpha;
}

}  // namespace

std::function<void(engine::Animator&, float)> ChoiceButtonClickDriver() {
    return [](engine::Animator& animator, float dt) {
        engine::GameObject* button = animator.gameObject();
        auto* rest = button->GetComponent<ButtonController>();
        float elapsed = animator.GetFloat(CLICK_ELAPSED) + dt;
        // Capped at 1 so that a long last frame does not overshoot. At 0.225 s t is 0.5: the
        // button has risen 40 * 0.75 = 30 and its alpha is 0.5.
        float t = std::fmin(elapsed / CHOICE_CLICK_DURATION, 1.0f);
        engine::Vector3 origin = rest ? rest->restingPosition() : button->transform()->localPosition();
        // Out-quad rise, linear fade.
        float rise = CHOICE_CLICK_RISE * (1 - (1 - t) * (1 - t));
        button->transform()->SetLocalPosition({origin.x, origin.y + rise, origin.z});
        SetAlpha(button, 1 - t);
        if (button->transform()->childCount() > 0)
            SetAlpha(button->transform()->GetChild(0)->gameObject(), 1 - t);
        if (t < 1) {
            animator.SetFloat(CLICK_ELAPSED, elapsed);
            return;
        }
        // Cleared before Test, which switches the animator off; OnDisable would then return before
        // its own reset, and the next click would start at its end.
        animator.SetFloat(CLICK_ELAPSED, 0);
        if (rest)
            rest->Test();
        else
            animator.SetEnabled(false);
    };
}

std::function<void(engine::Animator&, float)> CoinCounterDriver() {
    return [](engine::Animator& animator, float dt) {
        engine::Transform* counter = animator.transform();
        if (animator.ConsumeTrigger("blow")) animator.SetFloat(ELAPSED, 0);
        float elapsed = animator.GetFloat(ELAPSED);
        if (elapsed >= COIN_BLOW_DURATION) return;
        // The capped last step brings the sine back to about 0 and so the scale to 1; halfway, at
        // 0.2 s, the sine is 1 and the scale 1.3.
        elapsed = std::fmin(elapsed + dt, COIN_BLOW_DURATION);
        animator.SetFloat(ELAPSED, elapsed);
        float swell = std::sin(3.14159265f * elapsed / COIN_BLOW_DURATION);
        counter->SetLocalScale(engine::Vector3::one() * (1 + (COIN_BLOW_SCALE - 1) * swell));
    };
}

}  // namespace game
