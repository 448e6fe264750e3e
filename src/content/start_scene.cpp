/*
 * Fills the start scene with one object that carries the Prepare component.
 */
#include "content/scenes.hpp"

#include "engine/core/game_object.hpp"
#include "game/flow/prepare.hpp"

namespace content {

void BuildStartScene(engine::Scene&) {
    engine::GameObject::Create("Prepare")->AddComponent<game::Prepare>();
}

}  // namespace content
