#include "engine/platform/sdl_host.hpp"

#include <SDL2/SDL.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/sdl_rumble.hpp"
#include "engine/render/gl.hpp"
#include "engine/render/png_writer.hpp"

namespace engine {

namespace {
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
constexpr Uint32 SDL_SUBSYSTEMS = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
const char* const FLUID_START_MARK = "frame meter: fluid starts";

/// Mesa's software rasteriser starts one worker per CPU of the machine, whatever CPUs the process
/// may run on: pinned to two of fifteen, fifteen workers would take turns on two CPUs. And every
/// pass wakes and waits for all of them, which costs more than the extra hands give back on the
/// small passes most of a frame is made of (the liquid's, the shadow map, a view drawn smaller):
/// on fifteen CPUs, seven workers drew the chocolate dip about an eighth faster than fifteen and
/// the other steps with liquid a tenth to a quarter faster; only a full-size view drawn at full
/// quality is slower (and the quality budget then draws it a step or so smaller). Unless the user
/// chose, it gets one worker for each two CPUs the process may use, and never fewer than two.
void FitSoftwareRasteriserToAffinity() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return;
    const int cpus = CPU_COUNT(&set);
    if (cpus > 0) setenv("LP_NUM_THREADS", std::to_string(std::max(std::min(cpus, 2), cpus / 2)).c_str(), 0);
}
const char* const FLUID_END_MARK = "frame meter: fluid ends";
const char* const SHOW_LAST_FRAME = "window: show the last frame";
}  // namespace

std::unique_ptr<SdlHost> SdlHost::Create(const SdlHostOptions& options, std::string& error) {
    std::unique_ptr<SdlHost> host(new SdlHost());
    host->options_ = options;
    const bool screenshot = !options.screenshotPath.empty();
    const bool noDisplay = !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY") && !EnvSet("SDL_VIDEODRIVER");
    if (noDisplay) {
        if (!screenshot && !options.allowOffscreen) {
            error =
                "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (play in a desktop session, under "
                "xvfb-run, or use --headless)";
            return nullptr;
        }
        // Pictures without a screen: SDL's off-screen driver renders through EGL into a pbuffer.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    FitSoftwareRasteriserToAffinity();
    // Touches arrive as touch events; mouse events made up from them are dropped in PumpEvents,
    // and the mouse must not make up touches either.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_SUBSYSTEMS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own buffers
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen && !screenshot) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    host->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(1, options.width), std::max(1, options.height), flags);
    if (!host->window_) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    host->fullscreen_ = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    host->context_ = SDL_GL_CreateContext(host->window_);
    if (!host->context_) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(host->window_, host->context_);
    host->vsyncOn_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync) SDL_GL_SetSwapInterval(0);

    host->UpdateScreenSize();
    host->renderer_ = std::make_unique<Renderer>(options.renderer);
    if (!host->renderer_->Initialize(error)) return nullptr;
    if (screenshot)
        host->renderer_->UseFullQuality();
    else {
        host->renderer_->SetAdaptiveQuality(options.adaptiveQuality);
        host->renderer_->SetVsync(host->vsyncOn_);
        host->renderer_->SetSkipUnchangedFrames(options.skipUnchangedFrames);
    }
    host->renderer_->Install();
    host->showFps_ = options.showFps && !screenshot;
    Input::SetTouchSupported(false);
    if (!screenshot) host->rumble_ = SdlRumble::Install();
    return host;
}

SdlHost::~SdlHost() {
    if (marksInstalled_) {
        Runtime::RemoveSystem(FLUID_START_MARK);
        Runtime::RemoveSystem(FLUID_END_MARK);
        Runtime::RemoveSystem(SHOW_LAST_FRAME);
    }
    if (renderer_) {
        renderer_->Uninstall();
        // GL objects go while the context still exists.
        renderer_.reset();
    }
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || context_) SDL_QuitSubSystem(SDL_SUBSYSTEMS);
}

int SdlHost::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int SdlHost::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void SdlHost::UpdateScreenSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    Screen::SetSize(w, h);
}

void SdlHost::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    UpdateScreenSize();
}

void SdlHost::PumpEvents() {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    ww = std::max(ww, 1), wh = std::max(wh, 1);
    // Window points (origin top left) to drawable pixels (origin bottom left).
    auto fromWindow = [&](int x, int y) {
        return Vector2{(static_cast<float>(x) + 0.5f) * static_cast<float>(dw) / static_cast<float>(ww),
                       (static_cast<float>(wh - y) - 0.5f) * static_cast<float>(dh) / static_cast<float>(wh)};
    };
    // Fingers come normalised to the window (0..1 from the top left).
    auto fromTouch = [&](float x, float y) {
        return Vector2{x * static_cast<float>(dw), (1.0f - y) * static_cast<float>(dh)};
    };
    auto button = [](Uint8 b) {
        return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : b - 1;
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Input may change the picture, and a window uncovered, shown or resized needs it drawn
        // again: the next frame draws. Focus, the pointer entering and the window moving do not.
        if (e.type != SDL_WINDOWEVENT || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED ||
            e.window.event == SDL_WINDOWEVENT_MAXIMIZED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESIZED)
            renderer_->Invalidate();
        switch (e.type) {
            case SDL_QUIT:
                Runtime::RequestQuit();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateScreenSize();
                else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    Runtime::RequestQuit();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = e.type == SDL_KEYDOWN;
                if (down && e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL))
                    Runtime::RequestQuit();
                if (down && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
                if (down && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) showFps_ = !showFps_;
                if (keyHandler_ && !e.key.repeat) keyHandler_(SDL_GetKeyName(e.key.keysym.sym), down);
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Input::QueueMouseMove(fromWindow(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                Input::SetTouchSupported(false);
                Input::QueueMouseDown(button(e.button.button), fromWindow(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                Input::QueueMouseUp(button(e.button.button), fromWindow(e.button.x, e.button.y));
                break;
            case SDL_FINGERDOWN:
                Input::SetTouchSupported(true);
                Input::QueueTouchDown(static_cast<int>(e.tfinger.fingerId),
                                      fromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                Input::QueueTouchMove(static_cast<int>(e.tfinger.fingerId),
                                      fromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                Input::QueueTouchUp(static_cast<int>(e.tfinger.fingerId),
                                    fromTouch(e.tfinger.x, e.tfinger.y));
                break;
            default:
                break;
        }
    }
    UpdateScreenSize();
}

void SdlHost::ShowFrame() {
    if (!framePending_) return;
    const auto start = FrameMeter::Clock::now();
    SDL_GL_SwapWindow(window_);
    framePending_ = false;
    ++framesShown_;
    showMs_ = std::chrono::duration<double, std::milli>(FrameMeter::Clock::now() - start).count();
}

void SdlHost::InstallFrameMarks() {
    // Added at the first frame, after every module has installed its systems, so that these run
    // last in their stages: after the tweens (the fluid is next) and after the fluid's step.
    Runtime::AddSystem(FrameStage::Tweens, FLUID_START_MARK, [this] { meter_.MarkFluidStart(); });
    Runtime::AddSystem(FrameStage::Fluid, FLUID_END_MARK, [this] { meter_.MarkFluidEnd(); });
    // The last frame's picture is shown just before this one is drawn, not as soon as it was
    // drawn: the game and the fluid of this frame run while the GL driver finishes drawing it
    // (on a software rasteriser its last passes, and then the copy to the window).
    Runtime::AddSystem(FrameStage::EndOfFrame, SHOW_LAST_FRAME, [this] { ShowFrame(); });
    marksInstalled_ = true;
}

void SdlHost::Step(float dt) {
    if (!marksInstalled_) InstallFrameMarks();
    meter_.BeginFrame();
    PumpEvents();
    showMs_ = 0;
    Runtime::Frame(dt);  // shows the last frame's picture (ShowFrame) before drawing this one
    const bool drawn = renderer_->stats().drawn;
    if (drawn) {
        glFlush();  // the driver draws it while the next frame's game and fluid run
        framePending_ = true;
    }
    const double renderMs = renderer_->stats().cpuMilliseconds + showMs_;
    meter_.EndFrame(renderMs);
    if (drawn) renderer_->ReportFrameTime(meter_.last().total());
    if (frameObserver_) frameObserver_(meter_.last());
}

bool SdlHost::WriteScreenshot(const std::string& path, std::string& error) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!renderer_->ReadScreen(pixels, w, h)) {
        error = "screenshot: cannot read the picture back";
        return false;
    }
    return WritePng(path, w, h, pixels, error);
}

int SdlHost::Run() {
    if (!options_.screenshotPath.empty()) {
        // Fixed steps up to the asked time, drawing only the last frame.
        const int frames = std::max(
            1, static_cast<int>(std::lround(std::max(0.0f, options_.screenshotAt) / SCREENSHOT_STEP)));
        renderer_->Uninstall();
        for (int i = 0; i < frames - 1 && !Runtime::quitRequested(); ++i) {
            PumpEvents();
            Runtime::Frame(SCREENSHOT_STEP);
        }
        renderer_->Install();
        PumpEvents();
        Runtime::Frame(SCREENSHOT_STEP);
        std::string error;
        if (!WriteScreenshot(options_.screenshotPath, error)) {
            Log::Error(error);
            return 1;
        }
        Log::Info("screenshot: wrote " + options_.screenshotPath + " at " + std::to_string(Time::time()) +
                  " s");
        return 0;
    }

    const Uint64 frequency = SDL_GetPerformanceFrequency();
    lastCounter_ = SDL_GetPerformanceCounter();
    constexpr double MIN_FRAME = 1.0 / 60.0;
    while (!Runtime::quitRequested()) {
        const Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - lastCounter_) / static_cast<double>(frequency);
        lastCounter_ = now;
        Step(static_cast<float>(std::clamp(dt, 0.0, static_cast<double>(options_.maxFrameSeconds))));
        if (!vsyncOn_ || !renderer_->stats().drawn) {
            // No vsync (or no swap to wait on): do not spin the CPU faster than the display would show.
            double spent =
                static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
            if (spent < MIN_FRAME) SDL_Delay(static_cast<Uint32>((MIN_FRAME - spent) * 1000.0));
        }
    }
    return 0;
}

}  // namespace engine
