/*
 * Connects a web page's canvas and events to the engine. The html5.h callbacks get their host
 * through the user pointer, while pagehide finds it through pageHost. Touch and mouse handlers
 * convert positions with the sizes UpdateSize last measured and queue them in Input. Step drives
 * each frame: it feeds the time between frames to AdaptResolution, lets UpdateSize apply the
 * resulting scale, and then runs the engine. Create has to succeed before Start, and the
 * destructor undoes both.
 */
#include "engine/platform/web_host.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/screen.hpp"

namespace {
// The one host of the page, for the page-wide events that html5.h has no callback for.
engine::WebHost* pageHost = nullptr;

EM_BOOL TouchCallback(int type, const EmscriptenTouchEvent* e, void* host) {
    return static_cast<engine::WebHost*>(host)->OnTouch(type, e);
}
EM_BOOL MouseCallback(int type, const EmscriptenMouseEvent* e, void* host) {
    return static_cast<engine::WebHost*>(host)->OnMouse(type, e);
}
EM_BOOL VisibilityCallback(int, const EmscriptenVisibilityChangeEvent* e, void* host) {
    static_cast<engine::WebHost*>(host)->OnVisibility(e->hidden != 0);
    return EM_FALSE;
}
// A key press only counts as a gesture here and is not passed to Input. EM_FALSE leaves the key's
// default action to the browser.
EM_BOOL KeyCallback(int, const EmscriptenKeyboardEvent*, void* host) {
    static_cast<engine::WebHost*>(host)->OnGesture();
    return EM_FALSE;
}

/// Points the page's input and visibility events at `host`, or with nullptr stops them.
void ListenForEvents(const char* canvas, engine::WebHost* host) {
    // A null callback removes the handler, so the destructor must pass the same canvas selector
    // that Create used.
    const bool on = host != nullptr;
    emscripten_set_touchstart_callback(canvas, host, EM_TRUE, on ? TouchCallback : nullptr);
    emscripten_set_touchmove_callback(canvas, host, EM_TRUE, on ? TouchCallback : nullptr);
    emscripten_set_touchend_callback(canvas, host, EM_TRUE, on ? TouchCallback : nullptr);
    emscripten_set_touchcancel_callback(canvas, host, EM_TRUE, on ? TouchCallback : nullptr);
    emscripten_set_mousedown_callback(canvas, host, EM_TRUE, on ? MouseCallback : nullptr);
    emscripten_set_mousemove_callback(canvas, host, EM_TRUE, on ? MouseCallback : nullptr);
    emscripten_set_mouseup_callback(canvas, host, EM_TRUE, on ? MouseCallback : nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, host, EM_TRUE,
                                    on ? KeyCallback : nullptr);
    emscripten_set_visibilitychange_callback(host, EM_TRUE, on ? VisibilityCallback : nullptr);
}

void FrameCallback(void* host) {
    static_cast<engine::WebHost*>(host)->Step(emscripten_get_now() / 1000.0);
}

// clang-format off
EM_JS(void, ListenForPageHide, (), {
    window.addEventListener('pagehide', function() { _frostmill_web_page_hide(); });
});
// clang-format on
}  // namespace

// C linkage and KEEPALIVE keep this name callable from the page's script. The pagehide listener is
// not removed when the host goes, so the null check is what keeps a late event away from a
// destroyed host.
extern "C" EMSCRIPTEN_KEEPALIVE void frostmill_web_page_hide() {
    if (pageHost) pageHost->OnPageHide();
}

namespace engine {

std::unique_ptr<WebHost> WebHost::Create(const WebHostOptions& options, std::string& error) {
    std::unique_ptr<WebHost> host(new WebHost());
    host->options_ = options;
    // The pointer is taken from the host's own copy of the options, after the assignment that
    // fills it.
    const char* canvas = host->options_.canvas.c_str();

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;  // the renderer draws into its own buffers
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    attrs.enableExtensionsByDefault = EM_TRUE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &attrs);
    if (context <= 0) {
        error = "no WebGL 2 context: the browser refused one (error " + std::to_string(context) + ")";
        return nullptr;
    }
    host->context_ = static_cast<int>(context);
    emscripten_webgl_make_context_current(context);

    // The renderer's GL calls need the context made current above, and the size is set first so
    // that the renderer starts with the canvas already measured.
    host->UpdateSize();
    host->renderer_ = std::make_unique<Renderer>(options.renderer);
    // Returning here destroys the half-built host. Its destructor then calls Uninstall although
    // Install never ran, so Uninstall has to cope with that.
    if (!host->renderer_->Initialize(error)) return nullptr;
    host->renderer_->Install();

    WebHost* h = host.get();
    ListenForEvents(canvas, h);
    // Events are hooked up only once the renderer is ready, so no failure path leaves pageHost
    // pointing at a dead host.
    pageHost = h;
    ListenForPageHide();
    Input::SetTouchSupported(false);
    return host;
}

// Frames and events stop first, because both call back into this object. The checks on started_,
// renderer_ and context_ let it also clean up after a Create that failed midway.
WebHost::~WebHost() {
    if (started_) emscripten_cancel_main_loop();
    ListenForEvents(options_.canvas.c_str(), nullptr);
    if (pageHost == this) pageHost = nullptr;
    if (renderer_) {
        renderer_->Uninstall();
        renderer_.reset();  // GL objects go while the context still exists
    }
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void WebHost::UpdateSize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(options_.canvas.c_str(), &cssW, &cssH);
    // At least 1, since a canvas without layout can measure 0 and FromCss divides by these. They
    // are stored before the early return below, so pointer positions follow the box even when the
    // buffer keeps its size.
    cssWidth_ = std::max(cssW, 1.0);
    cssHeight_ = std::max(cssH, 1.0);
    double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0,
                              static_cast<double>(std::max(options_.maxPixelRatio, 1.0f)));
    const double pixels = cssWidth_ * cssHeight_ * ratio * ratio;
    // The pixel count grows with the square of the ratio, hence the root. With the default limit
    // of 2,073,600, a 1000 x 1000 box at ratio 2 has 4,000,000 pixels; the ratio drops by 0.72 to
    // 1.44, which gives 1440 x 1440, exactly the limit.
    if (pixels > options_.maxPixels) ratio *= std::sqrt(options_.maxPixels / pixels);
    ratio *= resolutionScale_;
    const int w = std::max(1, static_cast<int>(std::lround(cssWidth_ * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssHeight_ * ratio)));
    // Setting a canvas's size clears it and reallocates its buffer, so that happens only on a real
    // change.
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    emscripten_set_canvas_element_size(options_.canvas.c_str(), w, h);
    Screen::SetSize(w, h);
}

// Aims at the middle of the CSS pixel and flips y. In a 400 x 800 box with an 800 x 1600 buffer,
// the top left point (0, 0) becomes (1, 1599), and ToCss takes that back to (0, 0).
Vector2 WebHost::FromCss(double x, double y) const {
    return Vector2{static_cast<float>((x + 0.5) * width_ / cssWidth_),
                   static_cast<float>((cssHeight_ - y - 0.5) * height_ / cssHeight_)};
}

Vector2 WebHost::ToCss(Vector2 p) const {
    return Vector2{static_cast<float>(p.x * cssWidth_ / width_ - 0.5),
                   static_cast<float>(cssHeight_ - p.y * cssHeight_ / height_ - 0.5)};
}

void WebHost::Start() {
    if (started_) return;
    started_ = true;
    // 0 frames a second: on the browser's animation frames. No simulated infinite loop: Start
    // returns and the page's script goes on.
    emscripten_set_main_loop_arg(FrameCallback, this, 0, EM_FALSE);
}

void WebHost::AdaptResolution(double frameSeconds) {
    // A short average of the time between frames; the scale moves at most every 15 frames, so
    // that one slow frame (a scene load) does not shrink the picture.
    averageFrame_ += (std::min(frameSeconds, 0.5) - averageFrame_) * 0.2;
    // The counter restarts only when the scale changes, so after a longer steady spell the next
    // average outside the band acts at once. With the default budget of 33.3 ms the band runs from
    // 20 to about 38.3 ms, and inside it the scale holds still instead of swinging back and forth.
    if (++framesSinceAdapt_ < 15) return;
    const double budget = options_.frameBudgetSeconds;
    if (averageFrame_ > budget * 1.15 && resolutionScale_ > options_.minResolutionScale) {
        // The pixels' share of the frame's cost is not known: shrink by the square root of the
        // overshoot, at most to 70 % a step, and look again once the new size has had its frames.
        const float step = static_cast<float>(std::max(0.7, std::sqrt(budget / averageFrame_)));
        // For example, an average of 50 ms against 33.3 ms gives a step of about 0.82, so a scale
        // of 1 becomes 0.82.
        resolutionScale_ = std::max(options_.minResolutionScale, resolutionScale_ * step);
        framesSinceAdapt_ = 0;
    } else if (averageFrame_ < budget * 0.6 && resolutionScale_ < 1.0f) {
        resolutionScale_ = std::min(1.0f, resolutionScale_ / 0.85f);
        framesSinceAdapt_ = 0;
    }
}

// `now` must come from the same clock as emscripten_get_now, in seconds, because stepSeconds_ is
// the difference of the two. A negative lastTime_ marks a first frame or a return from hiding: it
// gets 1/60 s and stays out of the average.
void WebHost::Step(double now) {
    const double dt = lastTime_ < 0 ? 1.0 / 60.0 : now - lastTime_;
    if (lastTime_ >= 0) AdaptResolution(dt);
    lastTime_ = now;
    // After AdaptResolution and before the frame, so that a new scale or canvas box already holds
    // for the picture drawn now.
    UpdateSize();
    Runtime::Frame(static_cast<float>(std::clamp(dt, 0.0, static_cast<double>(options_.maxFrameSeconds))));
    ++frames_;
    if (afterFrame_) afterFrame_();
    stepSeconds_ = emscripten_get_now() / 1000.0 - now;
}

bool WebHost::OnTouch(int type, const void* event) {
    const auto* e = static_cast<const EmscriptenTouchEvent*>(event);
    OnGesture();
    Input::SetTouchSupported(true);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event also lists fingers that did not change, and those must not be queued again.
        if (!t.isChanged) continue;
        const Vector2 at = FromCss(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
        // Input's finger ids are small numbers; the browser's may be large.
        constexpr int FINGER = 0;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // A second finger is ignored for as long as it stays down: its moves and its lift do
            // not match primaryFinger_, and it is not promoted when the first one lifts. Only a
            // new touch start can take over.
            if (primaryFinger_ >= 0) continue;
            primaryFinger_ = t.identifier;
            Input::QueueTouchDown(FINGER, at);
        } else if (t.identifier == primaryFinger_) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                Input::QueueTouchMove(FINGER, at);
            } else {  // end or cancel
                Input::QueueTouchUp(FINGER, at);
                primaryFinger_ = -1;
            }
        }
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

bool WebHost::OnMouse(int type, const void* event) {
    const auto* e = static_cast<const EmscriptenMouseEvent*>(event);
    const Vector2 at = FromCss(static_cast<double>(e->targetX), static_cast<double>(e->targetY));
    // The browser numbers the middle button 1 and the right one 2. The two are swapped here, so
    // right is queued as 1 and middle as 2; other numbers pass unchanged.
    const int button = e->button == 0 ? 0 : e->button == 2 ? 1 : e->button == 1 ? 2 : e->button;
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            OnGesture();
            Input::SetTouchSupported(false);
            // The move goes first so that the pointer is already at the spot when the press is
            // applied.
            Input::QueueMouseMove(at);
            Input::QueueMouseDown(button, at);
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            Input::QueueMouseUp(button, at);
            break;
        default:
            Input::QueueMouseMove(at);
            break;
    }
    return EM_TRUE;
}

// Repeated events with the same state are dropped, so each handler runs once per change. Frames
// are paused before the hidden handler and resumed after the shown handler, so neither overlaps
// with running frames.
void WebHost::OnVisibility(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) {
        if (started_) emscripten_pause_main_loop();
        if (hiddenHandler_) hiddenHandler_();
    } else {
        lastTime_ = -1;  // the first frame back takes one short step, not the time spent away
        if (shownHandler_) shownHandler_();
        if (started_) emscripten_resume_main_loop();
    }
}

// This does not look at hidden_, so leaving a page can run the hidden handler a second time after
// OnVisibility did. The handler must bear being repeated.
void WebHost::OnPageHide() {
    if (hiddenHandler_) hiddenHandler_();
}

void WebHost::OnGesture() {
    if (gestureSeen_) return;
    // Set before the call, and also when no handler is installed: a handler set after the first
    // gesture will not run.
    gestureSeen_ = true;
    if (gestureHandler_) gestureHandler_();
}

}  // namespace engine
