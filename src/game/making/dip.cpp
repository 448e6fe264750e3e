// Chocolate dip: holding the finger lowers the hanging lolly into the chocolate, lifting it lets it
// rise back. Each new lowest dip after the chocolate has touched the lolly shows the coat cut at the
// chocolate's surface and judges the depth against the lolly's mark.

#include <algorithm>

#include "engine/core/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_collider_component.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/store/save_store.hpp"
#include "engine/tween/tweens.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/dip_rule.hpp"
#include "game/making/mould_controller.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"

namespace game {

using engine::SaveStore;
using engine::Vector3;

namespace {

constexpr float DIP_PULSE_INTENSITY = 0.5f;
constexpr float RISE_DURATION = 1.0f;
constexpr float LEAVE_DELAY = 1.0f;
constexpr float LEAVE_DURATION = 1.5f;
const Vector3 LEAVE_ROTATION{0, 90, -110};
const Vector3 LEAVE_POSITION{-3.69f, 9.87f, 3.66f};
const Vector3 LEAVE_CAMERA_MOVE{0, 1, 2};

engine::Transform* Anchor() {
    GameScene* scene = GameScene::instance.Get();
    return scene ? scene->popsiclePos.Get() : nullptr;
}

void HideHoldPrompt(TapPanel& panel) {
    panel.HoldToOpen->SetActive(false);
}

/// The chocolate's surface height: the world height of the first dip-line point.
float DipLineHeight() {
    GameScene* scene = GameScene::instance.Get();
    return scene ? scene->g1->position().y : 0.0f;
}

}  // namespace

void GameManager::AddCuiPiStart() {
    HideHoldPrompt(*tapPanel);
    PopsicleSetting* lolly = popsicle.Get();
    if (engine::GameObject* body = lolly ? lolly->Body() : nullptr) {
        // The chocolate particles collide with the body, and the contact watch sees them by the tag.
        if (!body->GetComponent<engine::FluidColliderComponent>())
            body->AddComponent<engine::FluidColliderComponent>();
        body->tag = G::DIPPED_LOLLY_TAG;
    }
    if (auto* scene = GameScene::instance.Get()) scene->mouldController->gameObject()->SetActive(false);
}

void GameManager::AddCuiPi() {
    timer += engine::Time::deltaTime();
    if (timer > duration) {
        engine::Haptics::Pulse(DIP_PULSE_INTENSITY);
        timer = 0;
    }
    engine::Transform* anchor = Anchor();
    // In the dip pose the anchor's own x axis points up, so the (negative) fall speed sinks it.
    if (anchor && anchor->localPosition().y > DipRule::LOWEST_ANCHOR_Y)
        anchor->Translate({G::dc().gd->userControl.sauceFallSpeed * engine::Time::deltaTime(), 0, 0});
}

void GameManager::AddCuiPiUp() {
    engine::Transform* anchor = Anchor();
    GameScene* scene = GameScene::instance.Get();
    PopsicleSetting* lolly = popsicle.Get();
    if (!anchor || !scene) return;
    const float y = anchor->localPosition().y;
    if (SaveStore::GetInt(G::GAME_SAUCE_TOUCH, 0) == 1 &&
        y < SaveStore::GetFloat(G::GAME_SAUCE_HEIGHT, G::SAUCE_HEIGHT_NONE)) {
        if (auto* coat = scene->sauce.Get())
            if (auto* renderer = coat->GetComponent<engine::MeshRenderer>()) renderer->enabled = true;
        SaveStore::SetFloat(G::GAME_SAUCE_HEIGHT, y);
        engine::GameObject* mark = lolly ? lolly->targetLine.Get() : nullptr;
        if (mark &&
            DipRule::DeepEnough(DipLineHeight(), DipRule::MarkHeight(mark->transform()->position().y))) {
            SetPhase(GamePhase::Waiting);
            AddCuiPiFinish();
        } else if (gp != GamePhase::Waiting && !isFinshOpenMould) {
            tapPanel->toAddCuiPi(true);
        }
        if (auto* old = scene->extraSauce.Get()) engine::GameObject::Destroy(old);
        if (lolly && scene->sauce) scene->CuiPiCutOff(lolly->transform());  // no coat: nothing to show
        engine::GameObject* piece = scene->extraSauce.Get();
        if (piece && !piece->destroyPending()) {
            piece->SetActive(true);
        } else if (auto* coat = scene->sauce.Get()) {
            // The cut failed (and was logged): a coat is only ever shown cut at the line, never whole.
            if (auto* renderer = coat->GetComponent<engine::MeshRenderer>()) renderer->enabled = false;
        }
    }
    if (engine::GameObject* body = lolly ? lolly->Body() : nullptr)
        if (auto* collider = body->GetComponent<engine::FluidColliderComponent>())
            engine::GameObject::Destroy(collider);
    StartCoroutine(CuiPiGoUp());
}

engine::Routine GameManager::CuiPiGoUp() {
    engine::Transform* anchor = Anchor();
    if (!anchor) co_return;
    engine::Handle<engine::Transform> anchorHandle = anchor;
    float elapsed = 0;
    const Vector3 start = anchor->localPosition();
    while (true) {
        if (elapsed >= RISE_DURATION || isCuiPiMovingDown) co_return;
        elapsed += engine::Time::deltaTime();
        co_await engine::EndOfFrame();
        anchor = anchorHandle.Get();
        if (!anchor) co_return;
        float t = std::min(elapsed / RISE_DURATION, 1.0f);
        anchor->SetLocalPosition({start.x, start.y + (cuiPiPopsicleTargetY - start.y) * t, start.z});
    }
}

void GameManager::AddCuiPiFinish() {
    tapPanel->toAddCuiPi(false);
    SetPhase(GamePhase::Waiting);
    HideHoldPrompt(*tapPanel);
    PopsicleSetting* lolly = popsicle.Get();
    engine::GameObject* mark = lolly ? lolly->targetLine.Get() : nullptr;
    if (mark) mark->SetActive(false);

    if (isFinshOpenMould) return;
    isFinshOpenMould = true;

    GameScene* scene = GameScene::instance.Get();
    if (scene && lolly)
        if (auto* coat = scene->sauce.Get()) coat->transform()->SetParent(lolly->transform(), true);

    // Scored where the lolly is now, before the delayed moves below start.
    if (mark) {
        float d = DipRule::Error(DipLineHeight(), DipRule::MarkHeight(mark->transform()->position().y));
        if (!DipRule::Good(d)) SaveStore::SetFloat(G::GAME_CUR_CUIPI_SCORE, DipRule::Score(d));
    } else {
        engine::Log::Error("the dip cannot be scored: the lolly has no dip mark");
    }

    engine::Handle<GameManager> self = this;
    if (engine::Transform* anchor = Anchor()) {
        engine::Tweens::LocalRotate(anchor, LEAVE_ROTATION, LEAVE_DURATION)
            .SetDelay(LEAVE_DELAY)
            .OnComplete([self] {
                if (auto* manager = self.Get()) manager->bucket->SetActive(false);
            });
        engine::Tweens::LocalMove(anchor, LEAVE_POSITION, LEAVE_DURATION).SetDelay(LEAVE_DELAY);
    }
    if (auto* camera = engine::Camera::main())
        engine::Tweens::LocalMove(camera, LEAVE_CAMERA_MOVE, LEAVE_DURATION)
            .SetRelative()
            .SetDelay(LEAVE_DELAY)
            .OnComplete([self] {
                if (auto* manager = self.Get()) manager->ShowOffPopsicle();
            });
}

}  // namespace game
