#pragma once
// Animation state parameters (bools, floats, triggers). What they drive is attached by content as
// a driver that runs every frame while the animator is enabled and can read and consume them.

#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/core/component.hpp"

namespace engine {

class Animator : public Behaviour {
  public:
    void SetBool(const std::string& name, bool v) { bools_[name] = v; }
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    float GetFloat(const std::string& name) const;
    void SetTrigger(const std::string& name) { triggers_.insert(name); }
    void ResetTrigger(const std::string& name) { triggers_.erase(name); }
    bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) > 0; }
    /// True once for each SetTrigger: the driver consumes triggers it acts on.
    bool ConsumeTrigger(const std::string& name) { return triggers_.erase(name) > 0; }
    /// Playback speed multiplier handed to the driver's time.
    float speed = 1.0f;

    /// Runs every frame while enabled with the scaled frame time times speed.
    std::function<void(Animator&, float dt)> driver;
    void Update() override;

  private:
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
    std::set<std::string> triggers_;
};

}  // namespace engine
