#pragma once
// The scene's fluid: a behaviour that owns a FluidSolver and steps it once per frame.
//
// Every frame, in FrameStage::Fluid (see Fluid::Install), each active and enabled solver
// component first moves its emitters and its moving colliders to their objects' transforms, then
// steps the solver by the frame's scaled time (Time::deltaTime). The solver's contact event is
// raised as this component's collision event right there, on the main thread, with the contacts
// of that step. A hidden or disabled solver neither steps nor raises events; its particles stay.
//
//     int token = os->SubscribeCollision([this](FluidSolverComponent&, const auto& contacts) {...});
//     os->UnsubscribeCollision(token);  // in OnDisable
//
// A contact's colliderId leads back to the collider's component (and so to its object and tag)
// through FindCollider.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/fluid/fluid_solver.hpp"

namespace engine {

class FluidEmitterComponent;
class FluidColliderComponent;

class FluidSolverComponent : public Behaviour {
  public:
    /// Scene data: the solver's settings, applied when the component wakes (SetParams later).
    FluidSolverParams params;

    FluidSolverComponent();
    ~FluidSolverComponent() override;

    /// The solver itself: particles, contacts, direct colliders (the components keep theirs).
    FluidSolver& solver() { return *solver_; }
    const FluidSolver& solver() const { return *solver_; }
    /// Applies new settings now (unusable fields are logged and replaced by their defaults).
    void SetParams(const FluidSolverParams& newParams);

    using CollisionHandler =
        std::function<void(FluidSolverComponent& sender, const std::vector<FluidContact>& contacts)>;
    /// Called after every frame's step that ran a sub-step. Returns a token for Unsubscribe (0 for an
    /// empty handler). Subscribing works at any time, also before the component wakes.
    int SubscribeCollision(CollisionHandler handler);
    void UnsubscribeCollision(int token);

    /// The collider component behind a contact's colliderId, nullptr when none (removed since, or a
    /// collider added to the solver directly).
    FluidColliderComponent* FindCollider(int colliderId) const;

    /// Puts emitters and moving colliders where their objects are, then steps by `dt` seconds.
    /// The Fluid frame stage calls this; tests may too. Returns the sub-steps run.
    int StepFrame(float dt);
    /// Steps every active and enabled solver component, in the order they were enabled.
    static void StepAll(float dt);
    /// Active and enabled solver components, in stepping order.
    static std::vector<FluidSolverComponent*> ActiveSolvers();

    /// Emitter and collider components that have joined this solver (live ones only).
    std::vector<FluidEmitterComponent*> emitters() const;
    std::vector<FluidColliderComponent*> colliders() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class FluidEmitterComponent;
    friend class FluidColliderComponent;
    void Join(FluidEmitterComponent* emitter);
    void Leave(FluidEmitterComponent* emitter);
    void Join(FluidColliderComponent* collider);
    void Leave(FluidColliderComponent* collider);
    void SyncPoses();

    std::unique_ptr<FluidSolver> solver_;
    std::vector<Handle<FluidEmitterComponent>> emitters_;
    std::vector<Handle<FluidColliderComponent>> colliders_;
};

}  // namespace engine
