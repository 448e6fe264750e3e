// Opening the mould: while the closed mould shakes, a tap on the open button (or the end of the
// window) decides: in time the lolly is made and lifted out, to the dip or to the customer; too
// early the lid opens on an unfinished lolly; too late the lid stays shut. Both failures end the
// level on the failure panel.

#include "engine/core/camera.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_emitter_component.hpp"
#include "engine/fluid/fluid_solver_component.hpp"
#include "engine/fluid/particle_renderer_component.hpp"
#include "engine/gui/image.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/store/save_store.hpp"
#include "engine/tween/tweens.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/customers/emoji.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"

namespace game {

using engine::Quaternion;
using engine::Tweens;
using engine::Vector3;

namespace {

constexpr float SHAKE_STEP = 0.075f;
/// "#FFF4A8", the glow of the dip mark.
const engine::Color DIP_MARK_GLOW{1.0f, 244.0f / 255.0f, 168.0f / 255.0f, 1.0f};

engine::Transform* LollyAnchor() {
    GameScene* scene = GameScene::instance.Get();
    return scene ? scene->popsiclePos.Get() : nullptr;
}

void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// The steps after the lid has opened on a made lolly, in the order they follow one another.
void LidOpen(GameManager& gm);
void ToTheDip(GameManager& gm);
void OverTheDip(GameManager& gm);
void DipReady(GameManager& gm);
void ToTheCustomer(GameManager& gm);

void LidOpen(GameManager& gm) {
    engine::Haptics::Pulse(0.5f);
    if (auto* audio = AudioManager::instance.Get()) audio->PlaySfx(audio->freezing3, 0, 1);
    bool hasDip = gm.levelData && gm.levelData->sauceType != 0;
    float pause = 0.6f;
    void (*followUp)(GameManager&) = &ToTheCustomer;
    if (hasDip) {
        engine::SaveStore::SetFloat(G::GAME_SAUCE_HEIGHT, G::SAUCE_HEIGHT_NONE);
        gm.OPRS.clear();
        engine::GameObject* chocolate = gm.chocolateEmitter.Get();
        if (auto* renderer = chocolate->GetComponent<engine::ParticleRendererComponent>())
            gm.OPRS.push_back(renderer);
        if (auto* scene = GameScene::instance.Get()) scene->MainCameraAddParticle(gm.OPRS);
        if (auto* emitter = chocolate->GetComponent<engine::FluidEmitterComponent>()) {
            emitter->SetSolver(gm.os.Get());
            emitter->SetSpeed(6);
        }
        chocolate->SetActive(true);
        pause = 0.5f;
        followUp = &ToTheDip;
    } else {
        SetShown(gm.bucket.Get(), false);
    }
    if (engine::Transform* anchor = LollyAnchor()) {
        engine::Handle<GameManager> manager = &gm;
        Tweens::NewSequence()
            .Append(Tweens::LocalRotate(anchor, {0, 0, 15}, 0.3f).SetRelative())
            .Join(Tweens::LocalMove(anchor, {0, 0.6f, 0}, 0.3f).SetRelative())
            .AppendInterval(pause)
            .AppendCallback([manager, followUp] {
                if (auto* m = manager.Get()) followUp(*m);
            })
            .SetTarget(anchor);
    }
    SetShown(gm.tapPanel->targetPopsicleBg.Get(), false);
}

void ToTheDip(GameManager& gm) {
    engine::Transform* anchor = LollyAnchor();
    if (!anchor) return;
    engine::Handle<GameManager> manager = &gm;
    Tweens::LocalMoveY(anchor, 0.5f, 1.0f).SetRelative().OnComplete([manager] {
        if (auto* m = manager.Get()) OverTheDip(*m);
    });
}

void OverTheDip(GameManager& gm) {
    if (auto* camera = engine::Camera::main()) {
        Tweens::LocalRotate(camera, {-44.21f, 0, 0}, 1.0f).SetRelative();
        Tweens::LocalMove(camera, {-3.679f, -1.91f, 1.74f}, 1.0f).SetRelative();
    }
    if (engine::Transform* anchor = LollyAnchor()) {
        Tweens::LocalRotate(anchor, {0, 90, 90}, 1.0f);
        engine::Handle<GameManager> manager = &gm;
        Tweens::LocalMove(anchor, {-3.69f, 10.38f, 1.06f}, 1.0f).OnComplete([manager] {
            if (auto* m = manager.Get()) DipReady(*m);
        });
    }
    gm.tapPanel->shouCuiPiOperate();
}

void DipReady(GameManager& gm) {
    if (PopsicleSetting* lolly = gm.popsicle.Get())
        if (engine::GameObject* mark = lolly->targetLine.Get()) {
            mark->SetActive(true);
            if (auto* renderer = mark->GetComponent<engine::MeshRenderer>())
                Tweens::MaterialColor(renderer, "_Color", DIP_MARK_GLOW, 1.0f)
                    .SetLoops(-1, engine::LoopType::Yoyo);
            engine::Handle<engine::GameObject> markHandle = mark;
            Tweens::Scale(mark, Vector3::one() * 1.2f, 0.25f).OnComplete([markHandle] {
                if (markHandle) Tweens::Scale(markHandle.Get(), Vector3::one(), 0.25f);
            });
        }
    gm.SetPhase(GamePhase::AddCuiPi);
    if (engine::Transform* anchor = LollyAnchor()) gm.cuiPiPopsicleTargetY = anchor->localPosition().y;
}

void ToTheCustomer(GameManager& gm) {
    engine::Transform* anchor = LollyAnchor();
    if (!anchor) return;
    engine::Handle<GameManager> manager = &gm;
    Tweens::LocalMove(anchor, {0, 9.56f, 3.75f}, 1.0f).OnComplete([manager] {
        if (auto* m = manager.Get()) m->ShowOffPopsicle();
    });
    // The camera stops short of the lolly's end point (it looks along +z here), so the lolly's
    // turn towards the customer stays in view.
    if (auto* camera = engine::Camera::main()) Tweens::LocalMove(camera, {0, 12.3f, 1.5f}, 1.5f);
    // Turned round (90, not -90) so that the lolly's front, with its toppings, faces that camera.
    Tweens::LocalRotate(anchor, {0, 90, -40}, 1.5f);
}

}  // namespace

void GameManager::EnterFinishOpenMould() {
    isCanOpenMould = true;
    // A window of 1 s or less has run out before opening became possible: decide now, so that
    // the level goes on rather than waiting for a click that can no longer come.
    if (isOpenMouldWindowOver) FreezingClick();
}

void GameManager::MouldShakeAni() {
    SetShown(douDongFx.Get(), true);
    engine::Transform* shake = MouldShakePos.Get();
    if (engine::Transform* anchor = LollyAnchor()) anchor->SetParent(shake, true);
    int n = SaturatedInt(static_cast<double>(openMouldMaxTimer) / SHAKE_STEP);
    engine::Handle<engine::Transform> shakeHandle = shake;
    Tweens::LocalMove(shake, {-0.1f, 0, 0}, SHAKE_STEP)
        .SetRelative()
        .SetLoops(n)
        .SetId(G::TWEEN_MOULD_SHAKE_POSITION)
        .OnComplete([shakeHandle] {
            if (shakeHandle) Tweens::LocalMove(shakeHandle.Get(), {0.2f, 0, 0}, SHAKE_STEP).SetRelative();
        });
    Tweens::LocalRotate(shake, {0, 0, -1}, SHAKE_STEP)
        .SetRelative()
        .SetLoops(n)
        .SetId(G::TWEEN_MOULD_SHAKE_ROTATE)
        .OnComplete([shakeHandle] {
            if (shakeHandle) Tweens::LocalRotate(shakeHandle.Get(), {0, 0, 2}, SHAKE_STEP).SetRelative();
        });
    StartCoroutine(ShakeHaptics());
}

void GameManager::FreezingClick() {
    engine::Transform* anchor = LollyAnchor();
    if (anchor) {
        anchor->SetParent(nullptr, true);
        anchor->SetPosition(popsicleOriginPos);
        anchor->SetRotation(Quaternion::Euler({0, 0, 0}));
    }
    MouldShakePos->SetPosition(mouldOriginPos);
    MouldShakePos->SetRotation(Quaternion::Euler({0, 0, 0}));
    SetShown(douDongFx.Get(), false);
    TapPanel* panel = tapPanel.Get();
    SetShown(panel->FinishOpenBtn.Get(), false);
    if (!isCanOpenMould) {
        if (gp == GamePhase::Waiting) isOpenMouldWindowOver = true;  // called by the window's end
        return;
    }
    GameScene* scene = GameScene::instance.Get();
    // Once the level has failed, the failure panel is its end: a later decision (the window's end
    // after an early opening) must neither open the lid again nor serve the lolly behind the panel.
    if (scene && scene->isFail) return;
    SetShown(panel->OpenMouldSliderParent.Get(), false);
    float t = openMouldTimer / openMouldMaxTimer;
    if (t < openMouldOriginValue) {
        if (scene) scene->OpenMouldFail();
        return;
    }
    // Not early: in time while the good part lasts, otherwise too late. The boundaries themselves
    // (t equal to the start or to the end) count as in time and too late, so that every decision
    // has an outcome.
    if (t < openMouldEndValue || openMouldEndValue >= 1) {
        CreateTexture();
        DestoryEmitters();
        if (PopsicleSetting* lolly = popsicle.Get())
            for (const auto& piece : seasonings)
                if (auto* object = piece.Get()) object->transform()->SetParent(lolly->transform(), true);
        SetPhase(GamePhase::FinishOpenMould);
        Tweens::Kill(G::TWEEN_MOULD_SHAKE_POSITION);
        Tweens::Kill(G::TWEEN_MOULD_SHAKE_ROTATE);
        Invoke("FogFxAppear", 0.2f, &GameManager::FogFxAppear);
        FinishOpenMould();
        return;
    }
    emojiBox->SetExpression(Expression::Angery);
    SetShown(panel->targetPopsicleBg.Get(), false);
    panel->mask->gameObject()->SetActive(true);
    SetShown(panel->failPanel.Get(), true);
}

void GameManager::FogFxAppear() {
    Tweens::Scale(fogFx.Get(), Vector3::one(), 1.5f);
    if (auto* audio = AudioManager::instance.Get()) audio->PlaySfx(AudioEffectGroup::Steam, 0, 1);
}

void GameManager::DestoryEmitters() {
    for (const auto& emitter : curEmitters)
        if (auto* object = emitter.Get()) engine::GameObject::Destroy(object);
}

void GameManager::FinishOpenMould() {
    if (isFinishing) return;
    isFinishing = true;
    SetShown(tapPanel->HoldToOpen.Get(), false);
    PopsicleSetting* lolly = popsicle.Get();
    if (lolly) lolly->gameObject()->SetActive(true);
    GameScene* scene = GameScene::instance.Get();
    if (scene && lolly)
        if (auto* stick = scene->stick.Get()) stick->transform()->SetParent(lolly->transform(), true);
    if (scene) {
        engine::Handle<GameManager> manager = this;
        scene->OpenMouldBase([manager] {
            if (auto* m = manager.Get()) LidOpen(*m);
        });
    }
    DestoryUnTriggerSeasoning();
}

}  // namespace game
