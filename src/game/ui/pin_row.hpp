#pragma once
// Keeps the flavour pins under the mould apart: the pins are placed below their regions, and
// regions narrower than a pin would put them over one another. Each frame the shown children of
// this object are spread along x, in their order, so that neighbours stand at least `spacing`
// apart; a row that needs spreading keeps its middle where it was.

#include "engine/core/component.hpp"

namespace game {

class PinRow : public engine::Behaviour {
  public:
    // Scene data: the least distance between the middles of two neighbouring pins.
    float spacing = 120;

    void Update() override { Spread(); }
    /// Spreads the children now.
    void Spread();
};

}  // namespace game
