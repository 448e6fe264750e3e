#pragma once
// Settings of a fluid solver. The defaults suit a small liquid poured from a bottle a few units
// above a container two to four units across, at 60 frames a second.

#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

struct FluidSolverParams {
    /// Particle radius in world units; particles rest two radii apart.
    float particleRadius = 0.06f;
    /// Density reported for the fluid at rest (mass per unit volume); it sets the particle mass.
    float restDensity = 1000.0f;
    /// Kernel radius as a multiple of the rest spacing (about 24 neighbours at 1.8).
    float kernelRadiusFactor = 1.8f;
    /// Density constraint iterations per sub-step.
    int iterations = 4;
    /// Fixed sub-step in seconds; Step(dt) runs as many as fit and carries the remainder.
    float subStep = 1.0f / 120.0f;
    /// Upper bound of sub-steps per Step; a longer frame is shortened rather than spiralling.
    int maxSubSteps = 8;
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    /// XSPH viscosity: share of the neighbours' mean relative velocity taken on each sub-step.
    float viscosity = 0.02f;
    /// Vorticity confinement strength; 0 switches the two extra passes off.
    float vorticity = 0.0f;
    /// Constraint softening (relative to the gradient norm at rest); larger is softer.
    float relaxation = 0.05f;
    /// Tensile-instability correction: strength k and reference distance (share of the kernel radius).
    float tensileStrength = 0.1f;
    float tensileDistance = 0.2f;
    /// Speed limit in units per second, a guard against a violent impulse blowing the fluid apart.
    float maxSpeed = 40.0f;
    /// Contacts are reported for particles whose surface is closer than this to a collider.
    float contactDistance = 0.02f;
    /// Particles leaving this box are removed.
    Bounds worldBox{{-50.0f, -50.0f, -50.0f}, {50.0f, 50.0f, 50.0f}};
    /// Worker threads of the solver's own task arena; 0 uses every core, 1 runs every loop in order
    /// on the calling thread (as a build without threads does).
    int maxThreads = 0;

    /// Problems with these settings, one line each; empty when all are usable.
    std::vector<std::string> Problems() const;
    /// A copy with every unusable field replaced by its default.
    FluidSolverParams Sanitized() const;
};

}  // namespace engine
