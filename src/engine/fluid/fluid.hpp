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
    /// The "fluid" system's next step is skipped (once): a window calls it on every frame whose
    /// views show no liquid at all, so the liquid keeps still (and raises no contacts) while nobody
    /// can see it. A frame that does not call it steps as usual, so a host that stops drawing
    /// never leaves the liquid frozen. Runtime::Reset forgets a pending skip.
    static void SkipNextStep();
    static bool skippingNextStep();
};

}  // namespace engine
