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

MouldSliderController* SliderOf(TapPanel* panel) {
    engine::GameObject* slider = panel ? panel->OpenMouldSliderParent.Get() : nullptr;
    return slider ? slider->GetComponent<MouldSliderController>() : nullptr;
}

}  // namespace

void GameManager::CloseMould() {
    if (isCloseMoulding) return;
    isCloseMoulding = true;
    Tweens::PlayBackwards(G::TWEEN_ADD_SEASONING);  // the topping shaker slides out
    TapPanel* panel = tapPanel.Get();
    if (panel)
        if (auto* next = panel->toNextBtn.Get()) next->interactable = false;
    SetPhase(GamePhase::CloseMould);
    if (auto* audio = AudioManager::instance.Get()) audio->PlaySfx(audio->closeBox, 0, 1);
    Tweens::PlayBackwards(G::TWEEN_OPEN_MOULD);  // the lid runs back to shut
    Invoke("EnterFreezing", 0.8f, &GameManager::EnterFreezing);
    if (panel) panel->toNext(false);
    Invoke("HideToNextBtn", 0.7f, &GameManager::HideToNextBtn);
    Invoke("InsertWood", 1.4f, &GameManager::InsertWood);
    GameScene* scene = GameScene::instance.Get();
    Invoke("PlayCloseFx", scene ? scene->mouldUpTime : 1.5f, &GameManager::PlayCloseFx);
}

void GameManager::HideToNextBtn() {
    if (auto* panel = tapPanel.Get())
        if (auto* next = panel->toNextBtn.Get()) next->gameObject()->SetActive(false);
}

void GameManager::PlayCloseFx() {
    if (auto* fx = closeFx.Get()) fx->SetActive(true);
}

void GameManager::EnterFreezing() {
    if (auto* camera = engine::Camera::main()) {
        Tweens::LocalMove(camera, {0.06f, 0.76f, -0.03f}, 0.5f).SetRelative();
        Tweens::LocalRotate(camera, {4.3f, 0, 0}, 0.5f).SetRelative();
    }
    TapPanel* panel = tapPanel.Get();
    engine::GameObject* slider = panel ? panel->OpenMouldSliderParent.Get() : nullptr;
    if (!slider) {
        // Without a slider the window still has to run, or the level would stop here.
        SetPhase(GamePhase::Freezing);
        return;
    }
    slider->SetActive(true);
    if (auto* controller = SliderOf(panel)) controller->OnInit(openMouldOriginValue, openMouldEndValue);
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
    if (auto* panel = tapPanel.Get())
        if (auto* next = panel->toNextBtn.Get()) next->gameObject()->SetActive(false);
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
    TapPanel* panel = tapPanel.Get();
    if (auto* slider = SliderOf(panel)) slider->SetTimeValue(t);
    GameScene* scene = GameScene::instance.Get();
    if (openMouldEndValue < t && openMouldEndValue < 1 && !(scene && scene->isFail))
        if (auto* warning = guoZhaoHuoFx.Get()) warning->SetActive(true);
    if (!panel) return;
    if (openMouldOriginValue - t < 0.01f)
        if (auto* slider = SliderOf(panel))
            if (auto* marker = slider->goodImage.Get()) Tweens::Scale(marker, Vector3::one() * 1.5f, 0.2f);
    if (openMouldOriginValue < t)
        if (auto* open = panel->FinishOpenBtn.Get()) open->SetActive(true);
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
