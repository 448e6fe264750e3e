#include "engine/core/routine.hpp"

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {
constexpr double WAIT_TOLERANCE = 1e-6;

struct Entry {
    uint64_t id;
    engine::Handle<Behaviour> owner;
    Routine::Handle coroutine;
};
std::vector<Entry> gEntries;
uint64_t gNextId = 0;
Routine::Handle gRunning;   // the routine being resumed right now, if any
bool gStopRunning = false;  // it asked to stop itself (or its owner stopped it)

void DestroyEntry(Entry& e) {
    if (!e.coroutine) return;
    if (e.coroutine == gRunning) {
        // A frame cannot be destroyed while it runs: finish the job once it suspends.
        gStopRunning = true;
        return;
    }
    e.coroutine.destroy();
    e.coroutine = {};
}

/// Resumes one routine; returns false once it has finished.
bool Step(Entry& e) {
    Routine::Handle h = e.coroutine;
    h.promise().wait = RoutineWait::None;
    Routine::Handle outer = gRunning;
    bool outerStop = gStopRunning;
    gRunning = h;
    gStopRunning = false;
    h.resume();
    bool stop = gStopRunning;
    gRunning = outer;
    gStopRunning = outerStop;
    if (h.done() || stop) return false;
    h.promise().suspendedFrame = Time::frameCount();
    return true;
}

template <typename Pred>
void ResumeWhere(Pred ready) {
    // Snapshot the ids: routines started while resuming wait for their own turn.
    std::vector<uint64_t> ids;
    ids.reserve(gEntries.size());
    for (const auto& e : gEntries)
        ids.push_back(e.id);
    for (uint64_t id : ids) {
        for (size_t i = 0; i < gEntries.size(); ++i) {
            if (gEntries[i].id != id) continue;
            Entry& e = gEntries[i];
            if (!e.coroutine || !e.owner) break;
            if (!ready(e.coroutine.promise())) break;
            if (!Step(gEntries[i])) {
                DestroyEntry(gEntries[i]);
            }
            break;
        }
    }
    RoutineRunner::Collect();
}
}  // namespace

void Routine::promise_type::unhandled_exception() {
    Log::Error("a step routine threw an exception; it is stopped");
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void Wait::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = RoutineWait::Seconds;
    h.promise().resumeAt = Time::timeAsDouble() + (seconds > 0 ? seconds : 0.0f);
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = RoutineWait::NextFrame;
}

void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = RoutineWait::EndOfFrame;
}

bool RoutineHandle::running() const {
    return RoutineRunner::IsRunning(id_);
}

RoutineHandle RoutineRunner::Start(Behaviour* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h || !owner) {
        if (h) h.destroy();
        return {};
    }
    uint64_t id = ++gNextId;
    gEntries.push_back({id, engine::Handle<Behaviour>(owner), h});
    // Runs at once up to the first wait, as a started routine does.
    if (!Step(gEntries.back())) {
        for (auto& e : gEntries)
            if (e.id == id) DestroyEntry(e);
        Collect();
    }
    return RoutineHandle(id);
}

void RoutineRunner::Stop(uint64_t id) {
    for (auto& e : gEntries)
        if (e.id == id) DestroyEntry(e);
}

void RoutineRunner::StopAll(const Behaviour* owner) {
    for (auto& e : gEntries)
        if (e.owner.Get() == owner) DestroyEntry(e);
}

bool RoutineRunner::IsRunning(uint64_t id) {
    for (const auto& e : gEntries)
        if (e.id == id) return e.coroutine && e.owner;
    return false;
}

void RoutineRunner::RunTimed() {
    const uint64_t frame = Time::frameCount();
    const double now = Time::timeAsDouble() + WAIT_TOLERANCE;
    ResumeWhere([&](const Routine::promise_type& p) {
        if (p.suspendedFrame >= frame) return false;  // never in the frame it started waiting
        if (p.wait == RoutineWait::NextFrame) return true;
        return p.wait == RoutineWait::Seconds && p.resumeAt <= now;
    });
}

void RoutineRunner::RunEndOfFrame() {
    // Each routine is resumed at most once per pass (ResumeWhere works on a snapshot), so one
    // that waits for the end of the frame again from here resumes in the next frame's pass.
    ResumeWhere([](const Routine::promise_type& p) { return p.wait == RoutineWait::EndOfFrame; });
}

void RoutineRunner::Collect() {
    for (auto& e : gEntries)
        if (e.coroutine && !e.owner) DestroyEntry(e);
    std::erase_if(gEntries, [](const Entry& e) { return !e.coroutine; });
}

void RoutineRunner::Clear() {
    for (auto& e : gEntries)
        DestroyEntry(e);
    gEntries.clear();
}

size_t RoutineRunner::Count() {
    size_t n = 0;
    for (const auto& e : gEntries)
        if (e.coroutine && e.owner) ++n;
    return n;
}

}  // namespace engine
