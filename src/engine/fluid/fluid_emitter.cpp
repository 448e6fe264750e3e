/*
 * Holds the settings of a particle source (pose, speed, disk radius, budget) and its link to a
 * solver, which it leaves on destruction. Setters refuse bad numbers with an error and keep the
 * previous value. An active emitter with speed but no solver warns once.
 */
#include "engine/fluid/fluid_emitter.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/fluid/fluid_solver.hpp"

namespace engine {

FluidEmitter::FluidEmitter(std::string name) : name_(std::move(name)) {}

FluidEmitter::~FluidEmitter() {
    if (solver_) solver_->DetachEmitter(*this);
}

void FluidEmitter::SetSolver(FluidSolver* solver) {
    // Leaves the old solver before joining the new one, so it is never attached to both. The
    // counters and the warning start afresh, even if the solver is the same.
    if (solver_) solver_->DetachEmitter(*this);
    if (solver) solver->AttachEmitter(*this);
    emitted_ = 0;
    travel_ = 0.0f;
    warnedNoSolver_ = false;
}

void FluidEmitter::SetSpeed(float unitsPerSecond) {
    if (!std::isfinite(unitsPerSecond) || unitsPerSecond < 0.0f) {
        Log::Error(
            Str("fluid emitter '", name_, "': speed ", unitsPerSecond, " refused (must be 0 or more)"));
        return;
    }
    speed_ = unitsPerSecond;
    if (speed_ > 0.0f && active_) WarnIfNoSolver();
}

void FluidEmitter::SetDiskRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0.0f) {
        Log::Error(Str("fluid emitter '", name_, "': disk radius ", radius, " refused (must be 0 or more)"));
        return;
    }
    diskRadius_ = radius;
}

void FluidEmitter::SetParticleBudget(int count) {
    if (count < 0) {
        Log::Error(
            Str("fluid emitter '", name_, "': particle count ", count, " refused (must be 0 or more)"));
        return;
    }
    budget_ = count;
}

void FluidEmitter::SetPose(Vector3 position, Quaternion rotation) {
    bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
                  std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                  std::isfinite(rotation.w);
    if (!finite) {
        Log::Error(Str("fluid emitter '", name_, "': non-finite pose refused"));
        return;
    }
    position_ = position;
    // Normalized here so that callers may pass a rotation that has drifted from unit length.
    rotation_ = rotation.Normalized();
}

void FluidEmitter::SetActive(bool active) {
    active_ = active;
    if (active_ && speed_ > 0.0f) WarnIfNoSolver();
}

int FluidEmitter::ParticleCount() const {
    return solver_ ? solver_->EmitterParticleCount(*this) : 0;
}

int FluidEmitter::ParticlesPerLayer(float spacing) const {
    // Written as a negation so that NaN is caught too.
    if (!(spacing > 0.0f)) return 0;
    float disk = Mathf::PI * diskRadius_ * diskRadius_;
    // One particle per spacing-sized square of the disk: radius 0.1 and spacing 0.05 give 0.0314 /
    // 0.0025 = 12.6, so 13. A radius of 0 still yields 1, a single-file jet.
    return std::max(1, int(std::lround(disk / (spacing * spacing))));
}

void FluidEmitter::WarnIfNoSolver() {
    // The flag keeps repeated setter calls from flooding the log; SetSolver clears it.
    if (solver_ || warnedNoSolver_) return;
    warnedNoSolver_ = true;
    Log::Warn(Str("fluid emitter '", name_, "' has no solver: it emits nothing until it joins one"));
}

}  // namespace engine
