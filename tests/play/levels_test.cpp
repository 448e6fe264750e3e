// Whole levels from the customer's arrival to the end panel, played by the built-in player or by
// explicit input steps where a test needs a particular mistake: plain, topping and dip levels, a
// short dip finished with the button, a wrong mould, a wrong flavour, an opening too early and
// too late, replays, the next level and a level number past the configured ones.

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/button.hpp"
#include "engine/gui/image.hpp"
#include "engine/gui/text.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/customers/emoji.hpp"
#include "game/data/region_record.hpp"
#include "game/making/mould_controller.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/result_panel_ui.hpp"
#include "game/ui/tap_panel.hpp"
#include "play_fixture.hpp"

namespace playtest {

using game::AutoLevelResult;
using game::G;
using game::GamePhase;

class PlayLevels : public PlayTest {
  protected:
    game::TapPanel* panel() const { return gm()->tapPanel.Get(); }
    game::GameScene* scene() const { return game::GameScene::instance.Get(); }
    static bool Shown(const engine::GameObject* object) { return object && object->activeInHierarchy(); }
    float T() const { return gm()->openMouldTimer / gm()->openMouldMaxTimer; }
    float LidAngle() const { return scene()->mouldController->lid->transform()->localEulerAngles().x; }
    game::ResultPanelUI* Results() const { return panel()->results->GetComponent<game::ResultPanelUI>(); }

    /// Lets the player play until `stop`, noting every phase the level passes through.
    void PlayUntil(const std::function<bool()>& stop, float seconds = 60) {
        ASSERT_TRUE(player.PlayUntil(
            [&] {
                if (gm()) seen.insert(gm()->gp);
                return stop();
            },
            seconds))
            << "stopped in phase " << game::GamePhaseName(phase());
    }
    /// Lets the player play to the end panel and leave it there.
    AutoLevelResult PlayToTheEnd() {
        player.SetPressEndButtons(false);
        PlayUntil([&] { return player.lastResult().has_value(); }, 90);
        player.SetPressEndButtons(true);
        return player.lastResult().value_or(AutoLevelResult{});
    }
    /// Lets the player play the level to its end, press the end panel's button and reach the
    /// next level's controller.
    AutoLevelResult PlayThrough() {
        std::optional<AutoLevelResult> result = player.PlayLevel(90);
        EXPECT_TRUE(result) << player.error();
        return result.value_or(AutoLevelResult{});
    }
    /// A choice row whose every button is shown, with its hint (the row waits for a pick).
    bool RowOffered(engine::GameObject* row, engine::Text* hint) const {
        if (!Shown(row) || !hint || !Shown(hint->gameObject())) return false;
        for (engine::Transform* button : row->transform()->children())
            if (!Shown(button->gameObject())) return false;
        return true;
    }
    /// The first button of `row` whose icon does (`shows` true) or does not show picture `name`.
    int Button(engine::GameObject* row, const std::string& name, bool shows) const {
        for (int i = 0; i < row->transform()->childCount(); ++i) {
            std::string sprite = game::TapPanel::GetSpriteName(row->transform(), i);
            bool match = sprite == name ||
                         (sprite.size() > name.size() && sprite.compare(sprite.size() - name.size() - 1,
                                                                        std::string::npos, "/" + name) == 0);
            if (match == shows) return i;
        }
        return -1;
    }
    int LitStars() const {
        int lit = 0;
        for (engine::Transform* slot : Results()->starGroup->transform()->children())
            if (slot->childCount() > 0 && Shown(slot->GetChild(0)->gameObject())) ++lit;
        return lit;
    }
    /// The chocolate's line and the lolly's mark, in world heights.
    float DipLine() const { return scene()->g1->position().y; }
    float Mark() const { return gm()->popsicle->targetLine->transform()->position().y; }

    /// Clicks an end panel's button and runs the frame in which the reloaded level starts.
    bool ClickAndReload(const std::string& path) {
        if (!Click(path)) return false;
        host.RunFrames(1);
        return gm() && gm()->levelData;
    }

    /// The first configured level (by id) whose record `fits`; 0 when none does. The shipped
    /// configuration grows, so the tests pick their levels by what the levels hold.
    static int FirstLevel(const std::function<bool(const game::LevelData&)>& fits) {
        const game::GameData& gd = *G::dc().gd;
        for (int id = 1; id <= static_cast<int>(gd.levelDatasDict.size()); ++id)
            if (auto level = gd.levelDatasDict.Find(id); level && fits(*level)) return id;
        return 0;
    }
    static bool Plain(const game::LevelData& l) { return l.sauceType == 0 && l.materialType == 0; }
    /// A window with a good part that ends before the window does (so a late opening exists).
    static bool EndsEarly(const game::LevelData& l) {
        return l.openMouldMaxTimer > 1.5f && l.openMouldLimit.size() >= 2 && l.openMouldLimit[1] < 0.95f;
    }
    /// Boots `level` with seed after seed until the panel offers a button for `choose` to pick
    /// (a wrong choice for these tests); false when five seeds offer none.
    bool BootUntilOffered(int level, const std::function<bool()>& offered,
                          const std::function<int()>& choose) {
        for (uint64_t s = 1; s <= 5; ++s) {
            TearDown();
            seed = s;
            SetUp();
            SetSavedLevel(level);
            Boot();
            seen.clear();
            if (!player.PlayUntil([&] { return offered(); }, 30)) return false;
            host.RunSeconds(0.5f);  // the row pops in
            if (choose() >= 0) return true;
        }
        return false;
    }

    game::AutoPlayer player{host, game::AutoSkill::Perfect, 99};
    std::set<GamePhase> seen;
};

TEST_F(PlayLevels, APlainLevelIsServedWithThreeStarsAndContinueBringsTheNextLevel) {
    const int plain = FirstLevel(Plain);
    ASSERT_GT(plain, 0) << "no level without dip and toppings";
    SetSavedLevel(plain);
    Boot();
    AutoLevelResult r = PlayToTheEnd();
    EXPECT_EQ(r.outcome, "served");
    EXPECT_EQ(r.level, plain);
    EXPECT_EQ(r.levelId, plain);
    EXPECT_EQ(r.stars, 3);
    EXPECT_EQ(r.reward, 900);
    EXPECT_EQ(r.coins, 900);
    const std::string n = std::to_string(plain);
    EXPECT_EQ(r.ToJson(), "{\"level\":" + n + ",\"levelId\":" + n +
                              ",\"stars\":3,\"reward\":900,\"coins\":900,\"outcome\":\"served\"}");
    EXPECT_EQ(SavedInt(G::GAME_COIN), 900);
    EXPECT_EQ(LitStars(), 3);
    EXPECT_EQ(SavedInt(G::GAME_RESULT_MODEL), 1);
    EXPECT_EQ(SavedInt(G::Game_RESULT_TASTE), static_cast<int>(gm()->levelData->TasteOrders()->size()));
    // No toppings and no dip on this level: neither step was entered.
    EXPECT_TRUE(seen.count(GamePhase::PourWater));
    EXPECT_TRUE(seen.count(GamePhase::Freezing));
    EXPECT_TRUE(seen.count(GamePhase::FinishOpenMould));
    EXPECT_FALSE(seen.count(GamePhase::AddSeasoning));
    EXPECT_FALSE(seen.count(GamePhase::AddCuiPi));
    EXPECT_TRUE(gm()->seasonings.empty());

    // Continue: the next level, its customer walking in, play 4 s later.
    ASSERT_TRUE(CentreOf("TapPanel/results/continueBtn"));
    ASSERT_TRUE(ClickAndReload("TapPanel/results/continueBtn"));
    EXPECT_EQ(SavedInt(G::GAME_LEVEL), plain + 1);
    EXPECT_EQ(SavedInt(G::GAME_RESET), 0);
    if (G::dc().gd->levelDatasDict.Find(plain + 1)) {
        EXPECT_EQ(gm()->levelData->id, plain + 1);
    }
    EXPECT_EQ(SavedInt(G::GAME_COIN), 900) << "coins carry over";
    EXPECT_FALSE(WaitForPhase(GamePhase::StartOpenMould, 3.8f));
    EXPECT_TRUE(WaitForPhase(GamePhase::StartOpenMould, 0.4f));
    EXPECT_EQ(panel()->levelText->GetText(), "Level " + std::to_string(plain + 1));
}

TEST_F(PlayLevels, AToppingLevelIsScatteredUntilTheShakerLeavesByItself) {
    const int level =
        FirstLevel([](const game::LevelData& l) { return l.materialType != 0 && l.sauceType == 0; });
    ASSERT_GT(level, 0) << "no level with toppings and without dip";
    SetSavedLevel(level);
    Boot();
    AutoLevelResult r = PlayToTheEnd();
    EXPECT_EQ(r.outcome, "served");
    EXPECT_EQ(r.levelId, level);
    EXPECT_EQ(r.stars, 3);
    EXPECT_TRUE(seen.count(GamePhase::AddSeasoning));
    EXPECT_FALSE(seen.count(GamePhase::AddCuiPi));
    EXPECT_EQ(gm()->curAddSeasonCount, gm()->AddSeasoningCount) << "the fifteenth action ended the step";
    EXPECT_GE(gm()->seasonings.size(), 8u + 13u * 4u) << "a burst at the touch, then one per shake";
}

TEST_F(PlayLevels, ADipDeepEnoughAtOnceEndsByItselfWithTheDipStar) {
    const int level = FirstLevel([](const game::LevelData& l) { return l.sauceType != 0; });
    ASSERT_GT(level, 0) << "no level with a dip";
    SetSavedLevel(level);
    Boot();
    bool finishButtonCame = false;
    player.SetPressEndButtons(false);
    PlayUntil(
        [&] {
            if (gm() && panel() && panel()->toAddCuiPiBtn->transform()->localScale().x > 0)
                finishButtonCame = true;
            return player.lastResult().has_value();
        },
        90);
    ASSERT_TRUE(player.lastResult());
    AutoLevelResult r = *player.lastResult();
    EXPECT_EQ(r.outcome, "served");
    EXPECT_EQ(r.levelId, level);
    EXPECT_EQ(r.stars, 3);
    EXPECT_TRUE(seen.count(GamePhase::AddCuiPi));
    EXPECT_FALSE(finishButtonCame) << "a deep enough dip needs no finish button";
    EXPECT_EQ(SavedInt(G::GAME_SAUCE_TOUCH), 1);
    EXPECT_LT(SavedFloat(G::GAME_SAUCE_HEIGHT), 1000.0f);
    EXPECT_FLOAT_EQ(SavedFloat(G::GAME_CUR_CUIPI_SCORE, -1), 0.0f);
    EXPECT_TRUE(gm()->isFinshOpenMould);
}

TEST_F(PlayLevels, ADipShortOfTheMarkIsEndedByTheFinishButtonAndCostsTheDipStar) {
    const int level = FirstLevel([](const game::LevelData& l) { return l.sauceType != 0; });
    ASSERT_GT(level, 0) << "no level with a dip";
    SetSavedLevel(level);
    Boot();
    PlayUntil([&] { return phase() == GamePhase::AddCuiPi; });
    host.RunSeconds(0.8f);  // the chocolate settles in the bucket
    // Into the chocolate, stopping with the mark 0.6 above its line (0.45 is deep enough).
    host.Press(ScenePoint());
    ASSERT_TRUE(WaitUntil([&] { return Mark() <= DipLine() + 0.6f; }, 5));
    host.Release(ScenePoint());
    host.RunFrames(1);
    ASSERT_EQ(SavedInt(G::GAME_SAUCE_TOUCH), 1) << "the chocolate touched the lolly";
    EXPECT_EQ(phase(), GamePhase::AddCuiPi) << "not deep enough: the dip goes on";
    ASSERT_TRUE(WaitUntil(
        [&] { return std::fabs(panel()->toAddCuiPiBtn->transform()->localScale().x - 1) < 1e-3f; }, 1.5f))
        << "the finish button pops in";
    host.RunSeconds(0.3f);
    float d = std::fabs(DipLine() - (Mark() - 0.45f));
    ASSERT_TRUE(Click("TapPanel/toAddCuiPiBtn"));
    EXPECT_EQ(phase(), GamePhase::Waiting);
    EXPECT_GT(d, 0.4f);
    EXPECT_NEAR(SavedFloat(G::GAME_CUR_CUIPI_SCORE), d / 3, 0.02f) << "scored where the lolly was";

    AutoLevelResult r = PlayToTheEnd();
    EXPECT_EQ(r.outcome, "served");
    EXPECT_EQ(r.stars, 2) << "mould and flavours, no dip star";
    EXPECT_EQ(r.reward, 600);
    EXPECT_EQ(LitStars(), 2);
}

TEST_F(PlayLevels, AWrongMouldScoresNeitherShapeNorFlavours) {
    // A plain level on which more than one mould is unlocked.
    const int level = FirstLevel([](const game::LevelData& l) {
        int unlocked = 0;
        for (const auto& [id, model] : G::dc().gd->popsicleModelsDict)
            if (model->unlockNum <= l.id) ++unlocked;
        return Plain(l) && unlocked > 1;
    });
    ASSERT_GT(level, 0);
    auto wrongButton = [&] {
        std::string target = G::dc().gd->popsicleModelsDict.Find(gm()->levelData->modelId)->modelName;
        return Button(panel()->ModelButtons.Get(), target, false);
    };
    ASSERT_TRUE(BootUntilOffered(
        level, [&] { return gm() && RowOffered(panel()->ModelButtons.Get(), panel()->modelTips.Get()); },
        wrongButton))
        << "no seed offered a mould other than the ordered one";
    int wrong = wrongButton();
    ASSERT_TRUE(Click("TapPanel/ModelButtons/" + std::to_string(wrong)));
    ASSERT_TRUE(WaitUntil([&] { return !Shown(panel()->modelTips->gameObject()); }, 1));

    AutoLevelResult r = PlayToTheEnd();
    EXPECT_EQ(r.outcome, "served");
    EXPECT_EQ(SavedInt(G::GAME_RESULT_MODEL), 0);
    EXPECT_EQ(SavedInt(G::Game_RESULT_TASTE), 0) << "no flavour counts on a wrong mould";
    EXPECT_EQ(r.stars, 1) << "only the star of a level without dip";
    EXPECT_EQ(r.reward, 300);
    EXPECT_EQ(r.coins, 300);
}

TEST_F(PlayLevels, AWrongMouldWithMorePoursThanTheOrderedOneFallsBackQuietly) {
    // The global emitter values serve the pours that the ordered mould gives no speed for: normal
    // play, logged at debug level only.
    // (The configuration is read again at every boot: look it up afresh each time.)
    auto gd = [] { return G::dc().gd.get(); };
    auto regions = [](const game::PopsicleModel& model) {
        auto record = game::RegionRecord::Parse(model.param_);
        return record ? record->regionCount() : 0;
    };
    auto longer = [&](const game::PopsicleModel& model, const game::LevelData& l) {
        auto target = gd()->popsicleModelsDict.Find(l.modelId);
        return target && !target->emitterSpeeds.empty() && model.unlockNum <= l.id &&
               regions(model) > static_cast<int>(target->emitterSpeeds.size());
    };
    const int level = FirstLevel([&](const game::LevelData& l) {
        for (const auto& [id, model] : gd()->popsicleModelsDict)
            if (longer(*model, l)) return true;
        return false;
    });
    ASSERT_GT(level, 0) << "no level offers a mould with more pours than its own";
    auto longerButton = [&] {
        for (int i = 0; i < 3; ++i) {
            auto model = gd()->popsicleModelsDict.Find(
                SavedInt((std::string(G::GAME_MODEL_ID) + std::to_string(i)).c_str()));
            if (model && longer(*model, *gm()->levelData)) return i;
        }
        return -1;
    };
    ASSERT_TRUE(BootUntilOffered(
        level, [&] { return gm() && RowOffered(panel()->ModelButtons.Get(), panel()->modelTips.Get()); },
        longerButton))
        << "no seed offered a mould with more pours than the ordered one";
    engine::LogCapture log;
    ASSERT_TRUE(Click("TapPanel/ModelButtons/" + std::to_string(longerButton())));

    AutoLevelResult r = PlayToTheEnd();
    EXPECT_EQ(r.outcome, "served");
    EXPECT_FALSE(log.Contains("", engine::LogLevel::Error)) << "an error line in normal play";
    bool fellBack = false;
    for (const auto& line : log.lines())
        if (line.text.find("the global ones are used") != std::string::npos) {
            fellBack = true;
            EXPECT_EQ(line.level, engine::LogLevel::Debug) << line.text;
        }
    EXPECT_TRUE(fellBack) << "a pour took the global emitter values";
}

TEST_F(PlayLevels, AWrongFlavourLosesTheFlavourStar) {
    // A plain level of two pours or more, so that one pour is wrong and another right.
    const int level = FirstLevel([](const game::LevelData& l) {
        auto order = const_cast<game::LevelData&>(l).TasteOrders();
        return Plain(l) && order && order->size() >= 2;
    });
    ASSERT_GT(level, 0);
    auto wrongButton = [&] {
        int first = gm()->levelData->TasteOrders()->front();
        std::string wanted = G::dc().gd->popsiclesDict.Find(first)->popsicleTasteName;
        return Button(panel()->EmitterButtons.Get(), wanted, false);
    };
    ASSERT_TRUE(BootUntilOffered(
        level,
        [&] {
            return gm() && gm()->curEmitterIndex == 0 &&
                   RowOffered(panel()->EmitterButtons.Get(), panel()->tasteTips.Get());
        },
        wrongButton))
        << "no seed offered a flavour other than the one wanted";
    int wrong = wrongButton();
    const int pours = static_cast<int>(gm()->levelData->TasteOrders()->size());
    ASSERT_TRUE(Click("TapPanel/EmitterButtons/" + std::to_string(wrong)));
    ASSERT_TRUE(WaitForPhase(GamePhase::PourWater, 1));

    AutoLevelResult r = PlayToTheEnd();
    EXPECT_EQ(r.outcome, "served");
    EXPECT_EQ(SavedInt(G::GAME_RESULT_MODEL), 1);
    EXPECT_EQ(SavedInt(G::Game_RESULT_TASTE), pours - 1) << "the later pours were right";
    EXPECT_EQ(r.stars, 2);
    EXPECT_EQ(r.reward, 600);
}

TEST_F(PlayLevels, NoInputOpensTheMouldEarlyAndAnEarlyDecisionEndsTheLevelOnTheFailurePanel) {
    // Opening becomes possible about 1 s into the window: the good part must start later.
    const int level = FirstLevel([](const game::LevelData& l) {
        return Plain(l) && !l.openMouldLimit.empty() && l.openMouldMaxTimer * l.openMouldLimit[0] > 1.2f;
    });
    if (level == 0) GTEST_SKIP() << "no level whose good part starts after opening is possible";
    SetSavedLevel(level);
    Boot();
    PlayUntil([&] { return phase() == GamePhase::Freezing && gm()->isCanOpenMould; });
    ASSERT_LT(T(), gm()->openMouldOriginValue);
    // Before the good part the open button is not offered, and a tap on the view is dropped.
    EXPECT_FALSE(Shown(panel()->FinishOpenBtn.Get()));
    Tap(ScenePoint());
    EXPECT_FALSE(scene()->isFail);
    EXPECT_FALSE(Shown(panel()->failPanel.Get()));
    ASSERT_LT(T(), gm()->openMouldOriginValue);
    // The decision taken now — no widget of this panel offers it, so it is called as a binding
    // would call it: the lid opens on an unfinished lolly and the customer is shocked.
    gm()->FreezingClick();
    EXPECT_TRUE(scene()->isFail);
    EXPECT_TRUE(Shown(panel()->failPanel.Get()));
    float shut = LidAngle();
    host.RunSeconds(scene()->mouldUpTime + 0.1f);
    EXPECT_GT(std::fabs(LidAngle() - shut), 60.0f) << "the lid opened";
    EXPECT_EQ(gm()->emojiBox->emojiImg->sprite,
              gm()->emojiBox->emojis[static_cast<size_t>(game::Expression::Shock)]);

    // The player reads the failure and replays.
    AutoLevelResult r = PlayThrough();
    EXPECT_EQ(r.outcome, "early");
    EXPECT_EQ(r.stars, 0);
    EXPECT_EQ(r.reward, 0);
    EXPECT_EQ(r.coins, 0);
    EXPECT_EQ(SavedInt(G::GAME_LEVEL, 1), level);
    EXPECT_EQ(gm()->levelData->id, level);
}

TEST_F(PlayLevels, TooLateAngersTheCustomerAgainAtTheWindowsEndAndTheReplayIsServed) {
    const int level = FirstLevel([](const game::LevelData& l) { return Plain(l) && EndsEarly(l); });
    ASSERT_GT(level, 0) << "no plain level whose good part ends before its window";
    SetSavedLevel(level);
    Boot();
    PlayUntil([&] { return phase() == GamePhase::Freezing; });
    const float end = gm()->openMouldEndValue;
    ASSERT_LT(end, 1.0f);
    ASSERT_TRUE(WaitUntil([&] { return T() > end + 0.03f; }, 5));
    float shut = LidAngle();
    ASSERT_TRUE(Click("TapPanel/FinishOpenBtn"));
    game::Emoji& bubble = *gm()->emojiBox.Get();
    auto angry = bubble.emojis[static_cast<size_t>(game::Expression::Angery)];
    EXPECT_EQ(bubble.emojiImg->sprite, angry);
    EXPECT_TRUE(Shown(panel()->failPanel.Get()));
    EXPECT_FALSE(scene()->isFail);
    EXPECT_EQ(phase(), GamePhase::Freezing) << "the window runs on behind the panel";
    // Probe: clear the bubble's picture; the window's end decides again, too late again.
    bubble.emojiImg->sprite = nullptr;
    ASSERT_TRUE(WaitForPhase(GamePhase::Waiting, 3));
    EXPECT_EQ(bubble.emojiImg->sprite, angry);
    host.RunSeconds(1);
    EXPECT_NEAR(LidAngle(), shut, 1e-3) << "the lid stays shut";
    EXPECT_FALSE(gm()->popsicle);

    // The player replays from the failure panel: the same level, the customer already waiting.
    AutoLevelResult failed = PlayThrough();
    EXPECT_EQ(failed.outcome, "late");
    EXPECT_EQ(failed.reward, 0);
    EXPECT_EQ(SavedInt(G::GAME_LEVEL, 1), level);
    EXPECT_EQ(SavedInt(G::GAME_RESET), 0) << "read and cleared by the new level";
    EXPECT_EQ(gm()->levelData->id, level);
    EXPECT_FALSE(WaitForPhase(GamePhase::StartOpenMould, 1.8f));
    EXPECT_TRUE(WaitForPhase(GamePhase::StartOpenMould, 0.4f)) << "a replay starts after 2 s";

    AutoLevelResult replay = PlayThrough();
    EXPECT_EQ(replay.outcome, "served");
    EXPECT_EQ(replay.level, level);
    EXPECT_EQ(replay.stars, 3);
    EXPECT_EQ(replay.coins, 900);
    EXPECT_EQ(SavedInt(G::GAME_LEVEL), level + 1);
}

TEST_F(PlayLevels, TheResultPanelsReplayPlaysTheSameLevelAgainAndKeepsTheCoins) {
    Boot();
    AutoLevelResult first = PlayToTheEnd();
    ASSERT_EQ(first.outcome, "served");
    ASSERT_TRUE(WaitUntil([&] { return Shown(Results()->resetBtn->gameObject()); }, 2));
    host.RunSeconds(0.3f);
    ASSERT_TRUE(ClickAndReload("TapPanel/results/resetBtn"));
    EXPECT_EQ(SavedInt(G::GAME_LEVEL, 1), 1);
    EXPECT_EQ(gm()->levelData->id, 1);
    EXPECT_EQ(SavedInt(G::GAME_COIN), 900);
    AutoLevelResult again = PlayThrough();
    EXPECT_EQ(again.level, 1);
    EXPECT_EQ(again.stars, 3);
    EXPECT_EQ(again.reward, 900);
    EXPECT_EQ(again.coins, 1800);
}

TEST_F(PlayLevels, ALevelNumberPastTheConfiguredOnesPlaysARecordOutsideTheHistory) {
    // The history holds the last four configured levels; the draw is among 1 … N − 4.
    const int n = static_cast<int>(G::dc().gd->levelDatasDict.size());
    ASSERT_GE(n, 5);
    const std::string history = std::to_string(n - 3) + "," + std::to_string(n - 2) + "," +
                                std::to_string(n - 1) + "," + std::to_string(n);
    SetSavedLevel(n + 2);
    engine::SaveStore::SetString(G::GAME_PREVIOUS_LEVEL, history);
    Boot();
    const int id = gm()->levelData->id;
    EXPECT_GE(id, 1);
    EXPECT_LT(id, n - 3) << "drawn outside the history";
    EXPECT_EQ(panel()->levelText->GetText(), "Level " + std::to_string(n + 2));
    AutoLevelResult r = PlayThrough();
    EXPECT_EQ(r.level, n + 2);
    EXPECT_EQ(r.levelId, id);
    EXPECT_EQ(r.outcome, "served");
    EXPECT_EQ(r.stars, 3);
    EXPECT_EQ(SavedInt(G::GAME_LEVEL), n + 3);
    EXPECT_EQ(SavedString(G::GAME_PREVIOUS_LEVEL), history) << "the history stays as it was";
}

TEST_F(PlayLevels, EverySkillEndsEachLevelItPlaysAndReportsItConsistently) {
    for (game::AutoSkill skill : {game::AutoSkill::Good, game::AutoSkill::Random}) {
        SCOPED_TRACE(game::AutoSkillName(skill));
        TearDown();
        SetUp();
        Boot();
        game::AutoPlayer other(host, skill, 7);
        int coins = 0, level = 1;
        for (int i = 0; i < 2; ++i) {
            std::optional<AutoLevelResult> r = other.PlayLevel(120);
            ASSERT_TRUE(r) << other.error();
            EXPECT_EQ(r->level, level);
            if (r->outcome == "served") {
                EXPECT_EQ(r->reward, std::max(1, r->stars * 300));
                ++level;
            } else {
                EXPECT_TRUE(r->outcome == "late" || r->outcome == "early") << r->outcome;
                EXPECT_EQ(r->reward, 0);
            }
            coins += r->reward;
            EXPECT_EQ(r->coins, coins);
            EXPECT_EQ(SavedInt(G::GAME_LEVEL, 1), level);
        }
    }
}

TEST_F(PlayLevels, ALevelThatDoesNotEndInTimeIsReportedNotWaitedFor) {
    Boot();
    std::optional<AutoLevelResult> r = player.PlayLevel(2.0f);
    EXPECT_FALSE(r);
    EXPECT_NE(player.error().find("level 1"), std::string::npos) << player.error();
    EXPECT_NE(player.error().find("did not finish within 2 s"), std::string::npos) << player.error();
    EXPECT_NE(player.error().find("phase Prepare"), std::string::npos) << player.error();
}

}  // namespace playtest
