#pragma once
// Step routines: C++20 coroutines that belong to a behaviour and end with it.
//
//   Routine Blink() { for (;;) { co_await Wait(3.0f); Close(); co_await Wait(0.1f); Open(); } }
//   StartCoroutine(Blink());
//
// Wait(s) resumes in the routines stage of the first later frame at which s scaled seconds have
// passed; NextFrame() in the routines stage of the next frame; EndOfFrame() after the fluid step of
// this frame (of the next one when already there).

#include <cstdint>

#include "engine/core/coroutine.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Behaviour;

enum class RoutineWait { None, Seconds, NextFrame, EndOfFrame };

class Routine {
  public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double resumeAt = 0;
        uint64_t suspendedFrame = 0;
        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    Handle handle_;
};

struct Wait {
    float seconds;
    explicit Wait(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Identifies a started routine, for StopCoroutine.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    bool running() const;

  private:
    uint64_t id_ = 0;
};

class RoutineRunner {
  public:
    static RoutineHandle Start(Behaviour* owner, Routine routine);
    static void Stop(uint64_t id);
    static void StopAll(const Behaviour* owner);
    static bool IsRunning(uint64_t id);
    /// Resumes routines waiting on time or the next frame.
    static void RunTimed();
    /// Resumes routines waiting for the end of the frame.
    static void RunEndOfFrame();
    /// Ends routines whose owner is gone.
    static void Collect();
    static void Clear();
    static size_t Count();
};

}  // namespace engine
