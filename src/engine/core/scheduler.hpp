#pragma once
// Calls of a behaviour's method by name after a delay in scaled seconds. A call whose owner is
// destroyed is dropped. Due calls run in due-time order (ties: the order they were scheduled).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {

class Scheduler {
  public:
    struct PendingCall {
        std::string name;
        const Behaviour* owner;
        double dueTime;
    };
    static void Schedule(Behaviour* owner, std::string name, float delaySeconds, std::function<void()> call);
    /// Cancels the owner's calls with this name (all of its calls when name is empty).
    static void Cancel(const Behaviour* owner, std::string_view name);
    static bool IsScheduled(const Behaviour* owner, std::string_view name);
    static std::vector<PendingCall> Pending();
    /// Runs every call that is due now, including ones scheduled while running with no delay.
    static void RunDue();
    static void Clear();
};

}  // namespace engine
