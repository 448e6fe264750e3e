#pragma once
// The windowed host: an SDL2 window with an OpenGL ES 3.0 context, pointer input, the renderer,
// and the frame loop.
//
//   std::string error;
//   auto host = engine::SdlHost::Create(options, error);
//   if (!host) { std::fprintf(stderr, "%s\n", error.c_str()); return 1; }   // "no display: ..."
//   return host->Run();
//
// Window: portrait 540 x 960 points by default, resizable, high-DPI aware (Screen gets the
// drawable size in pixels, which may be larger than the window's size in points); F11 toggles
// fullscreen; closing the window or Ctrl+Q asks the runtime to quit.
//
// Input: mouse buttons and motion go to Input's mouse queue, fingers to its touch queue with their
// finger ids, in drawable pixels with the origin at the bottom left. The pointer mode follows the
// device last used: a finger switches Input to touch mode, a real mouse button back to mouse mode;
// the mouse events SDL makes up from touches are dropped, so nothing arrives twice.
//
// Frames run with the real time since the previous frame, clamped to maxFrameSeconds so that a
// stall (a dragged window, a breakpoint) does not make the game jump. With vsync unavailable the
// loop sleeps to about 60 frames a second.
//
// Screenshot mode (screenshotPath set): the game steps at a fixed 1/60 s until game time reaches
// screenshotAt, only the last frame is drawn, at the renderer's full quality, that frame is written
// as a PNG, and Run returns. Screenshot mode also works without a display, through SDL's off-screen
// EGL driver.
//
// Unchanged frames: with skipUnchangedFrames, a frame whose picture would be the same as the one
// shown is not drawn, and the buffers are not swapped, so the window keeps the picture it has (and
// the loop sleeps to about 60 frames a second instead of waiting on the swap). Such frames still
// run the game; they do not count for the quality budget.
//
// Frame meter: every frame's milliseconds by stage (update, fluid, render; see FrameMeter) are
// measured, handed to the frame observer, and (adaptiveQuality) to the renderer's quality budget.
// F3 or showFps overlays them: the host only keeps the flag, the canvas provider draws it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/frame_meter.hpp"
#include "engine/render/renderer.hpp"

struct SDL_Window;

namespace engine {

class SdlRumble;

struct SdlHostOptions {
    int width = 540;  // window size in points
    int height = 960;
    std::string title = "Frostmill";
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    /// Without a display, open an invisible off-screen surface instead of failing (always on in
    /// screenshot mode).
    bool allowOffscreen = false;
    /// A PNG file to write the frame at game time screenshotAt to; empty for normal play.
    std::string screenshotPath;
    float screenshotAt = 0.0f;
    float maxFrameSeconds = 0.1f;
    RendererSettings renderer;
    /// The renderer lowers its quality step by step while frames are over budget (never in
    /// screenshot mode).
    bool adaptiveQuality = true;
    /// Show the frame meter overlay from the start (F3 toggles it).
    bool showFps = false;
    /// A frame showing exactly what the one on the screen shows is neither drawn nor swapped in
    /// (Renderer::SetSkipUnchangedFrames; never in screenshot mode). Input and the window being
    /// uncovered always draw the next frame.
    bool skipUnchangedFrames = true;
};

class SdlHost {
  public:
    static constexpr float SCREENSHOT_STEP = 1.0f / 60.0f;

    /// Opens the window and context and installs the renderer as the Render stage. On failure
    /// returns nullptr with a one-line `error`: "no display: ...", "no window: ...",
    /// "no OpenGL ES 3.0 context: ..." or the renderer's own.
    static std::unique_ptr<SdlHost> Create(const SdlHostOptions& options, std::string& error);
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    /// Plays until the runtime is asked to quit, or in screenshot mode until the picture is
    /// written. Returns the process exit code: 0, or 1 when the screenshot could not be made.
    int Run();

    /// Takes the window's pending events (input into Input's queues, resize, quit keys).
    void PumpEvents();
    /// One frame of `dt` seconds: events and Runtime::Frame, which shows the last frame's picture
    /// once the game and the fluid have run, then draws this one's (shown in the next Step).
    void Step(float dt);
    /// Shows the picture drawn, when one waits to be shown; the render time of the frame that
    /// shows it includes this.
    void ShowFrame();
    /// Pictures shown in the window so far.
    uint64_t framesShown() const { return framesShown_; }
    /// Writes what the last drawn frame shows.
    bool WriteScreenshot(const std::string& path, std::string& error);

    Renderer& renderer() { return *renderer_; }
    const Renderer& renderer() const { return *renderer_; }
    SDL_Window* window() const { return window_; }
    int drawableWidth() const;
    int drawableHeight() const;

    /// Called for every key press and release with SDL's key name ("L", "Space", "Escape"), for
    /// keyboard controls until Input carries keys itself.
    void SetKeyHandler(std::function<void(const char* keyName, bool down)> handler) {
        keyHandler_ = std::move(handler);
    }

    const FrameMeter& frameMeter() const { return meter_; }
    /// Whether the frame meter overlay is to be drawn (F3 toggles it).
    bool showFps() const { return showFps_; }
    void SetShowFps(bool show) { showFps_ = show; }
    /// Called after every frame that was drawn and shown, with its times.
    void SetFrameObserver(std::function<void(const FrameTimes&)> observer) {
        frameObserver_ = std::move(observer);
    }

  private:
    SdlHost() = default;
    void UpdateScreenSize();
    void ToggleFullscreen();
    void InstallFrameMarks();

    SdlHostOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<SdlRumble> rumble_;  // haptic pulses on a game controller
    std::function<void(const char*, bool)> keyHandler_;
    bool vsyncOn_ = false;
    bool fullscreen_ = false;
    uint64_t lastCounter_ = 0;
    FrameMeter meter_;
    bool marksInstalled_ = false;
    bool showFps_ = false;
    double showMs_ = 0;          // the time this frame's ShowFrame took
    bool framePending_ = false;  // a picture is drawn and not yet shown
    uint64_t framesShown_ = 0;
    std::function<void(const FrameTimes&)> frameObserver_;
};

}  // namespace engine
