#pragma once
// The browser host (Emscripten, html5.h): a canvas with a WebGL 2 context, touch and mouse input,
// the renderer, and the frame loop on the browser's animation frames.
//
//   std::string error;
//   auto host = engine::WebHost::Create(options, error);   // "no WebGL 2 context: ..."
//   host->Start();                                          // returns; frames follow
//
// Frames: the browser calls Step once per animation frame (emscripten_set_main_loop). Events
// arrive between frames and go straight into Input's queues, which the next frame's Input stage
// applies, so a frame runs exactly as on the desktop hosts: events and input state, then
// Runtime::Frame's stages, then the picture (the browser shows the drawing buffer when the frame's
// callback returns). The frame time is the real time since the previous frame, clamped to
// maxFrameSeconds.
//
// Input: the first finger down counts (others are ignored until it lifts) and goes to Input's
// touch queue; the mouse goes to the mouse queue. Positions are drawable pixels with the origin at
// the bottom left. Touches are taken from the page (no scrolling, zooming or made-up mouse events).
//
// Size: the canvas's CSS box (the page's style fills a portrait screen) times the device pixel
// ratio, with the ratio capped at maxPixelRatio and lowered further when the picture would pass
// maxPixels; checked every frame, so a resize or a turn of the phone takes effect at once. When
// frames come slower than the frame budget (a weak phone, a software GPU) the drawing buffer
// shrinks in steps, down to minResolutionScale of that size, and grows back when frames are quick
// again; the browser stretches the picture over the canvas's box.
//
// Visibility: while the page is hidden the frames stop (the game's clock with them) and the
// hidden handler runs (to flush saves and silence audio); when it shows again the frames go on from
// where they stood, the first one with a short step. A `pagehide` also runs the hidden handler.

#include <functional>
#include <memory>
#include <string>

#include "engine/render/renderer.hpp"

namespace engine {

struct WebHostOptions {
    /// CSS selector of the page's canvas.
    std::string canvas = "#canvas";
    float maxPixelRatio = 2.0f;
    /// The largest drawing buffer in pixels (the fluid's screen passes cost per pixel).
    int maxPixels = 1080 * 1920;
    float maxFrameSeconds = 0.1f;
    /// Frames slower than this on average make the drawing buffer smaller.
    float frameBudgetSeconds = 1.0f / 30.0f;
    float minResolutionScale = 0.5f;
    RendererSettings renderer;
};

class WebHost {
  public:
    static std::unique_ptr<WebHost> Create(const WebHostOptions& options, std::string& error);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    /// Starts the frames on the browser's animation frames and returns.
    void Start();
    /// One frame at `nowSeconds` of the page's clock: the size, Runtime::Frame, then `afterFrame`.
    void Step(double nowSeconds);

    Renderer& renderer() { return *renderer_; }
    int drawableWidth() const { return width_; }
    int drawableHeight() const { return height_; }
    bool hidden() const { return hidden_; }
    uint64_t frames() const { return frames_; }
    /// How long the last frame's work took on the main thread, in seconds (the browser's drawing
    /// of the submitted picture comes after, on its own).
    double stepSeconds() const { return stepSeconds_; }
    /// The average time between frames (seconds) and the drawing buffer's scale it led to.
    double averageFrameSeconds() const { return averageFrame_; }
    float resolutionScale() const { return resolutionScale_; }

    /// Runs when the page is hidden or left (visibilitychange, pagehide).
    void SetHiddenHandler(std::function<void()> handler) { hiddenHandler_ = std::move(handler); }
    /// Runs when the page shows again after being hidden.
    void SetShownHandler(std::function<void()> handler) { shownHandler_ = std::move(handler); }
    /// Runs inside the first touch, click or key press (browsers start audio only there).
    void SetFirstGestureHandler(std::function<void()> handler) { gestureHandler_ = std::move(handler); }
    /// Runs after every frame (saves, logs).
    void SetAfterFrame(std::function<void()> handler) { afterFrame_ = std::move(handler); }

    /// Drawable pixels (origin bottom left) of a point in the canvas's CSS pixels (origin top left).
    Vector2 FromCss(double x, double y) const;
    /// The other way round, for tests that touch a widget.
    Vector2 ToCss(Vector2 drawable) const;

    // Event entry points (public for the html5.h callbacks).
    bool OnTouch(int type, const void* event);
    bool OnMouse(int type, const void* event);
    void OnVisibility(bool hidden);
    void OnPageHide();
    void OnGesture();

  private:
    WebHost() = default;
    void UpdateSize();
    void AdaptResolution(double frameSeconds);

    WebHostOptions options_;
    int context_ = 0;
    std::unique_ptr<Renderer> renderer_;
    int width_ = 1;
    int height_ = 1;
    double cssWidth_ = 1;
    double cssHeight_ = 1;
    double lastTime_ = -1;
    bool hidden_ = false;
    bool started_ = false;
    bool gestureSeen_ = false;
    long primaryFinger_ = -1;  // the finger that counts, -1 when none is down
    uint64_t frames_ = 0;
    double stepSeconds_ = 0;
    double averageFrame_ = 1.0 / 60.0;
    float resolutionScale_ = 1.0f;
    int framesSinceAdapt_ = 0;
    std::function<void()> hiddenHandler_;
    std::function<void()> shownHandler_;
    std::function<void()> gestureHandler_;
    std::function<void()> afterFrame_;
};

}  // namespace engine
