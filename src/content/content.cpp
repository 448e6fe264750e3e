#include "content/content.hpp"

#include "content/lolly_catalog.hpp"
#include "content/prefabs.hpp"
#include "content/scenes.hpp"
#include "content/sounds/sound_bank.hpp"
#include "content/sprites/panel_sprites.hpp"
#include "engine/core/scene.hpp"
#include "engine/gui/gui.hpp"
#include "engine/tween/tweens.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"

namespace content {

void RegisterContent() {
    engine::Tweens::Install();
    engine::Gui::Install();
    RegisterSounds();
    // Every picture of the panels, the configuration's families drawn in the moulds' own shapes.
    RegisterPanelSprites(LollyCatalog(*game::G::dc().gd));
    RegisterPrefabs();
    engine::SceneManager::Register(START_SCENE, BuildStartScene);
    engine::SceneManager::Register(game::Scenes::INDEX_SCENE, BuildIndexScene);
}

}  // namespace content
