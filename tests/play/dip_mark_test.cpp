// The dip mark the player sees is the dip's target: on every mould with a dip, the bar drawn
// across the lolly lies exactly where the dip is judged, and stopping the chocolate there earns
// the dip star. Played through the finger over the chocolate; the built-in player plays the
// rest of the level.

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/mesh_renderer.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/button.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/making/dip_rule.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"
#include "play_fixture.hpp"

namespace playtest {

using game::DipRule;
using game::G;
using game::GamePhase;

namespace {

struct DipStop {
    const char* mould;
    float past;  // how far the chocolate's line ends above the drawn mark; negative: short of it
    bool star;
};

void PrintTo(const DipStop& c, std::ostream* out) {
    *out << c.mould << ", " << c.past << " past the mark";
}

}  // namespace

class PlayDipMark : public PlayTest, public ::testing::WithParamInterface<DipStop> {
  protected:
    game::GameScene* scene() const { return game::GameScene::instance.Get(); }
    game::TapPanel* panel() const { return gm()->tapPanel.Get(); }
    float DipLine() const { return scene()->g1->position().y; }
    /// The world height of the middle of the bar drawn across the lolly.
    float DrawnMark() const {
        engine::GameObject* mark = gm()->popsicle->targetLine.Get();
        engine::Bounds local = mark->GetComponent<engine::MeshRenderer>()->mesh->bounds();
        return mark->transform()->localToWorldMatrix().MultiplyPoint3x4(local.center()).y;
    }
    /// Where the dip is judged.
    float Target() const {
        return DipRule::MarkHeight(gm()->popsicle->targetLine->transform()->position().y);
    }
    /// The first configured dip level on mould `name`, or 0.
    static int FirstDipLevelOn(const std::string& name) {
        const game::GameData& gd = *G::dc().gd;
        for (const auto& level : gd.levelDatas)
            if (auto model = gd.popsicleModelsDict.Find(level->modelId);
                level->sauceType != 0 && model && model->modelName == name)
                return level->id;
        return 0;
    }

    game::AutoPlayer player{host, game::AutoSkill::Perfect, 11};
};

TEST_P(PlayDipMark, StoppingAtTheDrawnMarkEarnsTheDipStar) {
    const DipStop c = GetParam();
    const int level = FirstDipLevelOn(c.mould);
    ASSERT_GT(level, 0) << "no dip level on " << c.mould;
    SetSavedLevel(level);
    Boot();
    ASSERT_TRUE(player.PlayUntil([&] { return phase() == GamePhase::AddCuiPi; }, 60));
    ASSERT_EQ(SavedString(G::GAME_MODEL_NAME), c.mould);
    ASSERT_EQ(SavedInt(G::GAME_RESULT_STAR), 2) << "the mould and the flavours were right";
    host.RunSeconds(0.8f);  // the chocolate settles in the bucket
    ASSERT_TRUE(gm()->popsicle->targetLine->activeInHierarchy());
    EXPECT_NEAR(DrawnMark(), Target(), 1e-3f) << "the bar is drawn where the dip is judged";

    host.Press(ScenePoint());
    ASSERT_TRUE(WaitUntil([&] { return DrawnMark() <= DipLine() - c.past; }, 5))
        << "the lolly does not sink that far";
    const float past = DipLine() - DrawnMark();
    EXPECT_NEAR(DrawnMark(), Target(), 1e-3f);
    host.Release(ScenePoint());
    host.RunFrames(1);
    ASSERT_EQ(SavedInt(G::GAME_SAUCE_TOUCH), 1) << "the chocolate touched the lolly";
    EXPECT_GE(past, c.past);
    EXPECT_LT(past, c.past + 0.025f) << "stopped within a frame's sinking";
    if (c.past < 0) {
        // Short of the mark: the dip goes on until the finish button ends it.
        EXPECT_EQ(phase(), GamePhase::AddCuiPi);
        ASSERT_TRUE(WaitUntil(
            [&] { return std::fabs(panel()->toAddCuiPiBtn->transform()->localScale().x - 1) < 1e-3f; },
            1.5f));
        ASSERT_TRUE(Click("TapPanel/toAddCuiPiBtn"));
    }
    EXPECT_EQ(phase(), GamePhase::Waiting) << "the dip is over";
    EXPECT_EQ(SavedFloat(G::GAME_CUR_CUIPI_SCORE, -1) == 0.0f, c.star)
        << "dip score " << SavedFloat(G::GAME_CUR_CUIPI_SCORE, -1);

    player.SetPressEndButtons(false);
    ASSERT_TRUE(player.PlayUntil([&] { return player.lastResult().has_value(); }, 60));
    EXPECT_EQ(player.lastResult()->stars, c.star ? 3 : 2);
}

// Every mould with a dip: at the mark and within the tolerance past it, the dip ends by itself
// with a star; short of it, the dip goes on and costs the star. (The tolerance's far side lies
// beyond the lowest dip on the short lollies.)
std::vector<DipStop> EveryMouldWithADip() {
    std::vector<DipStop> stops;
    for (const char* mould : {"Model1", "Model2", "Model3", "Model4", "Model5", "Model6"})
        for (auto [past, star] : {std::pair{0.0f, true}, std::pair{0.15f, true}, std::pair{-0.3f, false}})
            stops.push_back({mould, past, star});
    return stops;
}

INSTANTIATE_TEST_SUITE_P(Moulds, PlayDipMark, ::testing::ValuesIn(EveryMouldWithADip()),
                         [](const ::testing::TestParamInfo<DipStop>& info) {
                             const DipStop& c = info.param;
                             std::string stop = c.past == 0  ? "AtTheMark"
                                                : c.past > 0 ? "PastTheMark"
                                                             : "ShortOfTheMark";
                             return std::string(c.mould) + stop;
                         });

}  // namespace playtest
