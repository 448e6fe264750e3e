#include "content/scene_exposure.hpp"

#include <cmath>

#include "engine/core/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "game/flow/game_manager.hpp"

namespace content {

float SceneExposure::Wanted() {
    using game::GamePhase;
    const game::GameManager* gm = game::GameManager::instance.Get();
    if (!gm) return SHOP;
    if (gm->gp == GamePhase::AddCuiPi) return DIP;
    // After the dip (or the opening, without one) the lolly is carried to the customer.
    if (gm->isFinshOpenMould) return SHOP;
    if (gm->gp == GamePhase::Prepare || gm->gp == GamePhase::StartOpenMould) return SHOP;
    return MOULD;
}

void SceneExposure::Start() {
    if (auto* camera = gameObject()->GetComponent<engine::Camera>()) camera->exposure = Wanted();
}

void SceneExposure::Update() {
    auto* camera = gameObject()->GetComponent<engine::Camera>();
    if (!camera) return;
    const float wanted = Wanted(), k = 1.0f - std::exp(-engine::Time::deltaTime() / EASE_SECONDS);
    // The last thousandths are not seen: arriving there, rather than creeping on for seconds,
    // lets the renderer keep the picture of what holds still.
    if (std::abs(wanted - camera->exposure) < SETTLED)
        camera->exposure = wanted;
    else
        camera->exposure += (wanted - camera->exposure) * k;
}

}  // namespace content
