#pragma once
// The frame. One frame runs, in this order (tests may rely on it):
//   1. Input        platform events become this frame's input state; Input-stage systems (panel
//                   pointer events) run
//   2. Start        behaviours created since the last frame get Start
//   3. Update       every enabled behaviour of an active object, in creation order (kept objects
//                   first)
//   4. Scheduled    due scheduled calls
//   5. Routines     routines waiting on time or on the next frame
//   6. Tweens       tweens advance and complete
//   7. Fluid        the fluid solver steps; its contact event fires here
//   8. EndOfFrame   routines waiting for the end of the frame, then EndOfFrame-stage systems
//   9. Destroy      objects and components destroyed during the frame go
//  10. Render       Render-stage systems draw
//  11. SceneLoad    a pending scene load takes effect

#include <functional>
#include <string>

namespace engine {

enum class FrameStage { Input, Update, Tweens, Fluid, EndOfFrame, Render, StageCount };

class Runtime {
  public:
    using System = std::function<void()>;
    /// Adds a system called at `stage` every frame (after the stage's own work). Systems of one
    /// stage run in the order they were added. A system with the same name replaces the earlier one.
    static void AddSystem(FrameStage stage, const std::string& name, System system);
    static void RemoveSystem(const std::string& name);
    /// Called by Reset, for modules with state of their own.
    static void AddResetHook(const std::string& name, std::function<void()> hook);

    /// Runs one frame of `unscaledSeconds`.
    static void Frame(float unscaledSeconds);
    /// Destroys every scene and clears time, calls, routines and module state (tests, shutdown).
    /// Registered systems, scenes and resources stay.
    static void Reset();

    /// Set by a host when the player asks to quit (window closed, Ctrl+Q).
    static void RequestQuit() { quitRequested_ = true; }
    static bool quitRequested() { return quitRequested_; }
    static void ClearQuit() { quitRequested_ = false; }

  private:
    static void RunStartCalls();
    static void RunUpdateCalls();
    static inline bool quitRequested_ = false;
};

}  // namespace engine
