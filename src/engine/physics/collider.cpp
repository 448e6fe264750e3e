#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"

namespace engine {

namespace {
// Swap-remove list: each collider knows its slot, so joining and leaving are O(1). The order is
// the order of joining except where a leaver's slot was refilled from the end; nothing relies on it
// beyond being deterministic.
std::vector<Collider*> gColliders;

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
}  // namespace

int Collider::layer() const {
    return gameObject() ? gameObject()->layer : 0;
}

const std::vector<Collider*>& Collider::All() {
    return gColliders;
}

void Collider::OnEnable() {
    if (listIndex_ != NOT_LISTED) return;
    listIndex_ = gColliders.size();
    gColliders.push_back(this);
}

void Collider::OnDisable() {
    if (listIndex_ == NOT_LISTED) return;
    Collider* last = gColliders.back();
    gColliders[listIndex_] = last;
    last->listIndex_ = listIndex_;
    gColliders.pop_back();
    listIndex_ = NOT_LISTED;
}

Collider::~Collider() {
    // Destruction always disables first; this only guards a collider freed some other way.
    Collider::OnDisable();
}

Collider::Frame Collider::WorldFrame() const {
    const Transform* t = transform();
    Quaternion rotation = t->rotation();
    return {t->TransformPoint(center),
            {rotation * Vector3::right(), rotation * Vector3::up(), rotation * Vector3::forward()},
            Abs(t->lossyScale())};
}

Shape SphereCollider::WorldShape() const {
    Frame f = WorldFrame();
    float scale = std::max({f.scale.x, f.scale.y, f.scale.z});
    return SphereShape{f.center, std::fabs(radius) * scale};
}

Shape BoxCollider::WorldShape() const {
    Frame f = WorldFrame();
    BoxShape box;
    box.center = f.center;
    for (int i = 0; i < 3; ++i) {
        box.axes[i] = f.axes[i];
        box.halfExtents[i] = std::fabs(size[i]) * f.scale[i] * 0.5f;
    }
    return box;
}

Shape CapsuleCollider::WorldShape() const {
    Frame f = WorldFrame();
    int along = static_cast<int>(axis);
    float across = std::max(f.scale[(along + 1) % 3], f.scale[(along + 2) % 3]);
    float r = std::fabs(radius) * across;
    float halfCore = std::max(std::fabs(height) * f.scale[along] * 0.5f - r, 0.0f);
    Vector3 offset = f.axes[along] * halfCore;
    return CapsuleShape{f.center - offset, f.center + offset, r};
}

}  // namespace engine
