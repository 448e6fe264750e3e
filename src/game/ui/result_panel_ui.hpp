#pragma once
// The end-of-level screen: the level caption, the ordered lolly, three score bars (shape, flavour,
// dip) with a star mark each, the row of stars, the coin reward with coins flying to the counter,
// and the continue and replay buttons. It turns the level's saved results into the star count and
// the reward, and saves the coin total as soon as the reward is paid.

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Image;
class Text;
class Button;
}  // namespace engine

namespace game {

class ProgressController;

class ResultPanelUI : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    /// Length of each bar's fill, and the wait before the first one.
    static constexpr float BAR_DURATION = 0.5f;
    /// Coins paid per star, and the coin value that one flying coin stands for.
    static constexpr int COINS_PER_STAR = 300;
    static constexpr int COINS_PER_FLYING_COIN = 50;
    static constexpr float COIN_FLIGHT_TIME = 0.8f;

    // Scene data.
    engine::Handle<engine::GameObject> startCoinPos;   // the reward's coins: where they fly from
    engine::Handle<engine::GameObject> targetCoinPos;  // the coin counter: where they fly to
    engine::Handle<engine::GameObject> starGroup;      // the star slots, one lit per star earned
    engine::Handle<engine::GameObject> ProgressGroup;  // the bars: shape (mould), flavour, dip
    engine::Handle<engine::Text> resultLevelText;
    engine::Handle<engine::Text> addCoinText;  // the reward's amount
    engine::Handle<engine::Image> targetPopsicleIcon;
    engine::Handle<engine::Button> continueBtn;
    engine::Handle<engine::Button> resetBtn;  // replay the level

    /// Runs the whole sequence: caption, picture, bars, stars, then reward and buttons.
    void OnInit();
    void SettingProgress();
    void SettingLevelReward();
    void FlyCoins(int count);
    void HapticsInvoke();
    void SetCoinText();
    engine::Routine ButtonShowInvoke();

    /// The coins paid for a star count (at least 1), and how many coins fly for a reward.
    static int RewardFor(int stars);
    static int FlyingCoinsFor(int reward);

  private:
    ProgressController* Bar(int index) const;
    float tasteRatio_ = 0;
};

}  // namespace game
