/*
 * Checks the solver settings field by field against their allowed ranges. Both public methods run
 * the same pass over a copy: Problems collects a line for each bad field, while Sanitized drops
 * the lines and puts defaults in place of the bad values. Sharing one set of rules keeps the
 * report and the repair in agreement. The settings object itself is never changed.
 */
#include "engine/fluid/fluid_solver_params.hpp"

#include <cmath>

namespace engine {

namespace {

// The finite test is there for infinity, which would pass the comparison; NaN fails either way.
bool Positive(float v) {
    return std::isfinite(v) && v > 0.0f;
}
bool NonNegative(float v) {
    return std::isfinite(v) && v >= 0.0f;
}
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Applies `check` to every field; `bad` hears the field's name and a reason.
template <typename Bad>
void CheckFields(FluidSolverParams& p, const FluidSolverParams& defaults, bool repair, Bad&& bad) {
    // The caller works out ok before the call, so the test sees the value as it was given. Without
    // repair a bad field is only reported.
    auto field = [&](auto& value, auto fallback, bool ok, const char* name, const char* rule) {
        if (ok) return;
        bad(std::string(name) + " " + rule);
        if (repair) value = fallback;
    };
    field(p.particleRadius, defaults.particleRadius, Positive(p.particleRadius), "particleRadius",
          "must be above 0");
    field(p.restDensity, defaults.restDensity, Positive(p.restDensity), "restDensity", "must be above 0");
    // A factor of 3.5 gives the line "kernelRadiusFactor must lie in [1.2, 3]", and a repair sets
    // it back to 1.8.
    field(p.kernelRadiusFactor, defaults.kernelRadiusFactor,
          std::isfinite(p.kernelRadiusFactor) && p.kernelRadiusFactor >= 1.2f && p.kernelRadiusFactor <= 3.0f,
          "kernelRadiusFactor", "must lie in [1.2, 3]");
    field(p.iterations, defaults.iterations, p.iterations >= 1 && p.iterations <= 32, "iterations",
          "must lie in [1, 32]");
    field(p.subStep, defaults.subStep, Positive(p.subStep) && p.subStep <= 0.1f, "subStep",
          "must lie in (0, 0.1] s");
    field(p.maxSubSteps, defaults.maxSubSteps, p.maxSubSteps >= 1, "maxSubSteps", "must be at least 1");
    field(p.gravity, defaults.gravity, Finite(p.gravity), "gravity", "must be finite");
    field(p.viscosity, defaults.viscosity, NonNegative(p.viscosity) && p.viscosity <= 1.0f, "viscosity",
          "must lie in [0, 1]");
    field(p.vorticity, defaults.vorticity, NonNegative(p.vorticity), "vorticity", "must be at least 0");
    field(p.relaxation, defaults.relaxation, Positive(p.relaxation), "relaxation", "must be above 0");
    field(p.tensileStrength, defaults.tensileStrength, NonNegative(p.tensileStrength), "tensileStrength",
          "must be at least 0");
    field(p.tensileDistance, defaults.tensileDistance,
          Positive(p.tensileDistance) && p.tensileDistance < 1.0f, "tensileDistance", "must lie in (0, 1)");
    field(p.maxSpeed, defaults.maxSpeed, Positive(p.maxSpeed), "maxSpeed", "must be above 0");
    field(p.contactDistance, defaults.contactDistance, NonNegative(p.contactDistance), "contactDistance",
          "must be at least 0");
    // The comparisons are strict, so a box that is flat on one axis, such as min.y = max.y = 0, is
    // refused. The repair then replaces the whole box, not just that axis.
    bool boxOk = Finite(p.worldBox.min) && Finite(p.worldBox.max) && p.worldBox.min.x < p.worldBox.max.x &&
                 p.worldBox.min.y < p.worldBox.max.y && p.worldBox.min.z < p.worldBox.max.z;
    field(p.worldBox, defaults.worldBox, boxOk, "worldBox",
          "must be finite with min below max on every axis");
    field(p.maxThreads, defaults.maxThreads, p.maxThreads >= 0, "maxThreads", "must be at least 0");
}

}  // namespace

std::vector<std::string> FluidSolverParams::Problems() const {
    std::vector<std::string> out;
    // CheckFields takes a reference it may write to, so this const method hands it a copy, which
    // stays unchanged with repair off.
    FluidSolverParams copy = *this;
    CheckFields(copy, FluidSolverParams{}, false, [&](const std::string& line) { out.push_back(line); });
    return out;
}

// The defaults pass every check themselves, so Problems on the returned copy is empty.
FluidSolverParams FluidSolverParams::Sanitized() const {
    FluidSolverParams copy = *this;
    CheckFields(copy, FluidSolverParams{}, true, [](const std::string&) {});
    return copy;
}

}  // namespace engine
