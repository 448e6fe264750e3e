/*
 * Drops a topping piece from a random pose and hands it to the mould when it lands. OnInit starts
 * the fall, whose completion callback moves the piece from its carrier to the mould's bottom and
 * discards that carrier. Separately, OnTriggerStay records contact with the lolly in isTrigger.
 */
#include "game/making/seasoning_controller.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/tweens.hpp"
#include "game/data/g.hpp"
#include "game/making/mould_controller.hpp"
#include "game/scene/game_scene.hpp"

namespace game {

void SeasoningController::OnInit() {
    (void)localScaleValue;
    engine::Transform* self = transform();
    self->SetLocalPosition({engine::Random::Range(-0.37f, 0.0f), 2.5f, engine::Random::Range(0.5f, 1.3f)});
    self->SetLocalEulerAngles({static_cast<float>(engine::Random::Range(0, 90)),
                               static_cast<float>(engine::Random::Range(0, 90)), 90.0f});
    float restY = G::Guess(0.5f) ? 1.08f : 1.48f;
    float fallTime = engine::Random::Range(0.4f, 0.6f);
    // A handle rather than a raw pointer, since the piece may be gone before the fall ends.
    engine::Handle<SeasoningController> piece = this;
    engine::Tweens::LocalMoveY(self, restY, fallTime).SetEase(engine::Ease::Flash).OnComplete([piece] {
        SeasoningController* landed = piece.Get();
        if (!landed) return;
        // Read before SetParent changes the parent: the comparison below destroys the carrier only
        // if the piece has really left it.
        engine::Transform* carrier = landed->transform()->parent();
        GameScene* scene = GameScene::instance.Get();
        MouldController* box = scene ? scene->mouldController.Get() : nullptr;
        if (box && box->bottom) landed->transform()->SetParent(box->bottom->transform(), true);
        // Without a mould bottom the piece stays where it landed, on its carrier.
        if (carrier && landed->transform()->parent() != carrier)
            engine::GameObject::Destroy(carrier->gameObject());
    });
}

// Once an object matches by layer or tag, the flag stays set and later calls return at once.
void SeasoningController::OnTriggerStay(engine::Collider& other) {
    if (isTrigger) return;
    engine::GameObject* touched = other.gameObject();
    if (touched && (touched->layer == POPSICLE_LAYER || touched->tag == POPSICLE_TAG)) isTrigger = true;
}

}  // namespace game
