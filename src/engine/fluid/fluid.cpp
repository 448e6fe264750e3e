/*
 * Hooks the liquid into the frame loop: the registered system steps all solvers by scaled time
 * unless a skip flag is set.
 */
#include "engine/fluid/fluid.hpp"

#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/fluid/fluid_collider_component.hpp"
#include "engine/fluid/fluid_solver_component.hpp"

namespace engine {

namespace {
bool gInstalled = false;
bool gSkipNext = false;
}  // namespace

void Fluid::Install() {
    gInstalled = true;
    Runtime::AddSystem(FrameStage::Fluid, "fluid", [] {
        // The flag is used up here, so one call skips one step. The skipped frame's time is
        // dropped, not added to the next step.
        if (gSkipNext)
            gSkipNext = false;
        else
            FluidSolverComponent::StepAll(Time::deltaTime());
    });
    Runtime::AddResetHook("fluid", [] {
        FluidColliderComponent::ForgetPending();
        gSkipNext = false;
    });
}

bool Fluid::installed() {
    return gInstalled;
}

void Fluid::SkipNextStep() {
    gSkipNext = true;
}

bool Fluid::skippingNextStep() {
    return gSkipNext;
}

}  // namespace engine
