#include "engine/fluid/fluid.hpp"

#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/fluid/fluid_collider_component.hpp"
#include "engine/fluid/fluid_solver_component.hpp"

namespace engine {

namespace {
bool gInstalled = false;
}

void Fluid::Install() {
    gInstalled = true;
    Runtime::AddSystem(FrameStage::Fluid, "fluid", [] { FluidSolverComponent::StepAll(Time::deltaTime()); });
    Runtime::AddResetHook("fluid", [] { FluidColliderComponent::ForgetPending(); });
}

bool Fluid::installed() {
    return gInstalled;
}

}  // namespace engine
