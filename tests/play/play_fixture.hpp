#pragma once
// Whole-level tests: the real game booted headless with the shipped content, a fresh save
// directory and a fixed seed, driven only through the real input path — presses, holds and
// releases at screen points, and clicks on panel widgets found by their path in the canvas.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "content/content.hpp"
#include "content/engine_setup.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/gui/gui.hpp"
#include "engine/platform/headless_host.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "support/game_boot.hpp"

namespace playtest {

class PlayTest : public testsupport::GameBoot {
  protected:
    static constexpr float STEP = engine::HeadlessHost::STEP;

    PlayTest() {
        seed = 1234;
        engineSystems = true;
    }

    /// Seeds the saved state before booting (for example a later level).
    void SetSavedLevel(int level) { engine::SaveStore::SetInt(game::G::GAME_LEVEL, level); }

    /// Loads the start scene; it starts the SDKs and loads the game scene.
    void Boot() {
        engine::SceneManager::LoadSceneImmediate(content::START_SCENE);
        host.RunFrames(2);
        ASSERT_NE(gm(), nullptr) << "the game scene did not load";
    }

    game::GameManager* gm() const { return game::GameManager::instance.Get(); }
    game::GamePhase phase() const { return gm() ? gm()->gp : game::GamePhase::Prepare; }

    /// Runs frames until the phase is `wanted` (or the time runs out).
    bool WaitForPhase(game::GamePhase wanted, float maxSeconds = 20) {
        return host.RunUntil([&] { return gm() && gm()->gp == wanted; }, maxSeconds);
    }
    bool WaitUntil(const std::function<bool()>& done, float maxSeconds = 20) {
        return host.RunUntil(done, maxSeconds);
    }

    /// Clicks a panel widget by its path through the hit test ("TapPanel/ModelButtons/0").
    bool Click(const std::string& path) {
        if (!engine::Gui::Click(path)) return false;
        host.RunFrames(2);
        return true;
    }
    std::optional<engine::Vector2> CentreOf(const std::string& path) {
        return engine::Gui::ScreenCenter(path);
    }

    /// A point of the 3D view that no panel widget covers (the middle of the screen, a little up).
    engine::Vector2 ScenePoint() const { return {540, 1100}; }
    void Tap(engine::Vector2 p) {
        host.Tap(p);
        host.RunFrames(1);
    }
    void Hold(engine::Vector2 p, float seconds) {
        host.Hold(p, seconds);
        host.RunFrames(1);
    }

    /// From the closed box to the mould buttons: tap to play, then the camera move.
    void TapTheBoxOpen() {
        ASSERT_TRUE(WaitForPhase(game::GamePhase::StartOpenMould));
        Tap(ScenePoint());
        ASSERT_TRUE(WaitForPhase(game::GamePhase::ChooseWater, 2));
    }
    /// The id of the mould that mould button i shows.
    int ButtonModel(int i) const {
        return SavedInt((std::string(game::G::GAME_MODEL_ID) + std::to_string(i)).c_str());
    }
    /// The first mould button showing (right = true) or not showing the level's ordered mould;
    /// -1 if none does.
    int MouldButton(bool right = true) const {
        for (int i = 0; i < 3; ++i)
            if ((ButtonModel(i) == gm()->levelData->modelId) == right) return i;
        return -1;
    }
    /// Clicks mould button `button`.
    void ClickMould(int button) {
        ASSERT_GE(button, 0) << "no mould button to click";
        ASSERT_TRUE(Click("TapPanel/ModelButtons/" + std::to_string(button)));
    }

    /// Whether every vertex of `object`'s mesh projects inside the main camera's picture.
    static bool WhollyOnScreen(engine::GameObject* object) {
        engine::Camera* camera = engine::Camera::main();
        const engine::Matrix4x4 toWorld = object->transform()->localToWorldMatrix();
        for (const engine::Vector3& v : object->GetComponent<engine::MeshRenderer>()->mesh->vertices) {
            engine::Vector3 p = camera->WorldToScreenPoint(toWorld.MultiplyPoint3x4(v));
            if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > static_cast<float>(camera->pixelWidth()) ||
                p.y > static_cast<float>(camera->pixelHeight()))
                return false;
        }
        return true;
    }

    int SavedInt(const char* key, int def = 0) const { return engine::SaveStore::GetInt(key, def); }
    float SavedFloat(const char* key, float def = 0) const { return engine::SaveStore::GetFloat(key, def); }
    std::string SavedString(const char* key) const { return engine::SaveStore::GetString(key, ""); }

    engine::HeadlessHost host{false};
};

}  // namespace playtest
