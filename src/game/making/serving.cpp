// Serving the customer: the finished lolly spins once for show, travels to the customer's hand,
// the room comes back, the customer reacts to the stars earned so far, and the result panel opens.

#include <algorithm>

#include "engine/core/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/store/save_store.hpp"
#include "engine/tween/tweens.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/customers/emoji.hpp"
#include "game/customers/guest.hpp"
#include "game/customers/guests.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/mould_controller.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"

namespace game {

using engine::Tweens;
using engine::Vector3;

namespace {

constexpr float SHOW_PAUSE = 0.1f;
constexpr float SPIN_DURATION = 2.0f;
constexpr float TO_HAND_DURATION = 1.0f;
constexpr float POSE_AT = 2.0f;
constexpr float POSE_DURATION = 1.0f;
constexpr float REACTION_PAUSE = 0.5f;
constexpr float RESULT_PAUSE = 3.0f;
constexpr float CAMERA_RETURN_DURATION = 0.5f;
const Vector3 SPIN_TO{360, 0, 0};
const Vector3 HOLD_POSE_DIPPED{-15, 90, -90};
const Vector3 HOLD_POSE_PLAIN{15, -90, -90};
const Vector3 RESULT_LIGHT_EULER{98.16f, 12.2569f, 16.8129f};

engine::GameObject* MouldBox() {
    GameScene* scene = GameScene::instance.Get();
    MouldController* box = scene ? scene->mouldController.Get() : nullptr;
    return box ? box->gameObject() : nullptr;
}

/// The stars earned before the result panel adds the dip's: 0, 1 or 2, shown as Sad, Idle, Happy.
Expression ReactionForStars(int stars) {
    return static_cast<Expression>(std::clamp(stars, 0, static_cast<int>(Expression::Happy)));
}

}  // namespace

void GameManager::ShowOffPopsicle() {
    if (auto* box = MouldBox()) box->SetActive(false);
    PopsicleSetting* lolly = popsicle.Get();
    engine::Transform* centre = popsicleCenter.Get();
    GameScene* scene = GameScene::instance.Get();
    engine::Transform* anchor = scene ? scene->popsiclePos.Get() : nullptr;
    if (lolly && centre) lolly->transform()->SetParent(centre, true);

    const bool dipped = levelData && levelData->sauceType != 0;
    Guests* spawner = guests.Get();
    const Vector3 hand = spawner ? spawner->GetPopsicle() : (anchor ? anchor->position() : Vector3{});
    engine::Handle<GameManager> self = this;

    engine::Sequence show = Tweens::NewSequence();
    show.AppendInterval(SHOW_PAUSE);
    show.Append(Tweens::LocalRotate(centre, SPIN_TO, SPIN_DURATION, engine::RotateMode::Euler));
    show.Append(Tweens::Move(anchor, hand, TO_HAND_DURATION));
    show.Insert(POSE_AT,
                Tweens::LocalRotate(anchor, dipped ? HOLD_POSE_DIPPED : HOLD_POSE_PLAIN, POSE_DURATION));
    show.AppendCallback([self] {
        if (auto* manager = self.Get()) manager->HandOverPopsicle();
    });
    show.AppendInterval(REACTION_PAUSE);
    show.AppendCallback([self] {
        if (auto* manager = self.Get()) manager->ReactToPopsicle();
    });
    show.AppendInterval(RESULT_PAUSE);
    show.AppendCallback([self] {
        if (auto* manager = self.Get()) manager->ResultPanelShow();
    });
    show.SetTarget(this);
}

void GameManager::HandOverPopsicle() {
    if (auto* audio = AudioManager::instance.Get()) audio->PlaySfx(audio->victory, 0, 1);
    if (auto* fog = fogFx.Get()) fog->SetActive(false);
    if (auto* box = MouldBox()) {
        box->SetActive(true);
        // The box stands shut on the counter.
        if (auto* lid = box->GetComponent<MouldController>()->lid.Get())
            lid->transform()->SetLocalEulerAngles({0, 0, 0});
    }
    if (auto* scene = GameScene::instance.Get()) scene->ExitSoildColor();
    if (auto* spawner = guests.Get()) spawner->gameObject()->SetActive(true);
    if (auto* camera = engine::Camera::main()) {
        Tweens::Move(camera, origCameraPos, CAMERA_RETURN_DURATION);
        Tweens::Rotate(camera, origCameraRot.eulerAngles(), CAMERA_RETURN_DURATION);
    }
}

void GameManager::ReactToPopsicle() {
    Expression reaction = ReactionForStars(engine::SaveStore::GetInt(G::GAME_RESULT_STAR, 0));
    if (auto* guest = curGuest.Get()) guest->SetExpression(reaction);
    if (auto* bubble = emojiBox.Get()) bubble->SetExpression(reaction);
}

void GameManager::ResultPanelShow() {
    if (PopsicleSetting* lolly = popsicle.Get())
        lolly->transform()->SetLocalScale(Vector3::one() * lolly->cameraLensScale);
    if (auto* light = MainLight.Get()) light->transform()->SetLocalEulerAngles(RESULT_LIGHT_EULER);
    if (auto* camera = popsicleCamera.Get()) camera->SetActive(true);
    if (auto* panel = tapPanel.Get()) panel->OnResult();
    if (auto* bubble = emojiBox.Get()) bubble->Hide();
    if (auto* fx = explosionsFx.Get()) fx->SetActive(true);
}

Vector3 Guests::GetPopsicle() const {
    if (auto* handOver = popsiclePos.Get()) return handOver->position();
    return transform()->position();
}

}  // namespace game
