/*
 * Advances the frame clock: each frame adds its raw seconds to unscaled time, and those seconds
 * multiplied by timeScale_ to scaled time.
 */
#include "engine/core/time.hpp"

namespace engine {

void Time::BeginFrame(float unscaledSeconds) {
    if (!(unscaledSeconds >= 0)) unscaledSeconds = 0;  // also catches NaN
    ++frameCount_;
    unscaledDeltaTime_ = unscaledSeconds;
    deltaTime_ = unscaledSeconds * timeScale_;
    unscaledTime_ += unscaledSeconds;
    time_ += deltaTime_;
}

void Time::Reset() {
    deltaTime_ = unscaledDeltaTime_ = 0;
    time_ = unscaledTime_ = 0;
    timeScale_ = 1;
    frameCount_ = 0;
}

}  // namespace engine
