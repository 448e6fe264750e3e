// Closing and freezing: the lid closes, the slider of the opening-time window pops in, the stick
// slides into the mould, and the window runs while the mould freezes and buzzes.

#include "engine/core/camera.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/button.hpp"
#include "engine/gui/image.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/tween/tweens.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/model_controller.hpp"
#include "game/making/mould_slider_controller.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"

namespace game {

using engine::Tweens;
using engine::Vector3;

namespace {

/// After the lid's closing turn, before the liquid under it is no longer drawn.
constexpr float LID_SETTLE_SECONDS = 0.1f;

MouldSliderController* SliderOf(TapPanel& panel) {
    return panel.OpenMouldSliderParent->GetComponent<MouldSliderController>();
}

}  // namespace

void GameManager::CloseMould() {
    if (isCloseMoulding) return;
    isCloseMoulding = true;
    Tweens::PlayBackwards(G::TWEEN_ADD_SEASONING);  // the topping shaker slides out
    tapPanel->toNextBtn->interactable = false;
    SetPhase(GamePhase::CloseMould);
    if (auto* audio = AudioManager::instance.Get()) audio->PlaySfx(audio->closeBox, 0, 1);
    Tweens::PlayBackwards(G::TWEEN_OPEN_MOULD);  // the lid runs back to shut
    Invoke("EnterFreezing", 0.8f, &GameManager::EnterFreezing);
    tapPanel->toNext(false);
    Invoke("HideToNextBtn", 0.7f, &GameManager::HideToNextBtn);
    Invoke("InsertWood", 1.4f, &GameManager::InsertWood);
    GameScene* scene = GameScene::instance.Get();
    Invoke("PlayCloseFx", scene ? scene->mouldUpTime : 1.5f, &GameManager::PlayCloseFx);
    Invoke("SealLiquid", (scene ? scene->mouldUpTime : 1.5f) + LID_SETTLE_SECONDS, &GameManager::SealLiquid);
}

void GameManager::SealLiquid() {
    GameScene* scene = GameScene::instance.Get();
    // The shut lid hides every drop (the box and the lid hold them, shaken or not), and drawing
    // them would cost all of the liquid's passes for nothing. An opening before now (a failed
    // one shows the unfrozen liquid) leaves it shown; the lid's opening shows it again.
    if (scene && !scene->isFail && gp != GamePhase::FinishOpenMould) scene->ShowLiquid(false);
}

void GameManager::HideToNextBtn() {
    tapPanel->toNextBtn->gameObject()->SetActive(false);
}

void GameManager::PlayCloseFx() {
    closeFx->SetActive(true);
}

void GameManager::EnterFreezing() {
    if (auto* camera = engine::Camera::main()) {
        Tweens::LocalMove(camera, {0.06f, 0.76f, -0.03f}, 0.5f).SetRelative();
        Tweens::LocalRotate(camera, {4.3f, 0, 0}, 0.5f).SetRelative();
    }
    engine::GameObject* slider = tapPanel->OpenMouldSliderParent.Get();
    slider->SetActive(true);
    if (auto* controller = SliderOf(*tapPanel)) controller->OnInit(openMouldOriginValue, openMouldEndValue);
    slider->transform()->SetLocalScale(Vector3::zero());
    engine::Handle<engine::GameObject> sliderHandle = slider;
    Tweens::Scale(slider, Vector3::one() * 1.2f, 0.3f).OnComplete([this, sliderHandle] {
        if (!sliderHandle) return;
        Tweens::Scale(sliderHandle.Get(), Vector3::one(), 0.3f).OnComplete([this] {
            SetPhase(GamePhase::Freezing);
        });
    });
}

void GameManager::InsertWood() {
    tapPanel->toNextBtn->gameObject()->SetActive(false);
    if (auto* model = curModelCtrl.Get()) model->SetRegionType(0);
    GameScene* scene = GameScene::instance.Get();
    engine::GameObject* stick = scene ? scene->stick.Get() : nullptr;
    auto stickIsIn = [this] {
        Invoke("MouldShakeAni", 0.3f, &GameManager::MouldShakeAni);
        Invoke("EnterFinishOpenMould", 0.5f, &GameManager::EnterFinishOpenMould);
    };
    if (!stick) {
        stickIsIn();  // no stick to slide in; the opening must still become possible
        return;
    }
    Tweens::LocalMoveX(stick, -G::STICK_X, 0.5f).SetRelative().OnComplete(stickIsIn);
}

void GameManager::FreezingStart() {
    openMouldTimer += engine::Time::deltaTime();
    if (openMouldTimer >= openMouldMaxTimer) {
        SetPhase(GamePhase::Waiting);  // the window has run out
        FreezingClick();
        return;
    }
    float t = openMouldTimer / openMouldMaxTimer;
    TapPanel& panel = *tapPanel;
    if (auto* slider = SliderOf(panel)) slider->SetTimeValue(t);
    GameScene* scene = GameScene::instance.Get();
    if (openMouldEndValue < t && openMouldEndValue < 1 && !(scene && scene->isFail))
        guoZhaoHuoFx->SetActive(true);
    if (openMouldOriginValue - t < 0.01f)
        if (auto* slider = SliderOf(panel))
            Tweens::Scale(slider->goodImage.Get(), Vector3::one() * 1.5f, 0.2f);
    if (openMouldOriginValue < t) panel.FinishOpenBtn->SetActive(true);
}

engine::Routine GameManager::ShakeHaptics() {
    float elapsed = 0;
    const float period = 0.1f;
    while (gp == GamePhase::Freezing) {
        elapsed += engine::Time::deltaTime();
        co_await engine::EndOfFrame();
        if (elapsed > period) {
            engine::Haptics::Pulse(1.0f);
            elapsed = 0;
        }
    }
}

}  // namespace game
