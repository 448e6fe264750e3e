#include "engine/fluid/fluid.hpp"

#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/fluid/fluid_collider_component.hpp"
#include "engine/fluid/fluid_solver_component.hpp"

namespace engine {

namespace {
bool gInstalled = false;
bool gPaused = false;
}  // namespace

void Fluid::Install() {
    gInstalled = true;
    Runtime::AddSystem(FrameStage::Fluid, "fluid", [] {
        if (!gPaused) FluidSolverComponent::StepAll(Time::deltaTime());
    });
    Runtime::AddResetHook("fluid", [] {
        FluidColliderComponent::ForgetPending();
        gPaused = false;
    });
}

bool Fluid::installed() {
    return gInstalled;
}

void Fluid::SetPaused(bool paused) {
    gPaused = paused;
}

bool Fluid::paused() {
    return gPaused;
}

}  // namespace engine
