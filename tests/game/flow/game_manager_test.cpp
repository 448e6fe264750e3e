/*
 * Plays the game scene on a headless host and checks how GameManager goes from phase to phase,
 * which level it takes and what it writes to the save. Some tests change the save before a scene
 * load, because the controller reads it as it starts. Time moves through the host's frames, so a
 * wait is checked from both sides: the phase shortly before the limit and shortly after it.
 */
#include <gtest/gtest.h>

#include "content/content.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/platform/headless_host.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "support/game_boot.hpp"
#include "support/temp_dir.hpp"

using namespace game;
using engine::SaveStore;

namespace {

// A point of the screen with no panel element on it.
constexpr engine::Vector2 OPEN_SPOT{540, 1250};

class GameManagerTest : public testsupport::GameBoot {
  protected:
    // Looks the controller up on each call, because a reset loads the scene again and a new
    // controller takes over; a pointer kept across that load would be stale.
    GameManager* Manager() { return GameManager::instance.Get(); }
    // Without a manager this gives InsertWood, a phase no test here expects, so the check fails
    // and null is not dereferenced.
    GamePhase Phase() { return Manager() ? Manager()->gp : GamePhase::InsertWood; }
    /// Loads the game scene as the start scene does and runs its first frame.
    void LoadGameScene() {
        engine::SceneManager::LoadSceneImmediate(Scenes::INDEX_SCENE);
        host.RunFrames(1);
    }
    engine::HeadlessHost host{false};
};

TEST_F(GameManagerTest, FirstLaunchPlaysLevelOneAndOpensAfterFourSeconds) {
    // Old results go into the save first, so the checks below show that the start itself sets the
    // stars to 0 and the sauce height to 1000.
    SaveStore::SetInt(G::GAME_RESULT_STAR, 5);
    SaveStore::SetFloat(G::GAME_SAUCE_HEIGHT, 3);
    engine::LogCapture log;
    LoadGameScene();
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Manager()->levelData->id, 1);
    EXPECT_EQ(SaveStore::GetString(G::GAME_PREVIOUS_LEVEL), "1");
    EXPECT_EQ(SaveStore::GetInt(G::GAME_RESULT_STAR, -1), 0);
    EXPECT_EQ(SaveStore::GetFloat(G::GAME_SAUCE_HEIGHT), 1000.0f);
    // Level 1 has a fixed window: its length and its good part's end come from the record.
    ASSERT_GE(Manager()->levelData->openMouldLimit.size(), 2u);
    EXPECT_EQ(Manager()->openMouldMaxTimer, Manager()->levelData->openMouldMaxTimer);
    EXPECT_EQ(Manager()->openMouldEndValue, Manager()->levelData->openMouldLimit[1]);
    EXPECT_EQ(Phase(), GamePhase::Prepare);

    host.Tap(OPEN_SPOT);  // too early: ignored
    // 3.8 s stays under the four-second wait, and 0.3 s more brings it to at least 4.1 s, past it.
    host.RunSeconds(3.8f);
    EXPECT_EQ(Phase(), GamePhase::Prepare);
    host.RunSeconds(0.3f);
    EXPECT_EQ(Phase(), GamePhase::StartOpenMould);
    EXPECT_TRUE(log.Contains("phase Prepare -> StartOpenMould", engine::LogLevel::Info));

    host.Tap(OPEN_SPOT);
    host.RunFrames(2);
    EXPECT_EQ(Phase(), GamePhase::ChooseModel);
    host.RunSeconds(1.2f);
    EXPECT_EQ(Phase(), GamePhase::ChooseWater);
    EXPECT_TRUE(Manager()->isWinking);
}

TEST_F(GameManagerTest, ReplayKeepsTheLevelAndOpensAfterTwoSeconds) {
    LoadGameScene();
    SaveStore::SetInt(G::GAME_LEVEL, 3);
    Manager()->Reset(false);
    // The mark is 1 as soon as Reset(false) returns and 0 once the new controller has started, so
    // it does not carry over to a later start.
    EXPECT_EQ(SaveStore::GetInt(G::GAME_RESET), 1);
    host.RunFrames(2);  // the load at the end of the frame, then the new controller's start
    EXPECT_EQ(SaveStore::GetInt(G::GAME_LEVEL), 3);
    EXPECT_EQ(SaveStore::GetInt(G::GAME_RESET, -1), 0);
    EXPECT_EQ(Manager()->levelData->id, 3);
    host.RunSeconds(1.8f);
    EXPECT_EQ(Phase(), GamePhase::Prepare);
    host.RunSeconds(0.3f);
    EXPECT_EQ(Phase(), GamePhase::StartOpenMould);
}

TEST_F(GameManagerTest, NextLevelCountsOnAndOpensAfterFourSeconds) {
    LoadGameScene();
    Manager()->Reset(true);
    EXPECT_EQ(SaveStore::GetInt(G::GAME_LEVEL), 2);
    EXPECT_EQ(SaveStore::GetInt(G::GAME_RESET, -1), 0);
    host.RunFrames(2);
    EXPECT_EQ(Manager()->levelData->id, 2);
    EXPECT_EQ(SaveStore::GetString(G::GAME_PREVIOUS_LEVEL), "1,2");
    host.RunSeconds(3.0f);
    // Three seconds are already past a replay's two-second wait, so this check tells the two waits
    // apart.
    EXPECT_EQ(Phase(), GamePhase::Prepare);
    host.RunSeconds(1.2f);
    EXPECT_EQ(Phase(), GamePhase::StartOpenMould);
}

TEST_F(GameManagerTest, GesturesAreRoutedByPhase) {
    LoadGameScene();
    GameManager* manager = Manager();
    for (GamePhase phase : {GamePhase::Prepare, GamePhase::ChooseModel, GamePhase::ChooseWater,
                            GamePhase::Waiting, GamePhase::CloseMould}) {
        manager->gp = phase;
        manager->ControlStart(0, 0);
        manager->ControlMove(0, 0);
        manager->ControlEnd(0, 0);
        EXPECT_EQ(manager->gp, phase) << GamePhaseName(phase);
    }
    manager->gp = GamePhase::AddCuiPi;
    // A held touch sets the flag without a ControlStart or a move before it, and lifting the
    // finger clears it.
    manager->ControlStationary(0, 0);
    EXPECT_TRUE(manager->isCuiPiMovingDown);
    manager->ControlEnd(0, 0);
    EXPECT_FALSE(manager->isCuiPiMovingDown);
    manager->gp = GamePhase::StartOpenMould;
    manager->ControlStart(0, 0);
    EXPECT_EQ(manager->gp, GamePhase::ChooseModel);
}

TEST_F(GameManagerTest, RandomWindowLevelDrawsInsideTheConfiguredRanges) {
    SaveStore::SetInt(G::GAME_LEVEL, 3);  // openMouldMaxTimer 0
    LoadGameScene();
    // With a configured length of 0 the manager draws the window itself, so the test can check
    // ranges but no exact values.
    EXPECT_GE(Manager()->openMouldMaxTimer, 2.5f);
    EXPECT_LE(Manager()->openMouldMaxTimer, 4.0f);
    EXPECT_GE(Manager()->openMouldOriginValue, 0.35f);
    EXPECT_LE(Manager()->openMouldEndValue, 0.85f);
}

TEST_F(GameManagerTest, PhaseNamesAreTheEnumNames) {
    EXPECT_EQ(GamePhaseName(GamePhase::AddCuiPi), "AddCuiPi");
    EXPECT_EQ(GamePhaseName(static_cast<GamePhase>(42)), "GamePhase(42)");
}

TEST_F(GameManagerTest, BrokenConfigurationIsAClearErrorAndTouchesNoSave) {
    testsupport::TempDir dir;
    dir.Write("data/game_data.json", "{\"levelDatas\": [\n  {\"id\": 1,\n]}");
    engine::Resources::SetAssetRoot(dir.path());
    DataCenter center;
    std::string error;
    EXPECT_FALSE(center.LoadOrReport(&error));
    EXPECT_NE(error.find("game_data.json: parse error at line 3"), std::string::npos) << error;
    EXPECT_FALSE(SaveStore::HasKey(G::GAME_LEVEL));
}

}  // namespace
