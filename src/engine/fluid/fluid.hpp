#pragma once
// The fluid's place in the frame. Call Fluid::Install() once at start-up (the host, a test
// fixture): it adds the "fluid" system to FrameStage::Fluid, which steps every active
// FluidSolverComponent by the frame's scaled time (their contact events fire there, on the main
// thread), and a reset hook that forgets colliders still waiting for a solver.

namespace engine {

class Fluid {
  public:
    /// Idempotent.
    static void Install();
    static bool installed();
    /// While paused the "fluid" system steps nothing: for a window whose views show no liquid at
    /// all (the liquid keeps where it is, and raises no contacts). Runtime::Reset unpauses.
    static void SetPaused(bool paused);
    static bool paused();
};

}  // namespace engine
