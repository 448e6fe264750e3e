/*
 * Checks that the sound and vibration switches agree in three places: the saved value, the picture
 * shown and what the audio and haptics recorders pick up. The tests call the click handlers
 * directly and then read all three. The recorders gather events from everything that runs, so they
 * are cleared just before the step being measured.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/haptics/haptics.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/ui/setting_panel.hpp"
#include "ui_fixture.hpp"

using engine::AudioEventKind;
using engine::SaveStore;
using game::G;

namespace uitest {

namespace {

// Works on a local copy of the recorded events, so both ends of the range belong to the same list.
size_t CountKind(AudioEventKind kind) {
    auto events = engine::Audio::Recorded();
    return static_cast<size_t>(std::count_if(events.begin(), events.end(),
                                             [kind](const engine::AudioEvent& e) { return e.kind == kind; }));
}

}  // namespace

class SettingPanelTest : public PanelTest {
  protected:
    game::SettingPanel* settings() { return Part<game::SettingPanel>("TapPanel/SettingPanel"); }
};

TEST_F(SettingPanelTest, OpeningShowsTheSavedSwitchesAndClosingHidesTheDialog) {
    ASSERT_NE(settings(), nullptr);
    SaveStore::SetInt(G::AUDIO, 0);
    SaveStore::SetInt(G::Haptic, 7);  // anything but 1 reads as off
    // The pictures are refreshed on opening, which is why the values are stored first and the
    // dialog is closed and opened again for the second half.
    settings()->SettingBtnOnClick();
    EXPECT_TRUE(settings()->SettingPanelObj->activeSelf());
    EXPECT_EQ(settings()->soundImg->sprite, settings()->SoundOff);
    EXPECT_EQ(settings()->shakeImg->sprite, settings()->ShakeOff);
    settings()->CloseBtnOnClick();
    EXPECT_FALSE(settings()->SettingPanelObj->activeSelf());
    SaveStore::SetInt(G::AUDIO, 1);
    SaveStore::SetInt(G::Haptic, 1);
    settings()->SettingBtnOnClick();
    EXPECT_EQ(settings()->soundImg->sprite, settings()->SoundOn);
    EXPECT_EQ(settings()->shakeImg->sprite, settings()->ShakeOn);
}

TEST_F(SettingPanelTest, SoundSwitchSilencesAndResumesAtOnce) {
    game::AudioManager* audio = game::AudioManager::instance.Get();
    ASSERT_NE(audio, nullptr);
    // Gives the ambient loops time to start; otherwise there would be nothing to pause.
    host.RunFrames(2);
    engine::Audio::ClearRecorded();
    settings()->SoundBtnOnClick();
    // The fallback of -1 tells a saved 0 from a key that was never written.
    EXPECT_EQ(SaveStore::GetInt(G::AUDIO, -1), 0);
    EXPECT_EQ(settings()->soundImg->sprite, settings()->SoundOff);
    EXPECT_GE(CountKind(AudioEventKind::Pause), 2u);  // the ambient loops stop at once
    engine::Audio::ClearRecorded();
    audio->PlaySfx(audio->buttonClick, 0, 1);
    // An effect may be recorded as either kind, so both are added up. While sound is off a request
    // must leave no trace, not merely play quietly.
    EXPECT_EQ(CountKind(AudioEventKind::OneShot) + CountKind(AudioEventKind::Play), 0u);

    settings()->SoundBtnOnClick();
    EXPECT_EQ(SaveStore::GetInt(G::AUDIO, -1), 1);
    EXPECT_EQ(settings()->soundImg->sprite, settings()->SoundOn);
    // Pause is counted for at least two loops above, and at least two must come back here, whether
    // they are resumed or started afresh.
    EXPECT_GE(CountKind(AudioEventKind::Resume) + CountKind(AudioEventKind::Play), 2u);
    engine::Audio::ClearRecorded();
    audio->PlaySfx(audio->buttonClick, 0, 1);
    EXPECT_EQ(CountKind(AudioEventKind::OneShot) + CountKind(AudioEventKind::Play), 1u);
}

TEST_F(SettingPanelTest, VibrationSwitchGatesEveryPulse) {
    engine::Haptics::ClearRecorded();
    settings()->ShakeBtnOnClick();
    EXPECT_EQ(SaveStore::GetInt(G::Haptic, -1), 0);
    EXPECT_EQ(settings()->shakeImg->sprite, settings()->ShakeOff);
    // The pulse is asked for directly from the engine, so the switch has to hold for every caller
    // and not just for the game's own code.
    engine::Haptics::Pulse(0.5f);
    EXPECT_TRUE(engine::Haptics::Recorded().empty());
    settings()->ShakeBtnOnClick();
    EXPECT_EQ(SaveStore::GetInt(G::Haptic, -1), 1);
    engine::Haptics::Pulse(0.5f);
    EXPECT_EQ(engine::Haptics::Recorded().size(), 1u);
}

// What the vibration switch shows is what the pulses do, for every stored value.
TEST_F(SettingPanelTest, TheVibrationSwitchShowsWhetherPulsesAreGiven) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    // The absent key must come first, since each turn ends with a click that writes it. Absent and
    // 1 mean on; 0, 2 and -1 all mean off.
    for (const Case& c :
         {Case{std::nullopt, true}, Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : std::string("absent"));
        if (c.stored)
            SaveStore::SetInt(G::Haptic, *c.stored);
        else
            ASSERT_FALSE(SaveStore::HasKey(G::Haptic)) << "the first row is a fresh install";
        settings()->SettingBtnOnClick();
        EXPECT_EQ(settings()->shakeImg->sprite, c.on ? settings()->ShakeOn : settings()->ShakeOff);
        // Cleared after opening the dialog and before the pulse, so the count is that of this one
        // pulse.
        engine::Haptics::ClearRecorded();
        engine::Haptics::Pulse(0.5f);
        EXPECT_EQ(engine::Haptics::Recorded().size(), c.on ? 1u : 0u);
        // The switch turns what it showed into its opposite.
        settings()->ShakeBtnOnClick();
        // A click stores only 0 or 1: from a stored 2, which shows as off, it goes to 1 and not to
        // some other value.
        EXPECT_EQ(SaveStore::GetInt(G::Haptic, -1), c.on ? 0 : 1);
    }
}

}  // namespace uitest
