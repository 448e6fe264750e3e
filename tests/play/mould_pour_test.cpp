// Mould choice, flavour choice and pouring, played through the panel and the finger.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "content/mould_scene.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_emitter_component.hpp"
#include "engine/fluid/fluid_solver_component.hpp"
#include "game/data/region_record.hpp"
#include "game/ui/tap_panel.hpp"
#include "play_fixture.hpp"

namespace playtest {

namespace {
// The shipped configuration's first level with two flavours, each filling its region in 2 s.
constexpr int TWO_FLAVOUR_LEVEL = 4;
}  // namespace

using game::G;
using game::GamePhase;

class PlayMouldAndPour : public PlayTest {
  protected:
    /// From the first start to the mould buttons: tap to play, the camera move.
    void OpenTheBox() {
        Boot();
        ASSERT_TRUE(WaitForPhase(GamePhase::StartOpenMould));
        Tap(ScenePoint());
        EXPECT_EQ(phase(), GamePhase::ChooseModel);
        ASSERT_TRUE(WaitForPhase(GamePhase::ChooseWater, 2));
    }

    const game::GameData& gd() const { return *G::dc().gd; }
    int TargetId() const { return gm()->levelData->modelId; }
    /// The flavour buttons, every one of them shown.
    bool FlavourButtonsShown() const {
        auto* panel = gm()->tapPanel.Get();
        if (!panel || !panel->EmitterButtons || !panel->EmitterButtons->activeInHierarchy()) return false;
        for (engine::Transform* button : panel->EmitterButtons->transform()->children())
            if (!button->gameObject()->activeInHierarchy()) return false;
        return true;
    }
    /// The flavour buttons come back a second after a pour ends.
    bool WaitForFlavourButtons() {
        host.RunSeconds(1.0f);
        return WaitUntil([&] { return FlavourButtonsShown(); }, 1);
    }
    void PickMould(int button) {
        ASSERT_NO_FATAL_FAILURE(ClickMould(button));
        ASSERT_TRUE(WaitUntil([&] { return FlavourButtonsShown(); }, 3)) << "flavour buttons did not appear";
    }
    /// Clicks the button holding flavour `id` (or, when `right` is false, any other one).
    void PickFlavour(int id, bool right = true) {
        std::string wanted = gd().popsiclesDict.Find(id)->popsicleTasteName;
        int button = -1;
        for (int i = 0; i < 3 && button < 0; ++i) {
            std::string name = SavedString((std::string(G::GAME_TASTE_WATER) + std::to_string(i)).c_str());
            if ((name == wanted) == right) button = i;
        }
        ASSERT_GE(button, 0) << "no button with the flavour wanted";
        ASSERT_TRUE(Click("TapPanel/EmitterButtons/" + std::to_string(button)));
        ASSERT_TRUE(WaitForPhase(GamePhase::PourWater, 1));
    }
    /// Holds the finger for a pour time of `seconds` (the press frame pours too).
    void Squeeze(float seconds) { Hold(ScenePoint(), seconds); }
    std::vector<int> Order() const { return *game::ParseIntList(SavedString(G::GAME_CUR_TASTE)); }
};

TEST_F(PlayMouldAndPour, RightMouldAndRightFlavoursScoreTwoStars) {
    OpenTheBox();
    // The opening move ends looking down at the mould.
    engine::Vector3 mouldTop =
        content::MouldRestPose().position + engine::Vector3{0, content::MOULD_TRAY_HEIGHT, 0};
    engine::Vector3 onScreen = engine::Camera::main()->WorldToScreenPoint(mouldTop);
    EXPECT_NEAR(onScreen.x, 540, 20);
    EXPECT_NEAR(onScreen.y, 960, 20);
    EXPECT_NEAR(onScreen.z, content::MOULD_VIEW_DISTANCE, 0.05);

    PickMould(MouldButton(true));
    const game::LevelData& level = *gm()->levelData;
    EXPECT_EQ(SavedInt(G::GAME_RESULT_MODEL), 1);
    EXPECT_EQ(SavedInt(G::GAME_RESULT_STAR), 1);
    EXPECT_EQ(SavedInt(G::GAME_MODEL_CUR_ID), level.modelId);
    EXPECT_EQ(SavedString(G::GAME_MODEL_NAME), gd().popsicleModelsDict.Find(level.modelId)->modelName);
    EXPECT_EQ(SavedString(G::GAME_CUR_TASTE), level.tasteOrder);
    ASSERT_TRUE(gm()->curGaoLiang);
    EXPECT_TRUE(gm()->curGaoLiang->activeSelf());

    std::vector<int> order = Order();
    std::vector<float> pourX = gm()->emitterPosX;
    ASSERT_EQ(pourX.size(), order.size());
    for (size_t pour = 0; pour < order.size(); ++pour) {
        PickFlavour(order[pour]);
        EXPECT_NEAR(gm()->EmitterParent->transform()->localPosition().x, pourX[pour], 1e-4)
            << "pour " << pour;
        EXPECT_EQ(SavedInt(G::Game_RESULT_TASTE), static_cast<int>(pour + 1));
        Squeeze(gm()->EmitterTimes[pour] + 0.1f);
        EXPECT_EQ(phase(), GamePhase::Waiting);
        EXPECT_EQ(gm()->curEmitterIndex, static_cast<int>(pour + 1));
        if (pour + 1 < order.size()) {
            ASSERT_TRUE(WaitForFlavourButtons());
        }
    }
    EXPECT_EQ(SavedInt(G::Game_RESULT_TASTE), static_cast<int>(order.size()));
    EXPECT_EQ(SavedInt(G::GAME_RESULT_STAR), 2);
    EXPECT_TRUE(gm()->emitterPosX.empty());

    // The liquid lies in the mould's cavity.
    host.RunSeconds(1.5f);
    const engine::FluidSolver& fluid = gm()->os->solver();
    ASSERT_GT(fluid.ParticleCount(), 100u);
    engine::Vector3 rest = content::MouldRestPose().position;
    size_t inside = 0;
    for (size_t i = 0; i < fluid.ParticleCount(); ++i) {
        engine::Vector3 p = fluid.ParticlePosition(i) - rest;
        if (std::abs(p.x) < content::MOULD_TRAY_HALF_LENGTH &&
            std::abs(p.z) < content::MOULD_TRAY_HALF_WIDTH && p.y > 0 &&
            p.y < content::MOULD_TRAY_HEIGHT + 0.1f)
            ++inside;
    }
    EXPECT_GT(inside, fluid.ParticleCount() * 9 / 10) << "of " << fluid.ParticleCount() << " particles";
}

TEST_F(PlayMouldAndPour, AWrongMouldDrivesThePoursButScoresNothing) {
    SetSavedLevel(2);
    engine::Random::InitState(7);  // a draw that offers a wrong mould
    OpenTheBox();
    int button = MouldButton(false);
    ASSERT_GE(button, 0) << "every button shows the target mould with this seed";
    int chosen = ButtonModel(button);
    PickMould(button);
    const game::PopsicleModel& target = *gd().popsicleModelsDict.Find(TargetId());
    std::optional<game::RegionRecord> record =
        game::RegionRecord::Parse(gd().popsicleModelsDict.Find(chosen)->param_);
    ASSERT_TRUE(record);
    EXPECT_EQ(SavedInt(G::GAME_RESULT_MODEL), 0);
    EXPECT_EQ(SavedInt(G::GAME_RESULT_STAR), 0);
    EXPECT_EQ(SavedInt(G::GAME_MODEL_CUR_ID), chosen);
    EXPECT_EQ(gm()->emitterPosX, record->emitterPosX);
    EXPECT_EQ(gm()->EmitterTimes, record->emitterTimes);
    EXPECT_EQ(gm()->AddIceWaterMaxTime, record->maxPourTime);
    EXPECT_EQ(gm()->emitterSpeeds, target.emitterSpeeds);
    EXPECT_EQ(gm()->emitterSizes, target.emitterSizes);
    bool orderOfALevelOnIt = false;
    for (const auto& [id, level] : gd().levelDatasDict)
        if (level->modelId == chosen && level->tasteOrder == SavedString(G::GAME_CUR_TASTE))
            orderOfALevelOnIt = true;
    EXPECT_TRUE(orderOfALevelOnIt) << SavedString(G::GAME_CUR_TASTE);

    // Even the flavour the order asks for does not score on a wrong mould.
    PickFlavour(Order()[0]);
    EXPECT_EQ(SavedInt(G::Game_RESULT_TASTE), 0);
}

TEST_F(PlayMouldAndPour, AReleaseBeforeTheMarkContinuesAndALaterReleaseIsGraded) {
    SetSavedLevel(TWO_FLAVOUR_LEVEL);
    OpenTheBox();
    PickMould(MouldButton(true));
    PickFlavour(Order()[0]);
    ASSERT_FLOAT_EQ(gm()->EmitterTimes[0], 2.0f);
    Squeeze(1.0f);
    EXPECT_EQ(phase(), GamePhase::PourWater);
    EXPECT_NEAR(gm()->pourTime, 1.0f, 1e-3);
    EXPECT_TRUE(gm()->tapPanel->HoldToOpen->activeSelf());
    EXPECT_EQ(gm()->emitterPosX.size(), 2u);
    engine::GameObject* emitter = gm()->curEmitter.Get();

    engine::LogCapture log;
    Squeeze(1.2f);  // 2.2 s in all on a 2 s region
    EXPECT_EQ(gm()->curEmitter.Get(), emitter);
    EXPECT_NEAR(gm()->pourTime, 2.2f, 1e-3);
    EXPECT_EQ(phase(), GamePhase::Waiting);
    EXPECT_TRUE(log.Contains("pour 1 graded 93"));
    EXPECT_EQ(gm()->emitterPosX.size(), 1u);
}

TEST_F(PlayMouldAndPour, TheTimeCapEndsAPourWithoutAGradeAndNewColoursLowerIt) {
    SetSavedLevel(TWO_FLAVOUR_LEVEL);
    OpenTheBox();
    PickMould(MouldButton(true));
    float cap = gm()->AddIceWaterMaxTime;
    std::vector<int> order = Order();
    PickFlavour(order[0]);
    engine::LogCapture log;
    host.Press(ScenePoint());
    ASSERT_TRUE(WaitForPhase(GamePhase::Waiting, 5));
    // The first colour took 0.15 s off the cap; the pour ended in the first frame past it.
    EXPECT_FLOAT_EQ(gm()->AddIceWaterMaxTime, cap - 0.15f);
    EXPECT_GT(gm()->pourTime, cap - 0.15f);
    EXPECT_LE(gm()->pourTime, cap - 0.15f + STEP * 1.5f);
    EXPECT_TRUE(gm()->isFinishPour);
    host.Release(ScenePoint());
    host.RunFrames(2);
    EXPECT_FALSE(log.Contains("graded"));
    EXPECT_EQ(gm()->curEmitterIndex, 1);

    // A second, different colour lowers the cap again; the same colour again would not.
    ASSERT_TRUE(WaitForFlavourButtons());
    std::string firstName = gd().popsiclesDict.Find(order[0])->popsicleTasteName;
    PickFlavour(order[0], false);
    bool sameColour = gm()->pickedColors.back() == gm()->pickedColors.front();
    Squeeze(0.5f);
    EXPECT_FLOAT_EQ(gm()->AddIceWaterMaxTime, sameColour ? cap - 0.15f : cap - 0.3f);
}

// The bottle never runs dry: on every mould, each pour held to its time cap streams liquid up to
// the cap.
class PlayPourToTheCap : public PlayMouldAndPour, public ::testing::WithParamInterface<const char*> {
  protected:
    /// The first configured level built on mould `name`, or 0.
    static int FirstLevelOn(const std::string& name) {
        const game::GameData& gd = *G::dc().gd;
        for (const auto& level : gd.levelDatas)
            if (auto model = gd.popsicleModelsDict.Find(level->modelId); model && model->modelName == name)
                return level->id;
        return 0;
    }
};

TEST_P(PlayPourToTheCap, AHoldToTheCapStreamsUntilTheCap) {
    const int level = FirstLevelOn(GetParam());
    ASSERT_GT(level, 0) << "no level on " << GetParam();
    SetSavedLevel(level);
    OpenTheBox();
    PickMould(MouldButton(true));
    ASSERT_EQ(SavedString(G::GAME_MODEL_NAME), GetParam());
    std::vector<int> order = Order();
    for (size_t pour = 0; pour < order.size(); ++pour) {
        SCOPED_TRACE("pour " + std::to_string(pour + 1));
        if (pour > 0) {
            ASSERT_TRUE(WaitForFlavourButtons());
        }
        PickFlavour(order[pour]);
        auto* emitter = gm()->curEmitter->GetComponent<engine::FluidEmitterComponent>();
        ASSERT_NE(emitter, nullptr);
        // (pour time, particles emitted) after every frame of the hold.
        std::vector<std::pair<float, int>> samples;
        host.Press(ScenePoint());
        while (phase() == GamePhase::PourWater && samples.size() < 600) {
            host.RunFrames(1);
            samples.emplace_back(gm()->pourTime, emitter->emittedCount());
        }
        host.Release(ScenePoint());
        host.RunFrames(1);
        ASSERT_TRUE(gm()->isFinishPour) << "the time cap ended the pour";
        ASSERT_GT(samples.size(), 12u);
        const float cap = gm()->AddIceWaterMaxTime;
        EXPECT_GT(samples.back().first, cap);
        // The stream in the last tenth of a second before the cap against its average rate.
        const auto& [endTime, endCount] = samples[samples.size() - 2];
        auto lastTenth = std::find_if(samples.begin(), samples.end(),
                                      [&](const auto& sample) { return sample.first >= endTime - 0.1f; });
        const int emittedLate = endCount - lastTenth->second;
        const float averagePerTenth = static_cast<float>(endCount) / endTime * (endTime - lastTenth->first);
        EXPECT_GT(emittedLate, averagePerTenth * 0.5f)
            << emitter->emittedCount() << " particles emitted in " << endTime << " s, " << emittedLate
            << " of them in the last " << endTime - lastTenth->first << " s before the cap of " << cap
            << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Moulds, PlayPourToTheCap,
                         ::testing::Values("Model1", "Model2", "Model3", "Model4", "Model5", "Model6"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace playtest
