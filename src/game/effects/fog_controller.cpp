/*
 * Keeps a particle effect at zero scale until a key press tweens it to full scale. Start must find
 * the effect first: while the handle is empty, Update ignores the key, so the error is logged
 * once, not per press.
 */
#include "game/effects/fog_controller.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/tweens.hpp"

namespace game {

void fogController::Start() {
    fogFx = GetComponent<engine::ParticleEffect>();
    if (!fogFx) {
        engine::Log::Error("fogController on '" + name() +
                           "': no particle effect on the object; the L key does nothing");
        return;
    }
    fogFx->transform()->SetLocalScale(engine::Vector3::zero());
}

void fogController::Update() {
    if (!engine::Input::GetKeyDown(GROW_KEY) || !fogFx) return;
    engine::Tweens::Scale(fogFx->transform(), engine::Vector3::one(), GROW_SECONDS);
}

}  // namespace game
