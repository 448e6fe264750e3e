/*
 * Checks that the built game scene has its required references set, and that unsetting one stops
 * the first frame with a WiringError. BuildScene loads the scene without running a frame, which
 * gives a test the chance to clear references before HeadlessHost::RunFrames triggers the check.
 * The error text is compared both in the exception and in the log.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/content.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/platform/headless_host.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/mould_controller.hpp"
#include "game/scene/game_scene.hpp"
#include "game/scene/wiring.hpp"
#include "game/ui/tap_panel.hpp"
#include "support/game_boot.hpp"

using namespace game;

namespace {

class WiringTest : public testsupport::GameBoot {
  protected:
    /// Builds the game scene; nothing of it has started yet.
    void BuildScene() {
        // A failed ASSERT here returns from BuildScene only; the calling test carries on.
        engine::SceneManager::LoadSceneImmediate(Scenes::INDEX_SCENE);
        ASSERT_NE(GameManager::instance.Get(), nullptr);
        ASSERT_NE(GameScene::instance.Get(), nullptr);
    }

    engine::HeadlessHost host{false};
};

TEST_F(WiringTest, TheBuiltSceneStartsWithEveryReferenceSet) {
    BuildScene();
    engine::LogCapture log;
    EXPECT_NO_THROW(host.RunFrames(2));
    EXPECT_FALSE(log.Contains("scene wired wrong", engine::LogLevel::Error));
}

// A scene built without one required reference stops at the start of its first frame, before
// any behaviour starts, with an error naming the behaviour, its object and the field.
TEST_F(WiringTest, AMissingReferenceStopsTheStartNamingIt) {
    struct Case {
        const char* message;
        std::function<void()> unset;
    };
    // Each `unset` goes through the static instances, so it must run after BuildScene. Two missing
    // fields of one behaviour are reported in a single message, separated by a comma, as with
    // "bottle, tapPanel".
    const Case cases[] = {
        {"GameManager on object \"GameManager\" has no MainLight",
         [] { GameManager::instance->MainLight = {}; }},
        {"GameManager on object \"GameManager\" has no bottle, tapPanel",
         [] {
             GameManager::instance->bottle = {};
             GameManager::instance->tapPanel = {};
         }},
        {"GameScene on object \"GameScene\" has no zhuobu", [] { GameScene::instance->zhuobu = {}; }},
        {"TapPanel on object \"TapPanel\" has no toNextBtn",
         [] { GameManager::instance->tapPanel->toNextBtn = {}; }},
        {"MouldController on object \"MouldBox\" has no lid",
         [] { GameScene::instance->mouldController->lid = {}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        BuildScene();
        c.unset();
        // Read before the frame, so the check below also catches a GameManager that had started
        // while the scene was being built.
        bool started = GameManager::instance->started();
        engine::LogCapture log;
        try {
            host.RunFrames(1);
            // Reached only if RunFrames did not throw. ADD_FAILURE is not fatal, so the remaining
            // checks and the reset still run.
            ADD_FAILURE() << "the scene started";
        } catch (const WiringError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("scene wired wrong: ") + c.message);
        }
        EXPECT_TRUE(log.Contains(c.message, engine::LogLevel::Error));
        EXPECT_FALSE(started || GameManager::instance->started()) << "a behaviour started on a wrong scene";
        // Clears the runtime so that the next case builds its scene afresh, without the reference
        // removed here. It comes last because the checks above still use GameManager::instance.
        engine::Runtime::Reset();
    }
}

}  // namespace
