#include "game/customers/guest.hpp"

#include "engine/core/camera.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/image.hpp"
#include "engine/tween/tweens.hpp"
#include "game/customers/guests.hpp"
#include "game/data/g.hpp"
#include "game/scene/wiring.hpp"

namespace game {

void Guest::Awake() {
    if (auto* b = body.Get()) bodyRender = b->GetComponent<engine::MeshRenderer>();
    anim = gameObject()->GetComponent<engine::Animator>();
    if (auto* parent = transform()->parent()) gs = parent->gameObject()->GetComponent<Guests>();
}

void Guest::GuestBehaviour(bool isReset) {
    if (!isReset) {
        StartCoroutine(Move());
        return;
    }
    transform()->SetLocalEulerAngles({0, 0, 0});
    transform()->SetLocalPosition(targetPos);
    Greet();
    ThinkAbout("");
}

void Guest::Greet() {
    if (auto* animator = anim.Get()) animator->SetTrigger(G::Guess(0.5f) ? "Conversation" : "Wave");
}

bool Guest::FaceOffset(Expression expressionType, engine::Vector2& offset) {
    switch (expressionType) {
        case Expression::Sad:
            offset = {0.5f, 0.5f};
            return true;
        case Expression::Idle:
            offset = {0.0f, 0.5f};
            return true;
        case Expression::Happy:
            offset = {0.0f, 0.0f};
            return true;
        case Expression::Wink:
            offset = {0.5f, 1.0f};  // the sheet repeats: the same quarter as (0.5, 0)
            return true;
        case Expression::Shock:
        case Expression::Angery:
            break;
    }
    return false;
}

void Guest::SetExpression(Expression expressionType) {
    engine::Vector2 offset;
    if (!FaceOffset(expressionType, offset)) return;
    // material(1) gives this customer its own copy of the face, so no other customer changes.
    engine::MeshRenderer* renderer = bodyRender.Get();
    if (renderer && renderer->sharedMaterials.size() > 1) renderer->material(1)->SetMainTextureOffset(offset);
}

engine::Routine Guest::Move() {
    transform()->SetLocalEulerAngles({0, -90, 0});
    if (auto* animator = anim.Get()) animator->SetFloat("MoveSpeed", 1);
    // The customer is made at the spawner's origin; the walk runs in the spawner's space, so the
    // start is the customer's own local position (the world position when the spawner sits at the
    // world origin unturned and unscaled).
    const engine::Vector3 start = transform()->localPosition();
    float elapsed = 0;
    while (transform()->localPosition().z < targetPos.z) {
        elapsed += engine::Time::deltaTime();
        co_await engine::EndOfFrame();
        float t = elapsed / WALK_DURATION;
        // At the clamped end the customer stands exactly on the spot, which ends the walk.
        transform()->SetLocalPosition(t >= 1 ? targetPos : engine::Vector3::Lerp(start, targetPos, t));
    }
    if (auto* animator = anim.Get()) animator->SetFloat("MoveSpeed", 0);
    engine::Handle<Guest> self = this;
    engine::Tweens::Rotate(this, {0, 0, 0}, TURN_DURATION).OnComplete([self] {
        if (auto* guest = self.Get()) guest->Greet();
    });
    co_await engine::Wait(THINK_DELAY);
    ThinkAbout("");
}

void Guest::ThinkAbout(const std::string&) {
    Guests* spawner = gs.Get();
    engine::Image* bubble = spawner ? spawner->GuestTargerIcon.Get() : nullptr;
    if (!bubble) return;
    engine::Camera* camera = engine::Camera::main();
    engine::Transform* anchor = targetIconPos.Get();
    if (camera && anchor) bubble->transform()->SetPosition(camera->WorldToScreenPoint(anchor->position()));
    bubble->gameObject()->SetActive(true);
}

void Guest::CheckReferences() {
    RequireWired(
        *this, "Guest",
        {REQUIRED(targetIconPos), REQUIRED(body), REQUIRED(bodyRender), REQUIRED(anim), REQUIRED(gs)});
}

}  // namespace game
