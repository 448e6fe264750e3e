#pragma once
// Switches slow motion for a scene control: a quarter of normal speed, or normal speed.

#include "engine/core/component.hpp"

namespace game {

class SlowmoToggler : public engine::Behaviour {
  public:
    static constexpr float SLOW_TIME_SCALE = 0.25f;
    static constexpr float NORMAL_TIME_SCALE = 1.0f;

    void Slowmo(bool slowmo);
};

}  // namespace game
