/*
 * Checks the play panel through widget paths: that the widgets exist, that taps land on the
 * intended ones, and that the settings, result and failure buttons have their effect. Each test
 * boots the game itself and, apart from the existence check, waits for StartOpenMould before it
 * touches the panel. The result and failure panels are brought up directly through the game
 * manager's panel, so no level has to be played. Saved integers, the phase and a handle to the old
 * manager then show what a click did.
 */
#include "engine/core/game_object.hpp"
#include "engine/gui/image.hpp"
#include "engine/haptics/haptics.hpp"
#include "game/ui/tap_panel.hpp"
#include "play_fixture.hpp"

namespace playtest {

namespace {

/// Every widget the level's steps use, by its path under the canvas.
const char* const PANEL_WIDGETS[] = {"TapPanel/Level/levelText",
                                     "TapPanel/Coin/coinsText",
                                     "TapPanel/HoldToOpen/label",
                                     "TapPanel/HoldToOpen/finger",
                                     "TapPanel/targetPopsicleBg/targetPopsicleIcon",
                                     "TapPanel/ModelButtons/0/icon",
                                     "TapPanel/ModelButtons/2/icon",
                                     "TapPanel/EmitterButtons/0/icon",
                                     "TapPanel/EmitterButtons/2/icon",
                                     "TapPanel/SeasoningButtons/0/icon",
                                     "TapPanel/modelTips",
                                     "TapPanel/tasteTips",
                                     "TapPanel/emitterTag",
                                     "TapPanel/tasteTipsGroup/fillProgress",
                                     "TapPanel/tasteTipsGroup/tasteIcon",
                                     "TapPanel/OpenMouldSliderParent/greenTiao",
                                     "TapPanel/OpenMouldSliderParent/redTiao",
                                     "TapPanel/OpenMouldSliderParent/timeTiao",
                                     "TapPanel/OpenMouldSliderParent/goodImage",
                                     "TapPanel/FinishOpenBtn",
                                     "TapPanel/toNextBtn",
                                     "TapPanel/toAddSeasoningBtn",
                                     "TapPanel/toAddCuiPiBtn",
                                     "TapPanel/mask",
                                     "TapPanel/failPanel/replayBtn",
                                     "TapPanel/gapFiller",
                                     "TapPanel/results/top/resultLevelText",
                                     "TapPanel/results/top/starGroup/2/lit",
                                     "TapPanel/results/bottom/ProgressGroup/2/decText",
                                     "TapPanel/results/bottom/startCoinPos/addCoinText",
                                     "TapPanel/results/continueBtn",
                                     "TapPanel/results/resetBtn",
                                     "TapPanel/SettingPanel/SettingBtn",
                                     "TapPanel/SettingPanel/SettingPanelObj/card/SoundBtn",
                                     "TapPanel/SettingPanel/SettingPanelObj/card/ShakeBtn",
                                     "TapPanel/SettingPanel/SettingPanelObj/card/CloseBtn",
                                     "GuestTargerIcon/picture",
                                     "TasteInstructionParent"};

/// The widget a tap at the centre of `path` lands on belongs to that widget.
bool HitsItself(const std::string& path) {
    engine::GameObject* widget = engine::Gui::Find(path);
    auto centre = engine::Gui::ScreenCenter(path);
    engine::GameObject* hit = centre ? engine::Gui::Raycast(*centre) : nullptr;
    // The raycast may return a child such as a button's icon, so descendants count as well. A
    // missing widget, a path with no centre or a ray that meets nothing gives false.
    return widget && hit && (hit == widget || hit->transform()->IsChildOf(widget->transform()));
}

}  // namespace

TEST_F(PlayTest, PlayPanelHasEveryWidgetOfTheLevel) {
    Boot();
    // EXPECT keeps the loop going, so one run names every missing path.
    for (const char* path : PANEL_WIDGETS)
        EXPECT_NE(engine::Gui::Find(path), nullptr) << path;
}

TEST_F(PlayTest, PlayPanelLeavesTheViewFreeForHolds) {
    Boot();
    ASSERT_TRUE(WaitForPhase(game::GamePhase::StartOpenMould));
    // Null means that no widget lies under the point the tests tap and hold.
    EXPECT_EQ(engine::Gui::Raycast(ScenePoint()), nullptr);
    Tap(ScenePoint());
    ASSERT_TRUE(WaitForPhase(game::GamePhase::ChooseWater, 5));
    // Checked again because the mould buttons are on offer in this phase and must not cover the
    // hold point either.
    EXPECT_EQ(engine::Gui::Raycast(ScenePoint()), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(HitsItself("TapPanel/ModelButtons/" + std::to_string(i))) << i;
}

TEST_F(PlayTest, PlayPanelSettingsSwitchesWorkThroughClicks) {
    Boot();
    ASSERT_TRUE(WaitForPhase(game::GamePhase::StartOpenMould));
    ASSERT_TRUE(Click("TapPanel/SettingPanel/SettingBtn"));
    ASSERT_TRUE(engine::Gui::Find("TapPanel/SettingPanel/SettingPanelObj")->activeSelf());
    // While the dialog is open the view takes no taps.
    EXPECT_NE(engine::Gui::Raycast(ScenePoint()), nullptr);

    ASSERT_TRUE(Click("TapPanel/SettingPanel/SettingPanelObj/card/SoundBtn"));
    // The fallback of -1 differs from 0, so a click that saved nothing fails here instead of
    // passing as "off".
    EXPECT_EQ(SavedInt("Audio", -1), 0);
    ASSERT_TRUE(Click("TapPanel/SettingPanel/SettingPanelObj/card/ShakeBtn"));
    EXPECT_EQ(SavedInt("Haptic", -1), 0);
    // Drops pulses recorded earlier, so the empty list below speaks only for the pulse sent after
    // the switch went off.
    engine::Haptics::ClearRecorded();
    engine::Haptics::Pulse(1.0f);
    EXPECT_TRUE(engine::Haptics::Recorded().empty());

    ASSERT_TRUE(Click("TapPanel/SettingPanel/SettingPanelObj/card/CloseBtn"));
    // Find has to return the object while it is inactive too, since the result is dereferenced
    // here.
    EXPECT_FALSE(engine::Gui::Find("TapPanel/SettingPanel/SettingPanelObj")->activeSelf());
    // The clicks inside the dialog must not have counted as the tap that starts the level; the
    // next tap on the view does.
    EXPECT_EQ(phase(), game::GamePhase::StartOpenMould);
    Tap(ScenePoint());
    EXPECT_EQ(phase(), game::GamePhase::ChooseModel);
}

TEST_F(PlayTest, PlayPanelResultButtonsContinueAndReplay) {
    Boot();
    ASSERT_TRUE(WaitForPhase(game::GamePhase::StartOpenMould));
    gm()->tapPanel->OnResult();
    ASSERT_TRUE(WaitUntil([] { return engine::Gui::Find("TapPanel/results/resetBtn")->activeSelf(); }, 4));
    host.RunSeconds(0.5f);
    ASSERT_TRUE(HitsItself("TapPanel/results/resetBtn"));
    // The handle turns false once its manager is destroyed, which tells a real scene reload from a
    // panel that merely closed. It must be taken before the click, as gm() gives the new manager
    // afterwards.
    engine::Handle<game::GameManager> before = gm();
    ASSERT_TRUE(Click("TapPanel/results/resetBtn"));
    host.RunFrames(2);
    EXPECT_FALSE(before) << "the scene was not reloaded";
    // Replay must not advance the level: 1 is also the fallback, so an unsaved level passes too.
    EXPECT_EQ(SavedInt(game::G::GAME_LEVEL, 1), 1);
    ASSERT_TRUE(WaitForPhase(game::GamePhase::StartOpenMould, 3));

    // The reload replaced the manager, so the result panel is raised anew on the current one.
    gm()->tapPanel->OnResult();
    ASSERT_TRUE(WaitUntil([] { return engine::Gui::Find("TapPanel/results/continueBtn")->activeSelf(); }, 4));
    host.RunSeconds(1.0f);
    ASSERT_TRUE(Click("TapPanel/results/continueBtn"));
    host.RunFrames(2);
    // Continue moves from level 1 to 2, both in the saved value and in the level data the new
    // scene loaded.
    EXPECT_EQ(SavedInt(game::G::GAME_LEVEL, 1), 2);
    EXPECT_EQ(gm()->levelData->id, 2);
}

TEST_F(PlayTest, PlayPanelFailurePanelReplaysTheLevel) {
    Boot();
    ASSERT_TRUE(WaitForPhase(game::GamePhase::StartOpenMould));
    // Mask and panel are switched on by hand, standing in for a failed pour or opening, so only
    // the replay button's own effect is tested.
    gm()->tapPanel->mask->gameObject()->SetActive(true);
    gm()->tapPanel->failPanel->SetActive(true);
    engine::Handle<game::GameManager> before = gm();
    ASSERT_TRUE(Click("TapPanel/failPanel/replayBtn"));
    host.RunFrames(2);
    EXPECT_FALSE(before) << "the scene was not reloaded";
    EXPECT_EQ(SavedInt(game::G::GAME_LEVEL, 1), 1);
    ASSERT_TRUE(WaitForPhase(game::GamePhase::StartOpenMould, 3));
}

}  // namespace playtest
