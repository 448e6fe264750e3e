// One pick per choice: a second tap on the mould or flavour buttons while their click fade plays
// picks nothing. Played through the panel's buttons; the built-in player plays the rest of the
// level to its result panel.

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_emitter_component.hpp"
#include "engine/gui/text.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/making/model_controller.hpp"
#include "game/making/mould_controller.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"
#include "play_fixture.hpp"

namespace playtest {

using game::G;
using game::GamePhase;

namespace {

enum class Choice { Mould, Flavour };

struct SecondTap {
    Choice choice;
    bool sameButton;  // the button of the first pick again, or another one
    int frames;       // frames from the first tap to the second
};

void PrintTo(const SecondTap& c, std::ostream* out) {
    *out << (c.sameButton ? "same " : "other ") << (c.choice == Choice::Mould ? "mould" : "flavour")
         << " after " << c.frames << " frames";
}

}  // namespace

class PlayOnePick : public PlayTest, public ::testing::WithParamInterface<SecondTap> {
  protected:
    game::TapPanel* panel() const { return gm()->tapPanel.Get(); }
    static bool Shown(const engine::GameObject* object) { return object && object->activeInHierarchy(); }
    /// Every button of `row` and its hint are shown, and the buttons have popped in.
    bool Offered(engine::GameObject* row, engine::Text* hint) const {
        if (!Shown(row) || !hint || !Shown(hint->gameObject())) return false;
        for (engine::Transform* button : row->transform()->children())
            if (!Shown(button->gameObject())) return false;
        return true;
    }
    bool FlavoursOffered(int pour) const {
        return gm() && gm()->curEmitterIndex == pour &&
               Offered(panel()->EmitterButtons.Get(), panel()->tasteTips.Get());
    }
    /// The flavour the level's order wants at `pour`.
    std::shared_ptr<game::Popsicle> Wanted(int pour) const {
        return G::dc().gd->popsiclesDict.Find((*gm()->levelData->TasteOrders())[static_cast<size_t>(pour)]);
    }
    /// The first flavour button that shows (`right`) or does not show the flavour of `pour`.
    int FlavourButton(int pour, bool right) const {
        for (int i = 0; i < 3; ++i)
            if ((SavedString((std::string(G::GAME_TASTE_WATER) + std::to_string(i)).c_str()) ==
                 Wanted(pour)->popsicleTasteName) == right)
                return i;
        return -1;
    }
    /// Taps `first`, and `frames` frames later `second`, through the hit test.
    void DoubleTap(const std::string& first, const std::string& second, int frames) {
        ASSERT_TRUE(engine::Gui::Click(first));
        host.RunFrames(frames);
        ASSERT_TRUE(engine::Gui::Click(second)) << "the second button is no longer there to tap";
        host.RunFrames(2);
    }
    /// The first configured level with two pours and a dip.
    static int TwoPourDipLevel() {
        for (const auto& level : G::dc().gd->levelDatas) {
            auto order = level->TasteOrders();
            if (level->sauceType != 0 && order && order->size() == 2) return level->id;
        }
        return 0;
    }

    game::AutoPlayer player{host, game::AutoSkill::Perfect, 21};
};

TEST_P(PlayOnePick, ASecondTapDuringTheClickFadePicksNothing) {
    const SecondTap c = GetParam();
    const int level = TwoPourDipLevel();
    ASSERT_GT(level, 0) << "no level with two pours and a dip";
    SetSavedLevel(level);
    Boot();
    ASSERT_TRUE(player.PlayUntil(
        [&] { return gm() && Offered(panel()->ModelButtons.Get(), panel()->modelTips.Get()); }, 30));
    host.RunSeconds(0.5f);  // the buttons pop in
    const int right = MouldButton(true);
    ASSERT_GE(right, 0);
    const std::string mould = "TapPanel/ModelButtons/" + std::to_string(right);
    if (c.choice == Choice::Mould) {
        const int other = c.sameButton ? right : MouldButton(false);
        ASSERT_GE(other, 0) << "every button shows the ordered mould";
        ASSERT_NO_FATAL_FAILURE(DoubleTap(mould, "TapPanel/ModelButtons/" + std::to_string(other), c.frames));
    } else {
        ASSERT_TRUE(Click(mould));
        ASSERT_TRUE(player.PlayUntil([&] { return FlavoursOffered(0); }, 5));
        host.RunSeconds(0.5f);
        const int first = FlavourButton(0, true), second = c.sameButton ? first : FlavourButton(0, false);
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0) << "every button shows the wanted flavour";
        ASSERT_NO_FATAL_FAILURE(DoubleTap("TapPanel/EmitterButtons/" + std::to_string(first),
                                          "TapPanel/EmitterButtons/" + std::to_string(second), c.frames));
        // The second pour takes a wrong flavour: a double tap on the first must not earn the
        // flavour star for both.
        ASSERT_TRUE(player.PlayUntil([&] { return FlavoursOffered(1); }, 10));
        host.RunSeconds(0.5f);
        const int wrong = FlavourButton(1, false);
        ASSERT_GE(wrong, 0) << "every button shows the wanted flavour";
        ASSERT_TRUE(Click("TapPanel/EmitterButtons/" + std::to_string(wrong)));
    }
    const bool allRight = c.choice == Choice::Mould;

    // The pours are done: one mould, and one emitter per region, each poured in its pick's colour.
    ASSERT_TRUE(
        player.PlayUntil([&] { return gm()->emitterPosX.empty() && phase() == GamePhase::Waiting; }, 20));
    game::MouldController* box = game::GameScene::instance->mouldController.Get();
    EXPECT_EQ(box->gameObject()->GetComponentsInChildren<game::ModelController>(true).size(), 1u);
    EXPECT_EQ(box->libModel->transform()->childCount(), 1) << "one second body";
    EXPECT_EQ(SavedString(G::GAME_MODEL_NAME),
              G::dc().gd->popsicleModelsDict.Find(gm()->levelData->modelId)->modelName);
    ASSERT_EQ(gm()->pickedColors.size(), 2u);
    EXPECT_EQ(gm()->pickedColors[0], Wanted(0)->GetColor()) << "the first region has the first pick's colour";
    // The level's first emitter stands in until the first pick and never pours.
    ASSERT_EQ(gm()->curEmitters.size(), 3u);
    for (size_t i = 1; i < gm()->curEmitters.size(); ++i)
        EXPECT_GT(gm()->curEmitters[i]->GetComponent<engine::FluidEmitterComponent>()->emittedCount(), 0)
            << "emitter " << i << " poured";
    EXPECT_EQ(SavedInt(G::Game_RESULT_TASTE), allRight ? 2 : 1);

    player.SetPressEndButtons(false);
    ASSERT_TRUE(player.PlayUntil([&] { return player.lastResult().has_value(); }, 60));
    const game::AutoLevelResult r = *player.lastResult();
    EXPECT_EQ(r.outcome, "served");
    // The mould, the flavours (when the second pour was right too) and the dip.
    EXPECT_EQ(r.stars, allRight ? 3 : 2);
    EXPECT_LE(r.stars, 3);
    EXPECT_EQ(r.reward, r.stars * 300);
}

std::vector<SecondTap> EverySecondTap() {
    std::vector<SecondTap> taps;
    for (Choice choice : {Choice::Mould, Choice::Flavour})
        for (bool same : {true, false})
            for (int frames : {1, 6, 12, 24})
                taps.push_back({choice, same, frames});
    return taps;
}

INSTANTIATE_TEST_SUITE_P(Taps, PlayOnePick, ::testing::ValuesIn(EverySecondTap()),
                         [](const ::testing::TestParamInfo<SecondTap>& info) {
                             const SecondTap& c = info.param;
                             return std::string(c.sameButton ? "Same" : "Other") +
                                    (c.choice == Choice::Mould ? "Mould" : "Flavour") + "After" +
                                    std::to_string(c.frames) + "Frames";
                         });

}  // namespace playtest
