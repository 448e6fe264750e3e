/*
 * Keeps one program-wide list of enabled solver components and steps them in turn when StepAll
 * runs. A step first brings the joined emitters and non-static colliders up to date, then advances
 * the owned FluidSolver, whose contact event reaches subscribers with this component as the
 * sender. Emitters and colliders enter and leave through Join and Leave and are held by handle, so
 * a destroyed one reads as null. Loops that call into components run over copies of the lists,
 * since those calls may change the lists themselves.
 */
#include "engine/fluid/fluid_solver_component.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/fluid/fluid.hpp"
#include "engine/fluid/fluid_collider_component.hpp"
#include "engine/fluid/fluid_emitter_component.hpp"

namespace engine {

namespace {
// Active and enabled solver components, in the order they were enabled (the stepping order).
std::vector<Handle<FluidSolverComponent>> gActive;
bool gWarnedNotInstalled = false;

// Dead handles are swept out along with the item, so leftovers of destroyed components vanish at
// the next removal. An item that is not listed is simply ignored.
template <typename T>
void EraseHandle(std::vector<Handle<T>>& list, const T* item) {
    std::erase_if(list, [&](const Handle<T>& h) { return !h || h.Get() == item; });
}
// Adding an item twice keeps its one entry in place; an item erased and added again goes to the
// end.
template <typename T>
void AddHandle(std::vector<Handle<T>>& list, T* item) {
    if (std::none_of(list.begin(), list.end(), [&](const Handle<T>& h) { return h.Get() == item; }))
        list.push_back(Handle<T>(item));
}
// The result is a snapshot: the list may change while a caller loops over it, but a raw pointer is
// not cleared if its component dies meanwhile.
template <typename T>
std::vector<T*> Live(const std::vector<Handle<T>>& list) {
    std::vector<T*> out;
    for (const auto& h : list)
        if (T* t = h.Get()) out.push_back(t);
    return out;
}
}  // namespace

FluidSolverComponent::FluidSolverComponent() : solver_(std::make_unique<FluidSolver>()) {}

FluidSolverComponent::~FluidSolverComponent() {
    // Emitters that never woke keep no handle to us; FluidSolver's destructor unhooks them.
    EraseHandle(gActive, this);
}

void FluidSolverComponent::SetParams(const FluidSolverParams& newParams) {
    params = newParams;
    solver_->SetParams(params);
}

void FluidSolverComponent::Awake() {
    // The constructor built the solver without these settings, so values written straight to the
    // field take effect here.
    solver_->SetParams(params);
}

void FluidSolverComponent::OnEnable() {
    AddHandle(gActive, this);
    if (!Fluid::installed() && !gWarnedNotInstalled) {
        // All solvers share this flag, so only the first one enabled too early logs the warning.
        gWarnedNotInstalled = true;
        Log::Warn("fluid solver '" + name() +
                  "' does not step: engine::Fluid::Install() has not been called");
    }
}

void FluidSolverComponent::OnDisable() {
    EraseHandle(gActive, this);
}

void FluidSolverComponent::OnDestroy() {
    // Everything that joined us leaves now, while both sides are still alive.
    for (FluidEmitterComponent* e : Live(emitters_))
        e->Release();
    for (FluidColliderComponent* c : Live(colliders_))
        c->Leave();
    emitters_.clear();
    colliders_.clear();
}

int FluidSolverComponent::SubscribeCollision(CollisionHandler handler) {
    if (!handler) {
        Log::Error("fluid solver '" + name() + "': empty collision handler refused");
        return 0;
    }
    // Capturing this holds because the component owns the solver that keeps the lambda.
    return solver_->SubscribeContacts(
        [this, handler = std::move(handler)](const FluidSolver&, const std::vector<FluidContact>& contacts) {
            handler(*this, contacts);
        });
}

void FluidSolverComponent::UnsubscribeCollision(int token) {
    solver_->UnsubscribeContacts(token);
}

FluidColliderComponent* FluidSolverComponent::FindCollider(int colliderId) const {
    return FluidColliderComponent::FromId(*solver_, colliderId);
}

void FluidSolverComponent::SyncPoses() {
    for (FluidEmitterComponent* e : Live(emitters_))
        e->SyncPose();
    for (FluidColliderComponent* c : Live(colliders_))
        if (!c->isStatic) c->SyncPose();
}

int FluidSolverComponent::StepFrame(float dt) {
    SyncPoses();
    return solver_->Step(dt);
}

void FluidSolverComponent::StepAll(float dt) {
    FluidColliderComponent::BindPending();
    // A copy: a collision handler may enable, disable or destroy solvers.
    const std::vector<Handle<FluidSolverComponent>> solvers = gActive;
    // With A and B listed, if A's handler disables B and enables C, B is still in the copy but
    // fails the check below, and C first steps in the next call.
    for (const auto& h : solvers) {
        FluidSolverComponent* s = h.Get();
        if (s && s->isActiveAndEnabled()) s->StepFrame(dt);
    }
}

std::vector<FluidEmitterComponent*> FluidSolverComponent::emitters() const {
    return Live(emitters_);
}

std::vector<FluidColliderComponent*> FluidSolverComponent::colliders() const {
    return Live(colliders_);
}

void FluidSolverComponent::Join(FluidEmitterComponent* emitter) {
    AddHandle(emitters_, emitter);
}
void FluidSolverComponent::Leave(FluidEmitterComponent* emitter) {
    EraseHandle(emitters_, emitter);
}
void FluidSolverComponent::Join(FluidColliderComponent* collider) {
    AddHandle(colliders_, collider);
}
void FluidSolverComponent::Leave(FluidColliderComponent* collider) {
    EraseHandle(colliders_, collider);
}

std::vector<FluidSolverComponent*> FluidSolverComponent::ActiveSolvers() {
    return Live(gActive);
}

}  // namespace engine
