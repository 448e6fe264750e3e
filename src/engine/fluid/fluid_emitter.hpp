#pragma once
// A fluid emitter: a disk that streams particles along its forward (local +z) axis.

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/math.hpp"

namespace engine {

class FluidSolver;

/// Owned by its user (a component, a test); joins one solver at a time. Every call is for the main
/// thread. Destroying the emitter, or moving it to another solver, removes its particles.
///
/// Emission: each time the stream has advanced one rest spacing (speed x time), one layer of
/// particles is laid on the disk in a sunflower pattern of one particle per spacing squared, so the
/// stream leaves at the fluid's rest density. The budget caps the particles emitted since the
/// emitter joined its solver; particles lost later (out of the world box) are not replaced.
class FluidEmitter {
  public:
    explicit FluidEmitter(std::string name = "emitter");
    ~FluidEmitter();
    FluidEmitter(const FluidEmitter&) = delete;
    FluidEmitter& operator=(const FluidEmitter&) = delete;

    /// Joins `solver` (nullptr leaves the current one). The particles emitted so far are removed
    /// and the budget starts again.
    void SetSolver(FluidSolver* solver);
    FluidSolver* solver() const { return solver_; }

    /// Units per second along the forward axis; 0 stops emission. Negative or non-finite speeds
    /// are refused with an error line.
    void SetSpeed(float unitsPerSecond);
    float speed() const { return speed_; }
    /// Radius of the emission disk; 0 emits a one-particle-wide stream. Negative or non-finite
    /// radii are refused with an error line.
    void SetDiskRadius(float radius);
    float diskRadius() const { return diskRadius_; }
    /// Most particles this emitter emits; negative counts are refused with an error line.
    void SetParticleBudget(int count);
    int particleBudget() const { return budget_; }
    /// World pose; forward is rotation * (0, 0, 1).
    void SetPose(Vector3 position, Quaternion rotation);
    Vector3 position() const { return position_; }
    Quaternion rotation() const { return rotation_; }
    /// A hidden emitter does not emit; its particles stay.
    void SetActive(bool active);
    bool active() const { return active_; }

    const std::string& name() const { return name_; }
    /// The name used in log lines.
    void SetName(std::string name) { name_ = std::move(name); }
    /// Particles emitted since joining the solver (removed ones included).
    int emittedCount() const { return emitted_; }
    /// Particles of this emitter alive in the solver now.
    int ParticleCount() const;
    /// Particles one disk layer holds for a given rest spacing.
    int ParticlesPerLayer(float spacing) const;

  private:
    friend class FluidSolver;
    void WarnIfNoSolver();

    std::string name_;
    FluidSolver* solver_ = nullptr;
    int slot_ = -1;  // index in the solver's emitter table
    float speed_ = 0.0f;
    float diskRadius_ = 0.1f;
    int budget_ = 280;
    Vector3 position_{};
    Quaternion rotation_{};
    bool active_ = true;
    int emitted_ = 0;
    float travel_ = 0.0f;  // stream length since the last layer
    bool warnedNoSolver_ = false;
};

}  // namespace engine
