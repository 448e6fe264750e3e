/*
 * Reads parameters without adding missing ones and leaves each frame's work to the driver.
 */
#include "engine/core/animator.hpp"

#include "engine/core/time.hpp"

namespace engine {

bool Animator::GetBool(const std::string& name) const {
    // A name never set reads as false.
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Animator::Update() {
    // At speed 0 the driver still runs, with dt 0.
    if (driver) driver(*this, Time::deltaTime() * speed);
}

}  // namespace engine
