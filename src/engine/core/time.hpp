#pragma once
// Frame time. Game time is scaled by timeScale; the runtime advances it once per frame.

#include <cstdint>

namespace engine {

class Time {
  public:
    /// Scaled seconds since the previous frame.
    static float deltaTime() { return deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    /// Scaled seconds since the runtime started (double: stays exact over long soaks).
    static double timeAsDouble() { return time_; }
    static float time() { return static_cast<float>(time_); }
    static double unscaledTime() { return unscaledTime_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    static uint64_t frameCount() { return frameCount_; }

    /// Runtime only: starts a new frame of `unscaledSeconds`.
    static void BeginFrame(float unscaledSeconds);
    static void Reset();

  private:
    static inline float deltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline float timeScale_ = 1;
    static inline uint64_t frameCount_ = 0;
};

}  // namespace engine
