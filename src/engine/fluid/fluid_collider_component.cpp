/*
 * Ties a collider's life in a solver to the component's enabled state. OnEnable leads to Enter,
 * which finds a solver, builds a description from the fields and the transform, and registers it;
 * Leave undoes that. A component that finds no solver waits in gPending until BindPending tries
 * again. While joined, joined_ and id_ belong together: the id has meaning only in that solver.
 */
#include "engine/fluid/fluid_collider_component.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_solver_component.hpp"

namespace engine {

namespace {
// Enabled colliders that found no solver yet; BindPending retries them before each frame's steps.
std::vector<Handle<FluidColliderComponent>> gPending;

// The component's handle travels in the collider's userData, so that a contact's collider id
// leads back to it; the generation makes a stale id read as absent.
uint64_t Pack(ObjectId id) {
    // Index in the high half, generation in the low: index 5, generation 2 becomes
    // 0x0000000500000002. Unpack must mirror this layout.
    return (uint64_t(id.index) << 32) | id.generation;
}
ObjectId Unpack(uint64_t data) {
    return {uint32_t(data >> 32), uint32_t(data & 0xffffffffu)};
}
// Smallest scale handed to the solver: a collider scaled to nothing shrinks to a point instead
// of having its pose refused.
constexpr float MIN_SCALE = 1e-6f;
}  // namespace

FluidColliderShape FluidColliderComponent::MeshOfObject() {
    FluidColliderShape s;
    s.type = FluidColliderShape::Type::Mesh;
    return s;
}

FluidColliderComponent::~FluidColliderComponent() {
    Leave();
    // Sweeps out handles that no longer resolve along with this component's own.
    std::erase_if(gPending, [&](const Handle<FluidColliderComponent>& h) { return !h || h.Get() == this; });
}

void FluidColliderComponent::OnEnable() {
    Enter();
}

void FluidColliderComponent::OnDisable() {
    Leave();
    std::erase_if(gPending, [&](const Handle<FluidColliderComponent>& h) { return !h || h.Get() == this; });
}

void FluidColliderComponent::Rebuild() {
    // A waiting collider needs nothing here, since Enter reads the fields when it finally joins.
    if (!joined_) return;
    Leave();
    Enter();
}

FluidSolverComponent* FluidColliderComponent::FindSolver() const {
    if (solver) return solver.Get();
    if (auto* s = gameObject()->GetComponentInParent<FluidSolverComponent>()) return s;
    const std::vector<FluidSolverComponent*> active = FluidSolverComponent::ActiveSolvers();
    // With several active solvers the choice would be arbitrary, so the collider waits, just as
    // with none.
    return active.size() == 1 ? active[0] : nullptr;
}

FluidPose FluidColliderComponent::WorldPose() {
    const Transform* t = transform();
    const Vector3 lossy = t->lossyScale();
    const float ax = std::fabs(lossy.x), ay = std::fabs(lossy.y), az = std::fabs(lossy.z);
    // Absolute values are used, so mirrored axes count by size: a lossy scale of (1, -1, 2) gives
    // 2. The tolerance below is relative to this, which keeps rounding noise from raising the
    // warning.
    const float scale = std::max({ax, ay, az});
    if (!warnedScale_ && (ax != ay || ay != az) && std::fabs(ax - ay) + std::fabs(ay - az) > 1e-4f * scale) {
        warnedScale_ = true;
        Log::Warn(Str("fluid collider on '", name(), "': non-uniform scale (", lossy.x, ", ", lossy.y, ", ",
                      lossy.z, "); the collider uses the largest, ", scale, " (logged once)"));
    }
    FluidPose pose;
    pose.rotation = t->rotation();
    // The floor also keeps FluidPose::ToLocal from dividing by zero.
    pose.scale = std::isfinite(scale) ? std::max(scale, MIN_SCALE) : 1.0f;
    // The offset uses the same uniform scale as the shape, so both stay in proportion when the
    // axes differ.
    pose.position = t->position() + pose.rotation * (center * pose.scale);
    return pose;
}

void FluidColliderComponent::Enter() {
    if (joined_) return;
    FluidSolverComponent* target = FindSolver();
    if (!target) {
        // Enter can run again while the component still waits, so it is queued only if absent.
        if (std::none_of(gPending.begin(), gPending.end(), [&](const auto& h) { return h.Get() == this; }))
            gPending.emplace_back(this);
        return;
    }
    FluidColliderDesc desc;
    desc.shape = shape;
    desc.pose = WorldPose();
    desc.inverted = inverted;
    desc.friction = friction;
    desc.restitution = restitution;
    desc.userData = Pack(objectId());
    FluidSolver& s = target->solver();
    int id = 0;
    // A mesh shape that already carries a grid skips the baking and goes through AddCollider like
    // the simple shapes.
    if (shape.type == FluidColliderShape::Type::Mesh && !shape.mesh) {
        std::shared_ptr<const Mesh> source = mesh;
        if (!source)
            if (auto* renderer = gameObject()->GetComponent<MeshRenderer>()) source = renderer->mesh;
        if (!source) {
            Log::Error(
                "fluid collider on '" + name() +
                "': a mesh collider needs a mesh (set `mesh` or add a MeshRenderer with one); not added");
            // Unlike a missing solver, this failure does not queue the component, so BindPending
            // will not retry it. The same holds for a refusal below.
            return;
        }
        id = s.AddMeshCollider(*source, desc, meshOptions);
    } else {
        id = s.AddCollider(desc);
    }
    if (id == 0) {
        Log::Error("fluid collider on '" + name() + "' was refused by the solver (see above)");
        return;
    }
    // Recorded only after the solver has accepted the collider, so a failed Enter leaves the
    // component unjoined.
    id_ = id;
    joined_ = target;
    target->Join(this);
}

// May be called when not joined, or after the solver component has gone; it then just clears the
// state. RemoveCollider needs id_, so the reset comes last.
void FluidColliderComponent::Leave() {
    if (FluidSolverComponent* s = joined_.Get()) {
        s->solver().RemoveCollider(id_);
        s->Leave(this);
    }
    joined_.reset();
    id_ = 0;
}

void FluidColliderComponent::SyncPose() {
    if (FluidSolverComponent* s = joined_.Get()) s->solver().SetColliderPose(id_, WorldPose());
}

FluidColliderComponent* FluidColliderComponent::FromId(const FluidSolver& solver, int colliderId) {
    const FluidCollider* c = solver.FindCollider(colliderId);
    if (!c) return nullptr;
    auto* component = dynamic_cast<FluidColliderComponent*>(Object::Resolve(Unpack(c->userData())));
    // The handle in userData may lead to a component that has since re-entered under another id or
    // joined another solver. Both the id and the owner must match.
    if (!component || component->id_ != colliderId) return nullptr;
    FluidSolverComponent* owner = component->joined_.Get();
    return owner && &owner->solver() == &solver ? component : nullptr;
}

void FluidColliderComponent::BindPending() {
    if (gPending.empty()) return;
    // The list is moved out first because Enter may append to gPending, which would upset a loop
    // over it. Disabled components drop out here and come back through OnEnable.
    const auto waiting = std::move(gPending);
    gPending.clear();
    for (const auto& h : waiting)
        if (FluidColliderComponent* c = h.Get(); c && c->isActiveAndEnabled()) c->Enter();
}

void FluidColliderComponent::ForgetPending() {
    gPending.clear();
}

FluidSolverComponent* FluidColliderComponent::joinedSolver() const {
    return joined_.Get();
}

}  // namespace engine
