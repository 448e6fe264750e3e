#pragma once
// Runs the game without a window, audio device or renderer: a fixed step of 1/60 s, as fast as
// the machine allows, with scripted pointer input for tests and the built-in player.

#include <cstdint>
#include <functional>

#include "engine/core/math.hpp"

namespace engine {

class HeadlessHost {
  public:
    static constexpr float STEP = 1.0f / 60.0f;

    /// Touch mode (fingers) or mouse mode for the scripted pointer.
    explicit HeadlessHost(bool touchMode = false);

    void RunFrames(int frames);
    /// Runs frames until `seconds` of unscaled time have passed (rounded to whole frames).
    void RunSeconds(float seconds);
    /// Runs frames until `done` returns true or `maxSeconds` pass; returns whether `done` held.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds);

    // Scripted pointer, in screen pixels (origin bottom left). Each call queues events that the
    // next frame applies.
    void Press(Vector2 point);
    void Move(Vector2 point);
    void Release();
    void Release(Vector2 point);
    /// Press, hold for `seconds` (frames run), release at the same point.
    void Hold(Vector2 point, float seconds);
    /// Press, one frame, release: a tap.
    void Tap(Vector2 point);
    bool pressed() const { return pressed_; }
    Vector2 pointer() const { return pointer_; }

    uint64_t frames() const { return frames_; }

  private:
    bool touchMode_;
    bool pressed_ = false;
    Vector2 pointer_{};
    int fingerId_ = 0;
    uint64_t frames_ = 0;
};

}  // namespace engine
