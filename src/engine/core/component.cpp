/*
 * Gives components access to their object's data and turns changes of a behaviour's enabled flag
 * into OnEnable and OnDisable calls. Delayed calls and coroutines are passed on to Scheduler and
 * RoutineRunner with the behaviour as their owner.
 */
#include "engine/core/component.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scheduler.hpp"

namespace engine {

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    // The result is a reference, so the fallback for a component without an object has to outlive
    // the call.
    static const std::string empty;
    return gameObject_ ? gameObject_->name : empty;
}

const std::string& Component::tag() const {
    static const std::string empty;
    return gameObject_ ? gameObject_->tag : empty;
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Before Awake or on an inactive object only the flag changes; GameObject reads it when it
    // later wakes or activates the behaviour.
    if (!awakened_ || !gameObject() || !gameObject()->activeInHierarchy()) return;
    if (value && !enableCalled_) {
        // Set before the callback, so an OnEnable that disables its own behaviour still gets the
        // matching OnDisable.
        enableCalled_ = true;
        OnEnable();
    } else if (!value && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

void Behaviour::InvokeFunction(const std::string& methodName, float delaySeconds,
                               std::function<void()> call) {
    Scheduler::Schedule(this, methodName, delaySeconds, std::move(call));
}

void Behaviour::CancelInvoke(const std::string& methodName) {
    Scheduler::Cancel(this, methodName);
}
void Behaviour::CancelInvoke() {
    Scheduler::Cancel(this, {});
}
bool Behaviour::IsInvoking(const std::string& methodName) const {
    return Scheduler::IsScheduled(this, methodName);
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    return RoutineRunner::Start(this, std::move(routine));
}
void Behaviour::StopCoroutine(const RoutineHandle& routine) {
    RoutineRunner::Stop(routine.id());
}
void Behaviour::StopAllCoroutines() {
    RoutineRunner::StopAll(this);
}

}  // namespace engine
