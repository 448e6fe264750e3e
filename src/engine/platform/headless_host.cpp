/*
 * Steps Runtime by a fixed time and turns scripted pointer calls into queued mouse or touch
 * events, as chosen at construction. The run methods stop early once a quit is requested. Press,
 * Move and Release share the pointer position and pressed flag, and Hold and Tap combine them with
 * running frames.
 */
#include "engine/platform/headless_host.hpp"

#include <cmath>

#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

HeadlessHost::HeadlessHost(bool touchMode) : touchMode_(touchMode) {
    Input::SetTouchSupported(touchMode);
}

void HeadlessHost::RunFrames(int frames) {
    for (int i = 0; i < frames && !Runtime::quitRequested(); ++i) {
        Runtime::Frame(STEP);
        ++frames_;
    }
}

void HeadlessHost::RunSeconds(float seconds) {
    RunFrames(static_cast<int>(std::lround(seconds / STEP)));
}

bool HeadlessHost::RunUntil(const std::function<bool()>& done, float maxSeconds) {
    int limit = static_cast<int>(std::lround(maxSeconds / STEP));
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        if (Runtime::quitRequested()) return false;
        Runtime::Frame(STEP);
        ++frames_;
    }
    // The loop tests before each frame, so the last frame's effect still needs this test; with a
    // limit of 0 it is the only one.
    return done();
}

void HeadlessHost::Press(Vector2 p) {
    // Lifts a pointer still held at its old position, so downs and ups stay paired.
    if (pressed_) Release();
    pointer_ = p;
    pressed_ = true;
    if (touchMode_) {
        ++fingerId_;
        Input::QueueTouchDown(fingerId_, p);
    } else {
        Input::QueueMouseMove(p);
        Input::QueueMouseDown(0, p);
    }
}

void HeadlessHost::Move(Vector2 p) {
    pointer_ = p;
    if (touchMode_) {
        if (pressed_) Input::QueueTouchMove(fingerId_, p);
    } else {
        Input::QueueMouseMove(p);
    }
}

void HeadlessHost::Release() {
    Release(pointer_);
}

void HeadlessHost::Release(Vector2 p) {
    if (!pressed_) return;
    pointer_ = p;
    pressed_ = false;
    if (touchMode_) {
        Input::QueueTouchUp(fingerId_, p);
    } else {
        Input::QueueMouseUp(0, p);
    }
}

void HeadlessHost::Hold(Vector2 p, float seconds) {
    Press(p);
    RunSeconds(seconds);
    Release(p);
}

void HeadlessHost::Tap(Vector2 p) {
    Press(p);
    RunFrames(1);
    // Queued after the frame has run, so the game sees the release only in the next one.
    Release(p);
}

}  // namespace engine
