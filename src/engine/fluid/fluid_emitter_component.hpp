#pragma once
// A fluid emitter placed by its object: the disk sits at the object's position and streams along
// its forward (local +z) axis.
//
// The emitter emits only while its object is active in the hierarchy and the component enabled;
// hiding the object stops emission and keeps the particles already emitted. Destroying the
// component (or its object) removes its particles from the solver. Speed 0 stops emission too.
//
// The solver it joins: `solver` (scene data) or SetSolver, else the nearest FluidSolverComponent
// on its object or a parent when it wakes. Joining a solver starts the particle count afresh and
// removes the particles emitted into the previous one.

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/fluid/fluid_emitter.hpp"

namespace engine {

class FluidSolverComponent;

class FluidEmitterComponent : public Behaviour {
  public:
    /// Scene data: the solver to join when the component wakes; empty: found on the parents.
    Handle<FluidSolverComponent> solver;

    FluidEmitterComponent();
    ~FluidEmitterComponent() override;

    /// Joins `target` at once (nullptr leaves the current solver), also before the component wakes.
    void SetSolver(FluidSolverComponent* target);
    /// The solver component joined, nullptr when none.
    FluidSolverComponent* joinedSolver() const;

    /// Units per second along the forward axis; 0 stops emission. Bad values are refused (logged).
    void SetSpeed(float unitsPerSecond) { emitter_->SetSpeed(unitsPerSecond); }
    float speed() const { return emitter_->speed(); }
    /// The most particles emitted since joining the solver.
    void SetParticleCount(int count) { emitter_->SetParticleBudget(count); }
    int particleCount() const { return emitter_->particleBudget(); }
    /// Radius of the disk-shaped emission area.
    void SetEmissionRadius(float radius) { emitter_->SetDiskRadius(radius); }

    /// Particles of this emitter alive in the solver now.
    int LiveParticleCount() const { return emitter_->ParticleCount(); }
    /// Particles emitted since joining the solver.
    int emittedCount() const { return emitter_->emittedCount(); }

    /// The emitter itself (shared so that particle renderers can hold it weakly).
    const std::shared_ptr<FluidEmitter>& emitter() const { return emitter_; }

    /// Puts the disk where the object is now (the solver does this before every step).
    void SyncPose();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class FluidSolverComponent;
    void Release();

    std::shared_ptr<FluidEmitter> emitter_;
    Handle<FluidSolverComponent> joined_;
};

}  // namespace engine
