#pragma once
// The game scene loaded headless with the shipped content, for tests of the panel's behaviours.

#include <gtest/gtest.h>

#include "content/content.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/gui.hpp"
#include "engine/gui/image.hpp"
#include "engine/platform/headless_host.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/ui/tap_panel.hpp"
#include "support/game_boot.hpp"

namespace uitest {

class PanelTest : public testsupport::GameBoot {
  protected:
    PanelTest() { seed = 7; }
    void SetUp() override {
        GameBoot::SetUp();
        engine::SaveStore::SetInt(game::G::GAME_LEVEL, StartLevel());
        engine::SceneManager::LoadSceneImmediate(game::Scenes::INDEX_SCENE);
        host.RunFrames(1);
        ASSERT_NE(manager(), nullptr);
        ASSERT_NE(panel(), nullptr);
    }
    /// The saved level the scene is loaded at.
    virtual int StartLevel() const { return 1; }
    game::GameManager* manager() const { return game::GameManager::instance.Get(); }
    game::TapPanel* panel() const { return manager() ? manager()->tapPanel.Get() : nullptr; }
    /// A widget by its path under the canvas ("TapPanel/ModelButtons/0").
    static engine::GameObject* Widget(const std::string& path) { return engine::Gui::Find(path); }
    template <typename T>
    static T* Part(const std::string& path) {
        engine::GameObject* object = Widget(path);
        return object ? object->GetComponent<T>() : nullptr;
    }
    /// The sprite name on the icon of button `i` of a group.
    static std::string IconName(engine::GameObject* group, int i) {
        return game::TapPanel::GetSpriteName(group->transform(), i);
    }
    engine::HeadlessHost host{false};
};

}  // namespace uitest
