/*
 * Shows a finished level's scores, pays its reward and brings in the buttons. OnInit fills the
 * texts and hides what comes later, then SettingProgress reads the saved results, marks the stars
 * and fills the bars one by one. The end of the last bar calls SettingLevelReward, which saves
 * coins and level before FlyCoins launches the coins and schedules the haptics, the counter
 * refresh and the buttons. This chain must run once per finished level, since it can add a star to
 * the saved count and adds the reward to the saved coins.
 */
#include "game/ui/result_panel_ui.hpp"

#include <algorithm>
#include <string>

#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/button.hpp"
#include "engine/gui/image.hpp"
#include "engine/gui/raw_image.hpp"
#include "engine/gui/text.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/store/save_store.hpp"
#include "engine/tween/tweens.hpp"
#include "game/data/g.hpp"
#include "game/data/game_data.hpp"
#include "game/data/saved_progress.hpp"
#include "game/flow/game_manager.hpp"
#include "game/scene/wiring.hpp"
#include "game/ui/fly_coin.hpp"
#include "game/ui/progress_controller.hpp"
#include "game/ui/tap_panel.hpp"

namespace game {

using engine::SaveStore;
using engine::Tweens;

namespace {

void SetShown(engine::Image* image, bool shown) {
    if (image) image->gameObject()->SetActive(shown);
}

/// Tweens a bar's fill amount from where it stands to `to`.
engine::Tween FillTo(engine::Image* bar, float to, float duration) {
    // The tween may outlast the bar, so the getter and setter both go through a handle: a lost bar
    // reads as 0 and ignores writes.
    engine::Handle<engine::Image> handle = bar;
    return Tweens::FloatOf(
        bar, [handle] { return handle ? handle->fillAmount() : 0.0f; },
        [handle](float v) {
            if (auto* image = handle.Get()) image->SetFillAmount(v);
        },
        to, duration);
}

}  // namespace

int ResultPanelUI::RewardFor(int stars) {
    // A level finished without stars still pays one coin.
    return std::max(1, stars * COINS_PER_STAR);
}

int ResultPanelUI::FlyingCoinsFor(int reward) {
    // The division rounds down, so a small reward would give no coins at all without the lower
    // limit of 1.
    return std::max(1, reward / COINS_PER_FLYING_COIN);
}

ProgressController* ResultPanelUI::Bar(int index) const {
    engine::Transform* group = ProgressGroup->transform();
    // A group with too few bars gives null, and SettingProgress then skips that bar.
    if (index >= group->childCount()) return nullptr;
    return group->GetChild(index)->gameObject()->GetComponent<ProgressController>();
}

void ResultPanelUI::OnInit() {
    // The buttons stay hidden until ButtonShowInvoke, which runs after the outcome is saved, so
    // the player cannot use them before the reward is paid.
    continueBtn->gameObject()->SetActive(false);
    resetBtn->gameObject()->SetActive(false);
    startCoinPos->SetActive(false);
    resultLevelText->SetText("Level " + std::to_string(SavedLevel()));
    GameManager* manager = GameManager::instance.Get();
    if (manager && manager->levelData)
        targetPopsicleIcon->sprite = engine::Resources::Load<engine::Sprite>(
            "SpritePrefab/TargetPopsicle/" + manager->levelData->targetIconName);
    SettingProgress();
}

void ResultPanelUI::SettingProgress() {
    GameManager* manager = GameManager::instance.Get();
    std::shared_ptr<LevelData> level = manager ? manager->levelData : nullptr;
    ProgressController* shape = Bar(0);
    ProgressController* taste = Bar(1);
    ProgressController* dip = Bar(2);

    bool rightMould = SaveStore::GetInt(G::GAME_RESULT_MODEL, 0) == 1;
    if (shape) SetShown(shape->starImage.Get(), rightMould);

    // The order always has at least one part, so the ratio is defined.
    size_t pours = level ? SplitText(level->tasteOrder, ',').size() : 1;
    tasteRatio_ = static_cast<float>(SaveStore::GetInt(G::Game_RESULT_TASTE, 0)) / static_cast<float>(pours);
    // Equal counts divide to exactly 1, so comparing floats for equality works here; 2 out of 3
    // gives about 0.67 and no star.
    if (taste) SetShown(taste->starImage.Get(), tasteRatio_ == 1.0f);

    if (dip)
        if (auto* caption = dip->decText.Get())
            caption->SetText(level && level->sauceType != 0 ? "DIP" : "ADEQUACY");
    float dipScore = SaveStore::GetFloat(G::GAME_CUR_CUIPI_SCORE, 0);
    // The dip's star joins the saved count here, so this must stay above the read of stars below
    // and before the reward is worked out from the same count.
    if (dipScore == 0) SaveStore::SetInt(G::GAME_RESULT_STAR, SaveStore::GetInt(G::GAME_RESULT_STAR, 0) + 1);
    if (dip) SetShown(dip->starImage.Get(), dipScore == 0);

    int stars = SaveStore::GetInt(G::GAME_RESULT_STAR, 0);
    engine::Transform* slots = starGroup->transform();
    for (int k = 0; k < slots->childCount(); ++k) {
        engine::Transform* slot = slots->GetChild(k);
        // Stars are only switched on here, so the slots have to start unlit.
        if (k < stars && slot->childCount() > 0) slot->GetChild(0)->gameObject()->SetActive(true);
    }

    // The three bars fill one after another, then the reward is paid.
    engine::Handle<ResultPanelUI> self = this;
    // The callbacks run long after this method returns, so they hold handles and check them again.
    engine::Handle<ProgressController> tasteBar = taste, dipBar = dip;
    // The steps are built from last to first, because each one captures the step that follows it.
    auto payReward = [self] {
        if (auto* panel = self.Get()) panel->SettingLevelReward();
    };
    auto fillDip = [dipBar, dipScore, payReward] {
        engine::Image* fill = dipBar ? dipBar->fillImage.Get() : nullptr;
        // A missing bar passes straight on to the next step instead of breaking the chain, so the
        // reward is still paid.
        if (!fill) return payReward();
        // The dip score counts against the player: 0 fills the bar, 0.25 fills it to 0.75.
        FillTo(fill, 1 - dipScore, BAR_DURATION).OnComplete(payReward);
    };
    auto fillTaste = [tasteBar, self, fillDip] {
        engine::Image* fill = tasteBar ? tasteBar->fillImage.Get() : nullptr;
        if (!fill || !self) return fillDip();
        FillTo(fill, self->tasteRatio_, BAR_DURATION).OnComplete(fillDip);
    };
    engine::Image* shapeFill = shape ? shape->fillImage.Get() : nullptr;
    if (!shapeFill) {
        fillTaste();
        return;
    }
    // A wrong mould still runs a tween, to 0, so the taste bar starts at the same moment either
    // way.
    FillTo(shapeFill, rightMould ? 1.0f : 0.0f, BAR_DURATION).SetDelay(BAR_DURATION).OnComplete(fillTaste);
}

void ResultPanelUI::SettingLevelReward() {
    startCoinPos->SetActive(true);
    int reward = RewardFor(SaveStore::GetInt(G::GAME_RESULT_STAR, 0));
    // The level's outcome is saved in one piece: the reward and the next level's number, so that
    // leaving the game here neither replays the level nor pays it twice. The counters stop at the
    // largest int instead of wrapping.
    int level = SavedLevel();
    {
        // The batch lives only to the end of this block, so both values are written and the batch
        // closed before Checkpoint is called.
        SaveStore::Batch outcome;
        SaveStore::SetInt(G::GAME_COIN, SaturatingAdd(SavedCoins(), reward));
        SaveStore::SetInt(G::GAME_LEVEL, SaturatingAdd(level, 1));
    }
    SaveStore::Checkpoint();
    // This is the number of the level just finished, read before the save raised it; calling
    // SavedLevel() here would give the next one.
    if (GameManager* manager = GameManager::instance.Get()) manager->outcomeSavedLevel = level;
    addCoinText->SetText(std::to_string(reward));
    FlyCoins(FlyingCoinsFor(reward));
}

void ResultPanelUI::FlyCoins(int count) {
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    engine::Vector3 from = startCoinPos->transform()->position();
    engine::Vector3 to = targetCoinPos->transform()->position();
    // Without a canvas no coin flies, but the counter refresh and the buttons below are still
    // scheduled, so the panel does not get stuck.
    for (int i = 0; i < count && canvas; ++i) {
        engine::GameObject* coin =
            engine::Resources::Instantiate("SpritePrefab/CoinRawImage", canvas->transform());
        if (!coin) break;
        if (auto* picture = coin->GetComponent<engine::RawImage>()) {
            // One of the four quarter frames of the coin texture.
            float u = G::Guess(0.5f) ? 0.5f : 0.0f;
            float v = G::Guess(0.5f) ? 0.0f : 0.5f;
            picture->uvRect = {u, v, 0.5f, 0.5f};
        }
        if (auto* flight = coin->GetComponent<FlyCoin>()) {
            flight->duration = COIN_FLIGHT_TIME;
            float range = flight->range;
            flight->startPos = from + engine::Vector3{engine::Random::Range(-range, range),
                                                      engine::Random::Range(-range, range), 0};
            flight->targetPos = to - engine::Vector3{10, 0, 0};
            // The coin waits at its start until its flight begins.
            coin->transform()->SetPosition(flight->startPos);
        }
        // There is one pulse per coin, near its landing but not tied to it: the coin draws its own
        // random start delay separately.
        Invoke("HapticsInvoke", COIN_FLIGHT_TIME + engine::Random::Range(0.0f, 0.2f),
               &ResultPanelUI::HapticsInvoke);
    }
    // The new total is already saved by now; the delay only decides when the counter shows it,
    // soon after the first coins are due.
    Invoke("SetCoinText", 0.9f, &ResultPanelUI::SetCoinText);
    StartCoroutine(ButtonShowInvoke());
}

void ResultPanelUI::HapticsInvoke() {
    engine::Haptics::Pulse(0.5f);
}

void ResultPanelUI::SetCoinText() {
    if (GameManager* manager = GameManager::instance.Get())
        if (TapPanel* panel = manager->tapPanel.Get()) panel->SetCoins(true);
}

engine::Routine ResultPanelUI::ButtonShowInvoke() {
    // Counted from the launch of the coins, not their landing: continue appears after 0.2 s and
    // reset after 0.4 s.
    co_await engine::Wait(0.2f);
    continueBtn->gameObject()->SetActive(true);
    co_await engine::Wait(0.2f);
    resetBtn->gameObject()->SetActive(true);
}

void ResultPanelUI::CheckReferences() {
    // The other methods use these members without a null check, so a new one used that way belongs
    // in this list too.
    RequireWired(*this, "ResultPanelUI",
                 {REQUIRED(startCoinPos), REQUIRED(targetCoinPos), REQUIRED(starGroup),
                  REQUIRED(ProgressGroup), REQUIRED(resultLevelText), REQUIRED(addCoinText),
                  REQUIRED(targetPopsicleIcon), REQUIRED(continueBtn), REQUIRED(resetBtn)});
}

}  // namespace game
