/*
 * Splits each frame's wall time into fluid, render and the remainder, and averages finished frames
 * over windows of at least 500 ms. BeginFrame opens a frame, the fluid marks add to its fluid
 * time, and EndFrame closes it and feeds the window sums. Marks and EndFrame do nothing outside an
 * open frame.
 */
#include "engine/platform/frame_meter.hpp"

#include <algorithm>

namespace engine {

namespace {
constexpr double SHOWN_WINDOW_MS = 500.0;
}

void FrameMeter::BeginFrame() {
    frameStart_ = Clock::now();
    fluidMs_ = 0;
    inFrame_ = true;
    inFluid_ = false;
    if (!windowOpen_) {
        windowStart_ = frameStart_;
        windowOpen_ = true;
    }
}

void FrameMeter::MarkFluidStart() {
    if (!inFrame_) return;
    fluidStart_ = Clock::now();
    inFluid_ = true;
}

void FrameMeter::MarkFluidEnd() {
    if (!inFrame_ || !inFluid_) return;
    fluidMs_ += Ms(fluidStart_, Clock::now());
    inFluid_ = false;
}

void FrameMeter::EndFrame(double renderMs) {
    if (!inFrame_) return;
    const Clock::time_point now = Clock::now();
    const double total = Ms(frameStart_, now);
    // Render is limited first and fluid gets at most what is left: of 10 ms with render 7 and
    // fluid 5, fluid becomes 3 and update 0.
    last_.render = std::clamp(renderMs, 0.0, total);
    last_.fluid = std::clamp(fluidMs_, 0.0, total - last_.render);
    last_.update = std::max(0.0, total - last_.render - last_.fluid);
    inFrame_ = false;
    ++frames_;

    windowSum_.update += last_.update;
    windowSum_.fluid += last_.fluid;
    windowSum_.render += last_.render;
    ++windowFrames_;
    const double elapsed = Ms(windowStart_, now);
    if (elapsed >= SHOWN_WINDOW_MS) {
        const double n = static_cast<double>(windowFrames_);
        shownFps_ = n * 1000.0 / elapsed;
        shown_ = {windowSum_.update / n, windowSum_.fluid / n, windowSum_.render / n};
        windowSum_ = {};
        windowFrames_ = 0;
        windowStart_ = now;
    }
}

}  // namespace engine
