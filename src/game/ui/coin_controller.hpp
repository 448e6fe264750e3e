#pragma once
// Spins a coin picture one turn per second about an axis of its own.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace game {

enum class CoinAniType : int { Horizontal = 0, Vertical = 1, DiagonalLeft = 2, DiagonalRight = 3 };

class CoinController : public engine::Behaviour {
  public:
    static constexpr float DEGREES_PER_SECOND = 360.0f;

    // Scene data.
    CoinAniType coinAniType = CoinAniType::Horizontal;

    void Update() override;

    /// The local axis and the signed turn rate (degrees per second) of a spin type; a rate of 0
    /// for a value that is not a spin type.
    static void SpinFor(CoinAniType type, engine::Vector3& axis, float& degreesPerSecond);
};

}  // namespace game
