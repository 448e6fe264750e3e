/*
 * Calls both SDK initialisers before requesting the scene load, so neither call comes after that
 * request.
 */
#include "game/flow/prepare.hpp"

#include "engine/core/scene.hpp"
#include "game/analytics/sdk_manager.hpp"
#include "game/data/g.hpp"

namespace game {

void Prepare::Start() {
    SDKManager::AppEventsInit();
    SDKManager::AttributionInit();
    engine::SceneManager::LoadScene(Scenes::INDEX_SCENE);
}

}  // namespace game
