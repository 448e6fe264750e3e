/*
 * Checks how GameManager::LevelDataInit chooses a level and updates the saved history. The fixture
 * installs a hand-made level table in G::dc().gd; Play then writes the saved level and history,
 * runs the selection and hands back the chosen id. A saved level found in the table is played as
 * it is, while one past the end leads to a random draw, so those tests seed engine::Random first.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "support/game_test.hpp"

using namespace game;
using engine::SaveStore;

namespace {

class LevelSelectionTest : public testsupport::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        manager = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        UseLevels(10);
    }
    void UseLevels(int n) {
        auto gd = std::make_shared<GameData>();
        for (int id = 1; id <= n; ++id) {
            auto level = std::make_shared<LevelData>();
            level->id = id;
            gd->levelDatas.push_back(level);
        }
        gd->Init();
        G::dc().gd = gd;
    }
    // Both keys are overwritten on each call, so repeated calls start from the same history. -1
    // means no level was chosen; UseLevels never creates that id.
    int Play(int level, const std::string& history, int length) {
        SaveStore::SetInt(G::GAME_LEVEL, level);
        SaveStore::SetString(G::GAME_PREVIOUS_LEVEL, history);
        manager->previousLevelLength = length;
        manager->LevelDataInit();
        return manager->levelData ? manager->levelData->id : -1;
    }
    GameManager* manager = nullptr;
};

TEST_F(LevelSelectionTest, FreshInstallPlaysLevelOne) {
    manager->LevelDataInit();
    EXPECT_EQ(manager->levelData->id, 1);
    EXPECT_EQ(SaveStore::GetString(G::GAME_PREVIOUS_LEVEL), "1");
}

TEST_F(LevelSelectionTest, HistoryForConfiguredLevels) {
    struct Case {
        int level;
        const char* before;
        int length;
        const char* after;
    };
    // A history longer than `length` loses its oldest entry before the level is appended: four
    // entries against 3 drop the leading 3, but three entries stay and grow to four. Repeats are
    // kept, as with 5 after "3,4,5".
    const Case cases[] = {{7, "3,4,5,6", 3, "4,5,6,7"},
                          {6, "3,4,5", 3, "3,4,5,6"},
                          {5, "3,4,5", 3, "3,4,5,5"},
                          {4, "3", 0, "4"},
                          {2, "", 0, "2"},
                          {3, "1,2", 3, "1,2,3"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Play(c.level, c.before, c.length), c.level);
        EXPECT_EQ(SaveStore::GetString(G::GAME_PREVIOUS_LEVEL), c.after) << c.before << " + " << c.level;
    }
}

TEST_F(LevelSelectionTest, PastTheLastLevelDrawsOutsideTheHistoryAndNeverTheLast) {
    engine::Random::InitState(3);
    std::set<int> drawn;
    // The history rules out 6 to 9 and the last-level rule 10, which leaves 1 to 5.
    for (int i = 0; i < 200; ++i)
        drawn.insert(Play(11, "6,7,8,9", 3));
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(SaveStore::GetString(G::GAME_PREVIOUS_LEVEL), "6,7,8,9");
    EXPECT_EQ(SaveStore::GetInt(G::GAME_LEVEL), 11);
}

TEST_F(LevelSelectionTest, NoCandidateLeftDrawsFromAllLevelsWithAWarning) {
    UseLevels(3);
    engine::LogCapture log;
    engine::Random::InitState(5);
    std::set<int> drawn;
    // History excludes 1 and 2, and 3 is the last level, so the normal draw has nothing to pick
    // from.
    for (int i = 0; i < 100; ++i)
        drawn.insert(Play(4, "1,2", 3));
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3}));
    EXPECT_TRUE(log.Contains("drawing from all 3 levels", engine::LogLevel::Warn));
}

}  // namespace
