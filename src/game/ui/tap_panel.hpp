#pragma once
// The in-game panel of one level: caption, coins, the hold prompt, the ordered lolly, the choice
// buttons for moulds, flavours and toppings, the step buttons and the result panel. Choice buttons
// tell the level controller what they stand for through saved keys written here.

#include <memory>
#include <string>

#include "engine/core/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/routine.hpp"
#include "game/data/game_data.hpp"

namespace engine {
class Image;
class Text;
class Button;
}  // namespace engine

namespace game {

class TapPanel : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    // Scene data.
    engine::Handle<engine::GameObject> results;           // the result panel
    engine::Handle<engine::GameObject> EmitterButtons;    // the flavour buttons
    engine::Handle<engine::GameObject> ModelButtons;      // the mould buttons
    engine::Handle<engine::GameObject> SeasoningButtons;  // the topping buttons
    engine::Handle<engine::GameObject> targetPopsicleBg;  // the card of the ordered lolly
    engine::Handle<engine::GameObject> HoldToOpen;  // the hold prompt ("TAP TO PLAY", "HOLD TO SQUEEZE", …)
    engine::Handle<engine::GameObject> emitterTag;  // the tag at the bottle's nozzle
    engine::Handle<engine::GameObject> gapFiller;   // the dim backdrop behind the result
    engine::Handle<engine::GameObject> tasteTipsGroup;         // the pour gauge with its flavour icon
    engine::Handle<engine::GameObject> Coin;                   // the coin counter
    engine::Handle<engine::GameObject> Level;                  // the level caption
    engine::Handle<engine::GameObject> OpenMouldSliderParent;  // the opening-time slider
    engine::Handle<engine::GameObject> failPanel;              // the failure panel
    engine::Handle<engine::GameObject> FinishOpenBtn;          // the open button of the opening window
    engine::Handle<engine::Image> targetPopsicleIcon;          // the ordered lolly's picture
    engine::Handle<engine::Image> finger;                      // the pointing hand of the first prompt
    engine::Handle<engine::Image> mask;                        // the dim layer behind the failure panel
    engine::Handle<engine::Text> levelText;
    engine::Handle<engine::Text> coinsText;
    engine::Handle<engine::Text> tasteTips;            // "choose a flavour"
    engine::Handle<engine::Text> modelTips;            // "choose a mould"
    engine::Handle<engine::Button> toNextBtn;          // step button: close the lid
    engine::Handle<engine::Button> toAddSeasoningBtn;  // step button: on to the toppings
    engine::Handle<engine::Button> toAddCuiPiBtn;  // step button: the dip is done (脆皮, the chocolate coat)

    void Awake() override;

    /// Hides the panel and puts every widget in its start state; fills the mould and topping
    /// buttons and the ordered lolly's picture.
    void OnInit();
    void InitModelUI();
    void InitSeasoningUI();
    void InitTargetPopsicle();
    /// Fills the flavour buttons for pour `index`, with the right flavour on one of them.
    void InitPopsicleUI(int index);
    void TasteTipsGroupShow(bool enable);
    void EmitterTagEnable(bool isOn);
    void SetCoins(bool play);
    /// The sprite name on the icon (first child) of button `index` of a group.
    static std::string GetSpriteName(engine::Transform* buttonGroup, int index);

    /// Pops a step button in (scale 1.2, then 1) or sends it away (scale 0, still active).
    void ToButtonShowAni(engine::Transform* buttonTrans, bool isEnable);
    void toAddSeasoning(bool isCome);
    void toNext(bool isCome);
    void toAddCuiPi(bool isCome);

    /// Shows the hold prompt with "HOLD TO DIP" below the lolly.
    void shouCuiPiOperate();
    void SettingTasteTipIcon(const std::string& tasteName);
    void SettingTastTipFillValue(float fillValue);
    float GetTasteTipsFillValue() const;
    /// Each child of `parent` floats up, then drops below where it started while its image fades.
    void ClickButtonAni(engine::Transform* parent);

    /// Moves the opening-time slider's cursor to `timeValue` (fraction of the window).
    void SettingOpenMouldTimeSlider(float timeValue);

    /// Opens the result panel: pauses the music, runs the panel's sequence and fades it in.
    void OnResult();
    /// Fades the result panel in over FADE_DURATION through its canvas group.
    engine::Routine FadeIn();

    /// The text label on the hold prompt's first child.
    engine::Text* HoldToOpenText() const;

    static constexpr float FADE_DURATION = 1.0f;
    /// Where the step buttons wait, and where the prompt stands in the topping and dip steps.
    static constexpr float STEP_BUTTON_Y = -477.0f;
    static constexpr float LOW_PROMPT_Y = -479.0f;

  private:
    std::shared_ptr<LevelData> levelData;
    engine::Handle<engine::Animator> coinsAnim;
};

}  // namespace game
