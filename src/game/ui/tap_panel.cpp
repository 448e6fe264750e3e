/*
 * Drives the widgets of one level's screen, from their start state to the result fade-in. OnInit
 * caches the level data first, then resets the widgets and fills the mould and topping buttons.
 * InitPopsicleUI fills the flavour buttons separately, for one pour at a time, and depends on the
 * saved mould choice. For moulds and flavours a pick is written both as an icon and as a saved key
 * ending in the button's index, so the two must change together. The gauge and slider calls
 * forward to controllers found on the widgets' objects, and OnResult hands over to ResultPanelUI.
 */
#include "game/ui/tap_panel.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/camera.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/texture2d.hpp"
#include "engine/core/time.hpp"
#include "engine/gui/button.hpp"
#include "engine/gui/canvas_group.hpp"
#include "engine/gui/image.hpp"
#include "engine/gui/text.hpp"
#include "engine/store/save_store.hpp"
#include "engine/tween/tweens.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/data/saved_progress.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/mould_slider_controller.hpp"
#include "game/scene/wiring.hpp"
#include "game/ui/result_panel_ui.hpp"
#include "game/ui/taste_tips_group_controller.hpp"

namespace game {

using engine::Log;
using engine::SaveStore;

namespace {

template <typename T>
void Show(const engine::Handle<T>& widget, bool visible) {
    // Decided at compile time: a GameObject is switched itself, while a component such as a Text
    // or Button switches the object it sits on.
    if constexpr (std::is_same_v<T, engine::GameObject>)
        widget->SetActive(visible);
    else
        widget->gameObject()->SetActive(visible);
}

/// The icon image of a choice button: the image on its first child.
engine::Image* IconOf(engine::Transform* button) {
    // GetChild(0) needs a child to exist, so a button without one yields null and SetIcon then
    // leaves it alone.
    if (!button || button->childCount() == 0) return nullptr;
    return button->GetChild(0)->gameObject()->GetComponent<engine::Image>();
}

void SetIcon(engine::Transform* button, const std::string& spritePath) {
    if (auto* icon = IconOf(button)) icon->sprite = engine::Resources::Load<engine::Sprite>(spritePath);
}

}  // namespace

void TapPanel::Awake() {
    // The animator is looked up on the counter text's own object; while this handle is empty,
    // SetCoins updates the number without animating.
    if (auto* text = coinsText.Get()) coinsAnim = text->gameObject()->GetComponent<engine::Animator>();
}

engine::Text* TapPanel::HoldToOpenText() const {
    engine::Transform* prompt = HoldToOpen->transform();
    // Callers have to accept null: a prompt without children has no label to write to.
    if (prompt->childCount() == 0) return nullptr;
    return prompt->GetChild(0)->gameObject()->GetComponent<engine::Text>();
}

void TapPanel::OnInit() {
    // Cached before anything else because InitModelUI and InitTargetPopsicle below read it; while
    // it is null they leave the mould buttons and the picture unset.
    if (auto* manager = GameManager::instance.Get()) levelData = manager->levelData;
    gameObject()->SetActive(false);
    Show(EmitterButtons, false);
    Show(ModelButtons, false);
    Show(SeasoningButtons, false);
    Show(mask, false);
    Show(gapFiller, false);
    Show(HoldToOpen, true);
    Show(tasteTips, false);
    Show(FinishOpenBtn, false);
    Show(modelTips, false);
    Show(finger, true);
    Show(failPanel, false);
    Show(toAddCuiPiBtn, false);
    Show(toAddSeasoningBtn, false);
    Show(toNextBtn, false);
    Show(results, false);
    Show(OpenMouldSliderParent, false);
    TasteTipsGroupShow(false);
    // The loop count of -1 keeps the prompt pulsing without end, between its present scale and
    // 1.1.
    engine::Tweens::Scale(HoldToOpen, engine::Vector3{1.1f, 1.1f, 1.1f}, 1.0f)
        .SetLoops(-1, engine::LoopType::Yoyo);
    if (auto* prompt = HoldToOpenText()) prompt->SetText("TAP TO PLAY");
    levelText->SetText("Level " + std::to_string(SavedLevel()));
    // These buttons were hidden above. Scale 0 is the start of their entrance: ToButtonShowAni
    // activates a button and grows it from here.
    for (auto* button : {toNextBtn.Get(), toAddSeasoningBtn.Get(), toAddCuiPiBtn.Get()}) {
        button->transform()->SetLocalPosition({0, STEP_BUTTON_Y, 0});
        button->transform()->SetLocalScale({0, 0, 0});
    }
    SetCoins(false);
    EmitterTagEnable(false);
    InitModelUI();
    InitSeasoningUI();
    InitTargetPopsicle();
}

void TapPanel::InitModelUI() {
    if (!levelData) return;
    const GameData& gd = *G::dc().gd;
    // A mould qualifies from its unlock level on: with unlockNum 5 it is offered at level 5 and
    // later, not at level 4.
    std::vector<std::shared_ptr<PopsicleModel>> unlocked;
    for (const auto& [id, model] : gd.popsicleModelsDict)
        if (model->unlockNum <= levelData->id) unlocked.push_back(model);
    engine::Transform* group = ModelButtons->transform();
    int buttons = group->childCount();
    for (int i = 0; i < buttons; ++i) {
        if (unlocked.empty()) {
            Log::Error(engine::Str("level ", levelData->id, ": no mould is unlocked"));
            break;
        }
        // Each button draws from the full list, so two buttons can show the same mould.
        const auto& model = unlocked[engine::Random::Range(0, static_cast<int>(unlocked.size()))];
        SetIcon(group->GetChild(i), "SpritePrefab/Model/" + model->modelName);
        SaveStore::SetInt(G::GAME_MODEL_ID + std::to_string(i), model->id);
    }
    std::shared_ptr<PopsicleModel> target = gd.popsicleModelsDict.Find(levelData->modelId);
    if (!target) {
        Log::Error(
            engine::Str("level ", levelData->id, ": its mould ", levelData->modelId, " is not configured"));
        return;
    }
    // An empty group has no slot to draw from. Otherwise k stays a valid index: two buttons give 0
    // or 1, six buttons give 0 to 2.
    if (buttons == 0) return;
    // The right mould goes on one of the first three buttons.
    int k = engine::Random::Range(0, std::min(3, buttons));
    // Replaces the random pick made by the loop, icon and key together, so the ordered mould is on
    // offer even if the draw missed it.
    SetIcon(group->GetChild(k), "SpritePrefab/Model/" + target->modelName);
    SaveStore::SetInt(G::GAME_MODEL_ID + std::to_string(k), target->id);
}

void TapPanel::InitSeasoningUI() {
    if (!SeasoningButtons) return;
    const GameData& gd = *G::dc().gd;
    // An absent price reads as 0, which leaves only toppings priced at 0 or less. The limit is
    // inclusive: with 300 saved, a topping of price 300 is offered and one of 301 is not.
    int price = SaveStore::GetInt(G::GAME_PRICE, 0);
    std::vector<std::shared_ptr<Material_>> offered;
    for (const auto& [id, topping] : gd.material_sDict)
        if (topping->price <= price) offered.push_back(topping);
    engine::Transform* group = SeasoningButtons->transform();
    for (int i = 0; i < group->childCount(); ++i) {
        if (offered.empty()) {
            Log::Error(engine::Str("no topping is priced at most ", price));
            break;
        }
        const auto& topping = offered[engine::Random::Range(0, static_cast<int>(offered.size()))];
        SetIcon(group->GetChild(i), "SpritePrefab/Seasoning/" + topping->materialName);
        SaveStore::SetInt(G::GAME_SEASONING, 0);
    }
}

void TapPanel::InitTargetPopsicle() {
    // The card stays hidden here; only its picture is prepared, and without level data the picture
    // is left as it was.
    Show(targetPopsicleBg, false);
    if (levelData)
        targetPopsicleIcon->sprite = engine::Resources::Load<engine::Sprite>("SpritePrefab/TargetPopsicle/" +
                                                                             levelData->targetIconName);
}

// Gives each button a random unlocked flavour first, then overwrites one of them with the flavour
// the order wants at `index`. A button's flavour lives in three places, the saved name, the icon
// and the manager's emitterColors entry, and all three have to be written for the same button
// number.
void TapPanel::InitPopsicleUI(int index) {
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !levelData) return;
    GameData& gd = *G::dc().gd;
    // Flavours unlock by the saved level number, whereas InitModelUI compares moulds with
    // levelData->id.
    int level = SavedLevel();
    std::vector<std::shared_ptr<Popsicle>> unlocked;
    for (const auto& [id, flavour] : gd.popsiclesDict)
        if (flavour->unlockNum <= level) unlocked.push_back(flavour);
    engine::Transform* group = EmitterButtons->transform();
    // Each button has one colour slot on the level controller.
    int buttons = std::min(group->childCount(), 3);
    for (int i = 0; i < buttons; ++i) {
        if (unlocked.empty()) {
            Log::Error("能解锁的冰棍数量为空");
            return;
        }
        const auto& flavour = unlocked[engine::Random::Range(0, static_cast<int>(unlocked.size()))];
        SaveStore::SetString(G::GAME_TASTE_WATER + std::to_string(i), flavour->popsicleTasteName);
        SetIcon(group->GetChild(i), "SpritePrefab/Taste/" + flavour->popsicleTasteName);
        manager->emitterColors[i] = flavour->GetColor();
    }
    // The flavour list follows the mould in use. If the order wants mould 2 and the saved choice
    // is 4, the list saved under GAME_CUR_TASTE applies; if the choice is 2, or 0 because none is
    // saved, the level's own order applies.
    int chosenModel = SaveStore::GetInt(G::GAME_MODEL_CUR_ID, 0);
    std::optional<std::vector<int>> order;
    if (chosenModel != 0 && chosenModel != levelData->modelId)
        order = ParseIntList(SaveStore::GetString(G::GAME_CUR_TASTE, ""));
    else
        order = manager->levelData->TasteOrders();
    // Without an order, or with an index past its end, the random flavours stay in place. The
    // index must not be negative, since it is used below to subscript both lists.
    if (!order || index >= static_cast<int>(order->size())) return;
    // Distinct buttons for the order's flavours; an order longer than the buttons cannot all be
    // placed, so the draw stops at the button count.
    int places = std::min(static_cast<int>(order->size()), buttons);
    if (index >= places) {
        Log::Error(engine::Str("flavour ", index + 1, " of the order has no button (", buttons, " buttons)"));
        return;
    }
    // Draws button numbers until `places` different ones are found, which can finish because
    // places never exceeds buttons. With three buttons and an order of two, draws of 1, 1, 0 give
    // the slots 1 and 0, so index 1 lands on button 0. The slots are drawn afresh on every call
    // and not kept between pours.
    std::vector<int> slots;
    while (static_cast<int>(slots.size()) < places) {
        int pick = engine::Random::Range(0, buttons);
        if (std::find(slots.begin(), slots.end(), pick) == slots.end()) slots.push_back(pick);
    }
    int s = slots[index];
    std::shared_ptr<Popsicle> right = gd.popsiclesDict.Find((*order)[index]);
    if (!right) {
        Log::Error(engine::Str("flavour ", (*order)[index], " of the order is not configured"));
        return;
    }
    SaveStore::SetString(G::GAME_TASTE_WATER + std::to_string(s), right->popsicleTasteName);
    SetIcon(group->GetChild(s), "SpritePrefab/Taste/" + right->popsicleTasteName);
    manager->emitterColors[s] = right->GetColor();
}

void TapPanel::TasteTipsGroupShow(bool enable) {
    Show(tasteTipsGroup, enable);
}

void TapPanel::EmitterTagEnable(bool isOn) {
    engine::GameObject* tag = emitterTag.Get();
    tag->SetActive(isOn);
    GameManager* manager = GameManager::instance.Get();
    engine::Camera* camera = engine::Camera::main();
    // Projects the world position of emitterTagPos to the screen once per call, when hiding as
    // well as showing. The tag does not follow later movement of the camera or the nozzle by
    // itself.
    if (manager && camera)
        tag->transform()->SetPosition(
            camera->WorldToScreenPoint(manager->emitterTagPos->transform()->position()));
}

void TapPanel::SetCoins(bool play) {
    if (play) {
        if (auto* animator = coinsAnim.Get()) {
            // The trigger is set only on an animator that is already enabled; a disabled one is
            // switched on instead.
            if (animator->enabled())
                animator->SetTrigger("blow");
            else
                animator->SetEnabled(true);
        }
    }
    // The number comes from the saved total, whether or not the animation plays, so a new total
    // has to be saved before this call.
    coinsText->SetText(G::FormatNum(SavedCoins()));
}

std::string TapPanel::GetSpriteName(engine::Transform* buttonGroup, int index) {
    // A null group, an index out of range and a button without an icon all end in the same empty
    // string.
    if (!buttonGroup || index < 0 || index >= buttonGroup->childCount()) return "";
    engine::Image* icon = IconOf(buttonGroup->GetChild(index));
    return icon ? icon->spriteName() : "";
}

void TapPanel::ToButtonShowAni(engine::Transform* buttonTrans, bool isEnable) {
    if (!buttonTrans) return;
    // Runs for both directions, so sending away a hidden button activates it too.
    buttonTrans->gameObject()->SetActive(true);
    if (isEnable) {
        // The callback runs half a second later and keeps a handle, not the raw pointer, so that
        // it can test whether the button still exists.
        engine::Handle<engine::Transform> button = buttonTrans;
        engine::Tweens::Scale(buttonTrans, engine::Vector3::one() * 1.2f, 0.5f).OnComplete([button] {
            if (button) engine::Tweens::Scale(button.Get(), engine::Vector3::one(), 0.5f);
        });
    } else {
        // The button stays active at scale 0; hiding it is up to the caller.
        engine::Tweens::Scale(buttonTrans, engine::Vector3::zero(), 0.5f);
    }
}

void TapPanel::toAddSeasoning(bool isCome) {
    ToButtonShowAni(toAddSeasoningBtn->transform(), isCome);
}
void TapPanel::toNext(bool isCome) {
    ToButtonShowAni(toNextBtn->transform(), isCome);
}
void TapPanel::toAddCuiPi(bool isCome) {
    ToButtonShowAni(toAddCuiPiBtn->transform(), isCome);
}

void TapPanel::shouCuiPiOperate() {
    engine::GameObject* prompt = HoldToOpen.Get();
    prompt->SetActive(true);
    if (auto* text = HoldToOpenText()) text->SetText("HOLD TO DIP");
    prompt->transform()->SetLocalPosition({0, LOW_PROMPT_Y, 0});
}

void TapPanel::SettingTasteTipIcon(const std::string& tasteName) {
    if (auto* controller = tasteTipsGroup->GetComponent<TasteTipsGroupController>())
        controller->SetIcon(tasteName);
}

void TapPanel::SettingTastTipFillValue(float fillValue) {
    if (auto* controller = tasteTipsGroup->GetComponent<TasteTipsGroupController>())
        controller->SetFillValue(fillValue);
}

// A result of 0 can mean an empty gauge or a missing controller.
float TapPanel::GetTasteTipsFillValue() const {
    if (auto* controller = tasteTipsGroup->GetComponent<TasteTipsGroupController>())
        return controller->GetFillValue();
    return 0;
}

void TapPanel::ClickButtonAni(engine::Transform* parent) {
    if (!parent) return;
    for (engine::Transform* child : parent->children()) {
        engine::Handle<engine::Transform> c = child;
        // Both moves are relative to where the child stands when they start: from y 100 it rises
        // to 110, then sinks to 80, ending 20 below its start. It is not moved back afterwards, so
        // another call would begin from there.
        engine::Tweens::LocalMoveY(child, child->localPosition().y + 10, 1.0f).OnComplete([c] {
            engine::Transform* item = c.Get();
            if (!item) return;
            engine::Tweens::LocalMoveY(item, item->localPosition().y - 30, 1.0f);
            // The fade starts together with the drop and lasts as long. Only alpha changes, as the
            // target colour copies the image's own; the accessors go through a handle because the
            // image may be gone before the tween ends.
            if (auto* image = item->gameObject()->GetComponent<engine::Image>()) {
                engine::Handle<engine::Image> img = image;
                engine::Color faded = image->color;
                faded.a = 0;
                engine::Tweens::ColorOf(
                    image, [img] { return img ? img->color : engine::Color{}; },
                    [img](engine::Color color) {
                        if (auto* target = img.Get()) target->color = color;
                    },
                    faded, 1.0f);
            }
        });
    }
}

void TapPanel::SettingOpenMouldTimeSlider(float timeValue) {
    if (auto* controller = OpenMouldSliderParent->GetComponent<MouldSliderController>())
        controller->SetTimeValue(timeValue);
}

void TapPanel::OnResult() {
    if (auto* audio = AudioManager::instance.Get()) audio->PauseLoopSfx();
    // Activated before OnInit, and the fade is started after it, so the result's contents are
    // already being set up while the panel is still turning visible.
    results->SetActive(true);
    if (auto* result = results->GetComponent<ResultPanelUI>()) {
        result->CheckReferences();  // its object was hidden until now: it has not started yet
        result->OnInit();
    }
    Show(gapFiller, true);
    StartCoroutine(FadeIn());
    Show(Coin, true);
}

engine::Routine TapPanel::FadeIn() {
    engine::Handle<engine::GameObject> panel = results;
    // Looked up again at each use, because the panel may be destroyed while the routine is
    // suspended between frames.
    auto group = [panel]() -> engine::CanvasGroup* {
        return panel ? panel->GetComponent<engine::CanvasGroup>() : nullptr;
    };
    if (auto* g = group()) g->alpha = 0;
    float timer = 0;
    do {
        timer += engine::Time::deltaTime();
        co_await engine::EndOfFrame();
        if (auto* g = group()) g->alpha = timer / FADE_DURATION;
    } while (timer < FADE_DURATION);
    // The last step can overshoot: a timer going from 0.99 to 1.02 sets alpha to 1.02, so the
    // final value is set exactly.
    if (auto* g = group()) g->alpha = 1;
}

void TapPanel::CheckReferences() {
    // The methods above use many of these handles without testing them, so a widget handle added
    // to the class belongs in this list too.
    RequireWired(*this, "TapPanel",
                 {REQUIRED(results),
                  REQUIRED(EmitterButtons),
                  REQUIRED(ModelButtons),
                  REQUIRED(SeasoningButtons),
                  REQUIRED(targetPopsicleBg),
                  REQUIRED(HoldToOpen),
                  REQUIRED(emitterTag),
                  REQUIRED(gapFiller),
                  REQUIRED(tasteTipsGroup),
                  REQUIRED(Coin),
                  REQUIRED(Level),
                  REQUIRED(OpenMouldSliderParent),
                  REQUIRED(failPanel),
                  REQUIRED(FinishOpenBtn),
                  REQUIRED(targetPopsicleIcon),
                  REQUIRED(finger),
                  REQUIRED(mask),
                  REQUIRED(levelText),
                  REQUIRED(coinsText),
                  REQUIRED(tasteTips),
                  REQUIRED(modelTips),
                  REQUIRED(toNextBtn),
                  REQUIRED(toAddSeasoningBtn),
                  REQUIRED(toAddCuiPiBtn)});
}

}  // namespace game
