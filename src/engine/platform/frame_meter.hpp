#pragma once
// What one frame of the window costs, split by stage, and the frames a second over the last half
// second: the numbers the frame meter overlay shows, the frame log writes and the adaptive
// quality budget reads.
//
//     meter.BeginFrame();        // the host, before the frame's events
//     ...                        // MarkFluidStart / MarkFluidEnd from two frame-stage systems
//     meter.EndFrame(renderMs);  // after the picture is shown; renderMs: drawing and showing it
//
// Stages of a frame (milliseconds of wall time):
//   fluid   the Fluid frame stage (the solver's steps and its contact event);
//   render  drawing the frame and handing it to the screen, as the host reports it;
//   update  everything else: events, behaviours, calls, routines, tweens, scene loads.
// A frame without fluid marks counts its fluid as 0.

#include <chrono>
#include <cstdint>

namespace engine {

struct FrameTimes {
    double update = 0, fluid = 0, render = 0;
    double total() const { return update + fluid + render; }
};

class FrameMeter {
  public:
    using Clock = std::chrono::steady_clock;

    void BeginFrame();
    void MarkFluidStart();
    void MarkFluidEnd();
    /// Ends the frame begun last; `renderMs` is the part of it spent drawing and showing it.
    void EndFrame(double renderMs);

    /// The last finished frame.
    const FrameTimes& last() const { return last_; }
    /// Frames finished so far.
    uint64_t frames() const { return frames_; }

    /// Averages over the last whole half second, for a reading that holds still long enough to
    /// be read (zeros until the first half second has passed).
    double shownFps() const { return shownFps_; }
    const FrameTimes& shown() const { return shown_; }

  private:
    static double Ms(Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    }

    Clock::time_point frameStart_{}, fluidStart_{};
    double fluidMs_ = 0;
    bool inFrame_ = false, inFluid_ = false;
    FrameTimes last_;
    uint64_t frames_ = 0;

    Clock::time_point windowStart_{};
    bool windowOpen_ = false;
    FrameTimes windowSum_;
    int windowFrames_ = 0;
    double shownFps_ = 0;
    FrameTimes shown_;
};

}  // namespace engine
