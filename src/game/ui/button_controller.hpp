#pragma once
// Remembers a button's resting place; Test() stops its animation, hides it and puts it back, so a
// choice button that has played its click animation is ready to be shown again.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace game {

class ButtonController : public engine::Behaviour {
  public:
    void Start() override;
    /// A button hidden in the middle of its animation (its group hidden by the level) rests at
    /// once, so that it is not finished, and hidden, the next time it is shown.
    void OnDisable() override;
    void Test();

    engine::Vector3 restingPosition() const { return originPos; }

  private:
    engine::Vector3 originPos{};
};

}  // namespace game
