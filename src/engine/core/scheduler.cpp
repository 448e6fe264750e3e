/*
 * Keeps delayed calls in one unsorted list and runs them against scaled time. Schedule stamps each
 * call with a due time and a sequence number, and RunDue repeatedly picks the earliest due entry,
 * removes it and calls it. Owners are held by handle, so entries of destroyed behaviours can be
 * recognised and dropped.
 */
#include "engine/core/scheduler.hpp"

#include <algorithm>

#include "engine/core/time.hpp"

namespace engine {

namespace {
// Calls are due when the clock is within this of their time, so that 4 s at 60 Hz lands on
// frame 240 despite rounding of the step.
constexpr double DUE_TOLERANCE = 1e-6;

struct Call {
    Handle<Behaviour> owner;
    const Behaviour* ownerAddress;
    std::string name;
    double dueTime;
    uint64_t sequence;
    std::function<void()> fn;
};
std::vector<Call> gCalls;
uint64_t gSequence = 0;
}  // namespace

void Scheduler::Schedule(Behaviour* owner, std::string name, float delaySeconds, std::function<void()> call) {
    if (!owner) return;
    // Negative and NaN delays both fail the comparison and become 0.
    double delay = delaySeconds > 0 ? delaySeconds : 0.0;
    gCalls.push_back({Handle<Behaviour>(owner), owner, std::move(name), Time::timeAsDouble() + delay,
                      ++gSequence, std::move(call)});
}

void Scheduler::Cancel(const Behaviour* owner, std::string_view name) {
    std::erase_if(gCalls, [&](const Call& c) {
        // The handle must still resolve to the owner, as a new behaviour may occupy the address of
        // a destroyed one.
        return c.ownerAddress == owner && c.owner.Get() == owner && (name.empty() || c.name == name);
    });
}

bool Scheduler::IsScheduled(const Behaviour* owner, std::string_view name) {
    return std::any_of(gCalls.begin(), gCalls.end(), [&](const Call& c) {
        // A dead handle yields null, so without the null test a null owner would match calls of
        // destroyed behaviours.
        return c.owner.Get() == owner && owner != nullptr && (name.empty() || c.name == name);
    });
}

std::vector<Scheduler::PendingCall> Scheduler::Pending() {
    std::vector<PendingCall> out;
    for (const auto& c : gCalls)
        if (c.owner) out.push_back({c.name, c.ownerAddress, c.dueTime});
    return out;
}

void Scheduler::RunDue() {
    double now = Time::timeAsDouble() + DUE_TOLERANCE;
    for (;;) {
        std::erase_if(gCalls, [](const Call& c) { return !c.owner; });
        auto best = gCalls.end();
        for (auto it = gCalls.begin(); it != gCalls.end(); ++it) {
            if (it->dueTime > now) continue;
            if (best == gCalls.end() || it->dueTime < best->dueTime ||
                (it->dueTime == best->dueTime && it->sequence < best->sequence))
                best = it;
        }
        if (best == gCalls.end()) return;
        // The call is moved out and its entry erased first, because fn may schedule or cancel and
        // so change gCalls.
        auto fn = std::move(best->fn);
        gCalls.erase(best);
        fn();
    }
}

void Scheduler::Clear() {
    gCalls.clear();
}

}  // namespace engine
