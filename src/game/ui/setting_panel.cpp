#include "game/ui/setting_panel.hpp"

#include <string_view>

#include "engine/gui/image.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/store/save_store.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/data/g.hpp"
#include "game/scene/wiring.hpp"

namespace game {

using engine::SaveStore;

namespace {

static_assert(std::string_view(G::Haptic) == engine::Haptics::SETTING_KEY,
              "the vibration switch and the haptics service share one saved flag");

/// A switch is on only when its flag is exactly 1; any other stored value reads as off.
bool IsOn(const char* key) {
    return SaveStore::GetInt(key, 1) == 1;
}

}  // namespace

// The vibration switch asks the haptics service, so that it shows what the pulses do.
void SettingPanel::ShowSwitches() {
    soundImg->sprite = IsOn(G::AUDIO) ? SoundOn : SoundOff;
    shakeImg->sprite = engine::Haptics::Enabled() ? ShakeOn : ShakeOff;
}

void SettingPanel::SettingBtnOnClick() {
    SettingPanelObj->SetActive(true);
    ShowSwitches();
}

void SettingPanel::SoundBtnOnClick() {
    bool wasOn = IsOn(G::AUDIO);
    SaveStore::SetInt(G::AUDIO, wasOn ? 0 : 1);
    if (auto* audio = AudioManager::instance.Get()) audio->StopAudio(wasOn);
    ShowSwitches();
}

void SettingPanel::ShakeBtnOnClick() {
    SaveStore::SetInt(G::Haptic, engine::Haptics::Enabled() ? 0 : 1);
    ShowSwitches();
}

void SettingPanel::CloseBtnOnClick() {
    SettingPanelObj->SetActive(false);
}

void SettingPanel::CheckReferences() {
    RequireWired(*this, "SettingPanel", {REQUIRED(SettingPanelObj), REQUIRED(soundImg), REQUIRED(shakeImg)});
}

}  // namespace game
