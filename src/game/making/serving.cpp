// Serving the customer: the finished lolly spins once for show, then travels to the customer's hand
// while the room comes back and the camera swings round to the counter, so that the customer is
// seen taking it; the customer reacts to the stars earned so far, and the result panel opens.
//
// The camera's swing runs with the lolly's travel (same length, same easing) rather than after it:
// the customer stands far outside the view of the dip, so a lolly flown to the hand before the
// camera turns leaves the screen, and the customer appears only once it is already held.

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
const Vector3 SPIN_TO{360, 0, 0};
/// The lolly in the customer's hand, dipped or plain alike: upright, its front (with the toppings)
/// towards the counter view. A plain lolly held at (15, -90, -90), the same hand, shows its back.
const Vector3 HOLD_POSE{-15, 90, -90};

engine::GameObject* MouldBox() {
    GameScene* scene = GameScene::instance.Get();
    return scene ? scene->mouldController->gameObject() : nullptr;
}

/// The lolly sets off for the customer: the steam goes, the box stands shut on the counter again,
/// the room and the customer come back, and the camera returns to its start view while the lolly
/// travels, arriving with it.
void BackToTheCounter(GameManager& gm) {
    gm.fogFx->SetActive(false);
    if (auto* box = MouldBox()) {
        box->SetActive(true);
        box->GetComponent<MouldController>()->lid->transform()->SetLocalEulerAngles({0, 0, 0});
    }
    if (auto* scene = GameScene::instance.Get()) scene->ExitSoildColor();
    gm.guests->gameObject()->SetActive(true);
    if (auto* camera = engine::Camera::main()) {
        Tweens::Move(camera, gm.origCameraPos, TO_HAND_DURATION);
        Tweens::Rotate(camera, gm.origCameraRot.eulerAngles(), TO_HAND_DURATION);
    }
}

/// The stars earned before the result panel adds the dip's: 0, 1 or 2, shown as Sad, Idle, Happy.
Expression ReactionForStars(int stars) {
    return static_cast<Expression>(std::clamp(stars, 0, static_cast<int>(Expression::Happy)));
}

}  // namespace

void GameManager::ShowOffPopsicle() {
    if (auto* box = MouldBox()) box->SetActive(false);
    engine::Transform* centre = popsicleCenter.Get();
    GameScene* scene = GameScene::instance.Get();
    engine::Transform* anchor = scene ? scene->popsiclePos.Get() : nullptr;
    // The lolly is made at opening; a level ended before that has none to show.
    if (PopsicleSetting* lolly = popsicle.Get()) lolly->transform()->SetParent(centre, true);

    const Vector3 hand = guests->GetPopsicle();
    engine::Handle<GameManager> self = this;

    engine::Sequence show = Tweens::NewSequence();
    show.AppendInterval(SHOW_PAUSE);
    show.Append(Tweens::LocalRotate(centre, SPIN_TO, SPIN_DURATION, engine::RotateMode::Euler));
    show.AppendCallback([self] {
        if (auto* manager = self.Get()) BackToTheCounter(*manager);
    });
    show.Append(Tweens::Move(anchor, hand, TO_HAND_DURATION));
    show.Insert(POSE_AT, Tweens::LocalRotate(anchor, HOLD_POSE, POSE_DURATION));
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
    // The lolly is in the customer's hand, in front of the camera (see BackToTheCounter).
    if (auto* audio = AudioManager::instance.Get()) audio->PlaySfx(audio->victory, 0, 1);
}

void GameManager::ReactToPopsicle() {
    Expression reaction = ReactionForStars(engine::SaveStore::GetInt(G::GAME_RESULT_STAR, 0));
    if (auto* guest = curGuest.Get()) guest->SetExpression(reaction);
    emojiBox->SetExpression(reaction);
}

void GameManager::ResultPanelShow() {
    if (PopsicleSetting* lolly = popsicle.Get())
        lolly->transform()->SetLocalScale(Vector3::one() * lolly->cameraLensScale);
    MainLight->transform()->SetLocalEulerAngles(G::MAKING_LIGHT_EULER);
    popsicleCamera->SetActive(true);
    tapPanel->OnResult();
    emojiBox->Hide();
    explosionsFx->SetActive(true);
}

Vector3 Guests::GetPopsicle() const {
    return popsiclePos->position();
}

}  // namespace game
