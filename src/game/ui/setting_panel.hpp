#pragma once
// The settings dialog: a sound switch and a vibration switch, kept as the saved flags "Audio" and
// "Haptic" (1 or absent: on). Switching sound silences or resumes the game's loops at once; the
// haptics service reads "Haptic" before every pulse.

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/core/texture2d.hpp"

namespace engine {
class Image;
}

namespace game {

class SettingPanel : public engine::Behaviour {
  public:
    /// Every scene reference below is required.
    void CheckReferences() override;
    // Scene data.
    engine::Handle<engine::GameObject> SettingPanelObj;
    engine::Handle<engine::Image> soundImg;
    engine::Handle<engine::Image> shakeImg;
    std::shared_ptr<engine::Sprite> SoundOn, SoundOff;
    std::shared_ptr<engine::Sprite> ShakeOn, ShakeOff;

    void SettingBtnOnClick();
    void SoundBtnOnClick();
    void ShakeBtnOnClick();
    void CloseBtnOnClick();

  private:
    void ShowSwitches();
};

}  // namespace game
