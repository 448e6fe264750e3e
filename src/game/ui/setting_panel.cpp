#include "game/ui/setting_panel.hpp"

#include "engine/gui/image.hpp"
#include "engine/store/save_store.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/data/g.hpp"

namespace game {

using engine::SaveStore;

namespace {

/// A switch is on only when its flag is exactly 1; any other stored value reads as off.
bool IsOn(const char* key) {
    return SaveStore::GetInt(key, 1) == 1;
}

}  // namespace

void SettingPanel::ShowSwitches() {
    if (auto* image = soundImg.Get()) image->sprite = IsOn(G::AUDIO) ? SoundOn : SoundOff;
    if (auto* image = shakeImg.Get()) image->sprite = IsOn(G::Haptic) ? ShakeOn : ShakeOff;
}

void SettingPanel::SettingBtnOnClick() {
    if (auto* dialog = SettingPanelObj.Get()) dialog->SetActive(true);
    ShowSwitches();
}

void SettingPanel::SoundBtnOnClick() {
    bool wasOn = IsOn(G::AUDIO);
    SaveStore::SetInt(G::AUDIO, wasOn ? 0 : 1);
    if (auto* audio = AudioManager::instance.Get()) audio->StopAudio(wasOn);
    ShowSwitches();
}

void SettingPanel::ShakeBtnOnClick() {
    SaveStore::SetInt(G::Haptic, IsOn(G::Haptic) ? 0 : 1);
    ShowSwitches();
}

void SettingPanel::CloseBtnOnClick() {
    if (auto* dialog = SettingPanelObj.Get()) dialog->SetActive(false);
}

}  // namespace game
