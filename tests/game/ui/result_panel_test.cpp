/*
 * Checks how a finished level turns into stars, coins and saved progress. Most tests go through
 * Open, which writes the phase results to the default save store, lets the panel work out the
 * outcome and runs game time; they then read the store, the widgets or the recorded pulses. The
 * times passed to Open matter, because the reward, the coins and the buttons appear one after
 * another. The save tests go further: they make writes fail with SQLite result codes or reopen the
 * store, to tell what the game shows from what reached the disk.
 */
#include <sqlite3.h>

#include <climits>
#include <filesystem>

#include "engine/core/game_object.hpp"
#include "engine/gui/button.hpp"
#include "engine/gui/canvas_group.hpp"
#include "engine/gui/text.hpp"
#include "engine/haptics/haptics.hpp"
#include "game/ui/fly_coin.hpp"
#include "game/ui/progress_controller.hpp"
#include "game/ui/result_panel_ui.hpp"
#include "game/ui/save_notice.hpp"
#include "ui_fixture.hpp"

using engine::SaveStore;
using game::G;
using game::ResultPanelUI;

namespace uitest {

namespace {

// Counts coins directly under the canvas. One already marked for destruction can still be among
// the children, so it is left out and the count reflects the coins still in play.
int FlyingCoins() {
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    int count = 0;
    for (engine::Transform* child : canvas->transform()->children())
        if (child->gameObject()->GetComponent<game::FlyCoin>() && !child->gameObject()->destroyPending())
            ++count;
    return count;
}

}  // namespace

TEST(ResultPanelRewardTest, StarsGiveCoinsAndFlyingCoins) {
    struct Row {
        int stars, reward, coins;
    };
    // Each star is worth 300, and one coin flies for every 50 paid, so 900 gives 18. No stars
    // still pay 1, and that single coin flies although 1 / 50 would round down to none.
    for (Row row : {Row{0, 1, 1}, Row{1, 300, 6}, Row{2, 600, 12}, Row{3, 900, 18}}) {
        EXPECT_EQ(ResultPanelUI::RewardFor(row.stars), row.reward) << row.stars;
        EXPECT_EQ(ResultPanelUI::FlyingCoinsFor(row.reward), row.coins) << row.stars;
    }
}

class ResultPanelTest : public PanelTest {
  protected:
    /// A level of two flavours (so two right flavours fill the flavour bar).
    int StartLevel() const override { return 4; }
    /// Saves the level's results as the phase handlers would, opens the panel and runs `seconds`.
    ResultPanelUI* Open(int model, int taste, int stars, float dipScore, float seconds) {
        // All four results must be stored before OnResult, which takes them from there. `stars`
        // holds those won before the dip is judged: a dip score of 0 adds one more, so 2 becomes
        // 3.
        SaveStore::SetInt(G::GAME_RESULT_MODEL, model);
        SaveStore::SetInt(G::Game_RESULT_TASTE, taste);
        SaveStore::SetInt(G::GAME_RESULT_STAR, stars);
        SaveStore::SetFloat(G::GAME_CUR_CUIPI_SCORE, dipScore);
        panel()->gameObject()->SetActive(true);
        panel()->OnResult();
        host.RunSeconds(seconds);
        return panel()->results->GetComponent<ResultPanelUI>();
    }
    // Bars are found by their place in the group: 1 is the flavour bar and 2 the one captioned
    // ADEQUACY or DIP. Reordering the children in the scene would make these tests read the wrong
    // bar.
    game::ProgressController* Bar(ResultPanelUI* result, int i) {
        return result->ProgressGroup->transform()
            ->GetChild(i)
            ->gameObject()
            ->GetComponent<game::ProgressController>();
    }
    // Looks at the first child of each slot, which is the part switched on for a star won; the
    // slot itself tells nothing.
    int LitStars(ResultPanelUI* result) {
        int lit = 0;
        for (engine::Transform* slot : result->starGroup->transform()->children())
            lit += slot->GetChild(0)->gameObject()->activeSelf() ? 1 : 0;
        return lit;
    }
};

TEST_F(ResultPanelTest, EverythingRightPaysNineHundredAndFliesEighteenCoins) {
    SaveStore::SetInt(G::GAME_COIN, 40);
    // Two stars come in and the perfect dip adds the third, so 900 is paid on top of 40. 2.05 s
    // falls after all 18 coins have set off and before the buttons appear.
    ResultPanelUI* result = Open(1, 2, 2, 0, 2.05f);
    EXPECT_EQ(SaveStore::GetInt(G::GAME_RESULT_STAR), 3);
    EXPECT_EQ(SaveStore::GetInt(G::GAME_COIN), 940);
    EXPECT_EQ(result->addCoinText->GetText(), "900");
    EXPECT_EQ(FlyingCoins(), 18);
    EXPECT_EQ(LitStars(result), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(Bar(result, i)->fillImage->fillAmount(), 1.0f) << i;
        EXPECT_TRUE(Bar(result, i)->starImage->gameObject()->activeSelf()) << i;
    }
    EXPECT_EQ(Bar(result, 2)->decText->GetText(), "ADEQUACY");
    EXPECT_FLOAT_EQ(panel()->results->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
    // The buttons come in after the reward; the counter shows the new total at 0.9 s.
    EXPECT_FALSE(result->resetBtn->gameObject()->activeSelf());
    host.RunSeconds(1.0f);
    EXPECT_TRUE(result->continueBtn->gameObject()->activeSelf());
    EXPECT_TRUE(result->resetBtn->gameObject()->activeSelf());
    EXPECT_EQ(panel()->coinsText->GetText(), G::FormatNum(940));
    host.RunSeconds(0.5f);
    EXPECT_EQ(FlyingCoins(), 0);
}

TEST_F(ResultPanelTest, NothingRightPaysOneCoin) {
    // A dip score of 1.5 is more than a whole bar off; the fill has to stop at 0 and not go to
    // -0.5. The store is new, so the balance is just the one coin.
    ResultPanelUI* result = Open(0, 0, 0, 1.5f, 2.05f);
    EXPECT_EQ(SaveStore::GetInt(G::GAME_RESULT_STAR), 0);
    EXPECT_EQ(SaveStore::GetInt(G::GAME_COIN), 1);
    EXPECT_EQ(result->addCoinText->GetText(), "1");
    EXPECT_EQ(FlyingCoins(), 1);
    EXPECT_EQ(LitStars(result), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(Bar(result, i)->fillImage->fillAmount(), 0.0f) << i;
        EXPECT_FALSE(Bar(result, i)->starImage->gameObject()->activeSelf()) << i;
    }
}

TEST_F(ResultPanelTest, HalfTheFlavoursFillHalfTheBarWithoutItsStar) {
    // One right flavour of the two this level asks for fills 1 / 2 of the bar. The stars are the
    // one passed in plus one for the dip, hence 600 coins.
    ResultPanelUI* result = Open(1, 1, 1, 0, 2.05f);
    EXPECT_FLOAT_EQ(Bar(result, 1)->fillImage->fillAmount(), 0.5f);
    EXPECT_FALSE(Bar(result, 1)->starImage->gameObject()->activeSelf());
    EXPECT_EQ(SaveStore::GetInt(G::GAME_COIN), 600);
}

TEST_F(ResultPanelTest, DipLevelsCaptionTheirBarDip) {
    // Set before Open, since the caption is chosen when the result is shown.
    manager()->levelData->sauceType = 1;
    ResultPanelUI* result = Open(1, 2, 2, 0.25f, 2.05f);
    EXPECT_EQ(Bar(result, 2)->decText->GetText(), "DIP");
    // The fill is 1 - 0.25. A bar that is not full earns no star, so the two passed in remain two.
    EXPECT_FLOAT_EQ(Bar(result, 2)->fillImage->fillAmount(), 0.75f);
    EXPECT_EQ(SaveStore::GetInt(G::GAME_RESULT_STAR), 2);
}

TEST_F(ResultPanelTest, EachRewardCoinGivesOnePulse) {
    // Cleared before the panel opens, so the 18 counted are those of the reward alone, one for
    // each flying coin.
    engine::Haptics::ClearRecorded();
    Open(1, 2, 2, 0, 3.2f);
    EXPECT_EQ(engine::Haptics::Recorded().size(), 18u);
    host.RunSeconds(1);
}

// A level's outcome and the save store.

namespace {

/// Closes the store without saving what is pending and opens the file again, as the next start
/// after a kill would find it.
void RestartStore() {
    // The folder has to be read before closing, while there is still a current store to ask. A
    // failed ASSERT here leaves only this helper, and the calling test runs on.
    std::filesystem::path dir = SaveStore::Current().Path().parent_path();
    SaveStore::CloseDefault();
    ASSERT_TRUE(SaveStore::OpenDefault(dir));
}

}  // namespace

TEST_F(ResultPanelTest, LeavingAfterTheRewardNeitherReplaysTheLevelNorPaysItAgain) {
    SaveStore::SetInt(G::GAME_COIN, 40);
    Open(1, 2, 2, 0, 2.05f);  // level 4, paid, no button pressed
    // From here on values come from the file, so both checks prove that the reward itself saved
    // the coins and the next level, without a button.
    RestartStore();
    EXPECT_EQ(SaveStore::GetInt(G::GAME_COIN), 940);
    EXPECT_EQ(SaveStore::GetInt(G::GAME_LEVEL), 5) << "the next start would play level 4 and pay it again";
}

TEST_F(ResultPanelTest, ButtonsAfterTheRewardGoOnOrReplay) {
    struct Row {
        bool isNext;
        int level, reset;
    };
    // Going on keeps the level the reward already moved to; replaying steps back from 5 to 4 and
    // sets the reset mark. The coins stay paid in both cases.
    for (Row row : {Row{true, 5, 0}, Row{false, 4, 1}}) {
        // The row before may have left another level behind, so level 4 is restored and the scene
        // loaded again to give a manager that starts from it.
        SaveStore::SetInt(G::GAME_LEVEL, 4);
        engine::SceneManager::LoadSceneImmediate(game::Scenes::INDEX_SCENE);
        host.RunFrames(1);
        SaveStore::SetInt(G::GAME_COIN, 0);
        Open(1, 2, 2, 0, 2.5f);
        manager()->Reset(row.isNext);
        // No frame runs between Reset and this restart, so Reset has to have saved its changes by
        // the time it returns.
        RestartStore();
        EXPECT_EQ(SaveStore::GetInt(G::GAME_LEVEL), row.level) << row.isNext;
        EXPECT_EQ(SaveStore::GetInt(G::GAME_RESET), row.reset) << row.isNext;
        EXPECT_EQ(SaveStore::GetInt(G::GAME_COIN), 900) << row.isNext;
        host.RunFrames(1);  // the load Reset asked for
    }
}

TEST_F(ResultPanelTest, OutcomeIsSavedWhollyOrNotAtAllAndTheFailureIsShown) {
    SaveStore::SetInt(G::GAME_COIN, 40);
    // The store fails after its first write: the coins would be saved, the next level not.
    SaveStore::Current().SetFaultHook(
        [](std::string_view key) { return key == G::GAME_LEVEL ? SQLITE_FULL : SQLITE_OK; });
    Open(1, 2, 2, 0, 2.05f);
    // The balance in memory goes on with the payment although the write failed.
    EXPECT_EQ(SaveStore::GetInt(G::GAME_COIN), 940) << "the game shows what it paid";
    host.RunFrames(1);
    engine::GameObject* line = Widget("SaveNotice/line");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->activeInHierarchy());
    EXPECT_EQ(line->GetComponent<engine::Text>()->GetText(), "Progress could not be saved: the disk is full");

    // Only what was committed survives. Coins and level have to be saved as one unit: with 940
    // coins and level 4 on disk, the player could earn the same reward twice.
    RestartStore();
    EXPECT_EQ(SaveStore::GetInt(G::GAME_COIN), 40) << "half of the outcome was saved";
    EXPECT_EQ(SaveStore::GetInt(G::GAME_LEVEL), 4);
}

TEST_F(ResultPanelTest, FailedSaveIsShownUntilSavingWorksAgain) {
    engine::GameObject* line = Widget("SaveNotice/line");
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->activeInHierarchy()) << "nothing to say while saving works";
    SaveStore::Current().SetFaultHook([](std::string_view) { return SQLITE_FULL; });
    EXPECT_FALSE(SaveStore::SetInt(G::AUDIO, 0));
    host.RunFrames(1);
    EXPECT_TRUE(line->activeInHierarchy());
    // Removing the fault is not enough for the notice to go; the next successful write clears it,
    // and nothing may be left pending after that.
    SaveStore::Current().SetFaultHook(nullptr);
    EXPECT_TRUE(SaveStore::SetInt(G::AUDIO, 1));
    host.RunFrames(1);
    EXPECT_FALSE(line->activeInHierarchy());
    EXPECT_FALSE(SaveStore::HasUnsaved());
}

TEST_F(ResultPanelTest, CoinBalanceStopsAtTheLargestInt) {
    // Adding 900 here would pass the largest int, and signed overflow is undefined in C++, so the
    // sum has to be limited before it is stored.
    SaveStore::SetInt(G::GAME_COIN, INT_MAX - 100);
    Open(1, 2, 2, 0, 3.0f);
    EXPECT_EQ(SaveStore::GetInt(G::GAME_COIN), INT_MAX);
    EXPECT_EQ(panel()->coinsText->GetText(), G::FormatNum(INT_MAX));
}

TEST_F(ResultPanelTest, SavedProgressOutOfRangeIsReadWithinIt) {
    struct Row {
        int level, coins;
        const char* caption;
        const char* counter;
    };
    // Levels below 1 read as 1 and coins below 0 as 0, down to the smallest int. At the top the
    // level is shown in full and the coins are shortened, 2147483647 to 2.15B.
    for (Row row : {Row{-5, -50, "Level 1", "0"}, Row{INT_MIN, INT_MIN, "Level 1", "0"},
                    Row{0, 0, "Level 1", "0"}, Row{INT_MAX, INT_MAX, "Level 2147483647", "2.15B"}}) {
        SaveStore::SetInt(G::GAME_LEVEL, row.level);
        SaveStore::SetInt(G::GAME_COIN, row.coins);
        engine::SceneManager::LoadSceneImmediate(game::Scenes::INDEX_SCENE);
        host.RunFrames(1);
        ASSERT_NE(manager(), nullptr);
        ASSERT_NE(manager()->levelData, nullptr) << row.level;
        // Only the low rows must land on the first level's data. For the huge level it is enough
        // that some level data is found.
        if (row.level < 1) {
            EXPECT_EQ(manager()->levelData->id, 1) << row.level;
        }
        EXPECT_EQ(panel()->levelText->GetText(), row.caption) << row.level;
        EXPECT_EQ(panel()->coinsText->GetText(), row.counter) << row.coins;
        ResultPanelUI* result = Open(1, 2, 2, 0, 2.05f);
        EXPECT_EQ(result->resultLevelText->GetText(), row.caption) << row.level;
        // A negative balance counts as 0 before the reward, so even the smallest int ends at 900
        // or more.
        EXPECT_GE(SaveStore::GetInt(G::GAME_COIN), 900) << row.coins;
    }
}

}  // namespace uitest
