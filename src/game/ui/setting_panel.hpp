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
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    // Scene data.
    engine::Handle<engine::GameObject> SettingPanelObj;  // the settings dialog
    engine::Handle<engine::Image> soundImg;
    engine::Handle<engine::Image> shakeImg;  // the vibration switch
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
