#include "engine/fluid/fluid_emitter_component.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_solver_component.hpp"

namespace engine {

FluidEmitterComponent::FluidEmitterComponent() : emitter_(std::make_shared<FluidEmitter>()) {
    // Silent until its object is shown (OnEnable): an emitter on a hidden object never streams.
    emitter_->SetActive(false);
}

FluidEmitterComponent::~FluidEmitterComponent() {
    // Also for a component that never woke (no OnDestroy): its particles go with it, even if a
    // particle renderer still holds the emitter.
    Release();
}

void FluidEmitterComponent::Release() {
    if (FluidSolverComponent* s = joined_.Get()) s->Leave(this);
    joined_.reset();
    emitter_->SetActive(false);
    emitter_->SetSolver(nullptr);
}

void FluidEmitterComponent::SetSolver(FluidSolverComponent* target) {
    solver = target;
    if (FluidSolverComponent* s = joined_.Get()) s->Leave(this);
    joined_ = target;
    if (gameObject()) SyncPose();
    emitter_->SetSolver(target ? &target->solver() : nullptr);
    if (target) target->Join(this);
}

void FluidEmitterComponent::SyncPose() {
    Transform* t = transform();
    if (!t) return;
    emitter_->SetPose(t->position(), t->rotation());
}

void FluidEmitterComponent::Awake() {
    emitter_->SetName(gameObject()->name);
    if (!solver) solver = gameObject()->GetComponentInParent<FluidSolverComponent>();
    if (solver && solver.Get() != joined_.Get()) SetSolver(solver.Get());
}

void FluidEmitterComponent::OnEnable() {
    SyncPose();
    emitter_->SetActive(true);
}

void FluidEmitterComponent::OnDisable() {
    emitter_->SetActive(false);
}

void FluidEmitterComponent::OnDestroy() {
    Release();
}

FluidSolverComponent* FluidEmitterComponent::joinedSolver() const {
    return joined_.Get();
}

}  // namespace engine
