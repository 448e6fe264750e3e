#pragma once
// One reward coin flying from the result panel's reward display to the coin counter. On a
// screen-space canvas world positions are pixels, so the spherical path bends into an arc about
// the screen's origin corner.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace game {

class FlyCoin : public engine::Behaviour {
  public:
    /// How long the coin lingers after landing before it is removed.
    static constexpr float REMOVE_DELAY = 0.2f;
    /// The longest wait before the flight begins.
    static constexpr float MAX_START_DELAY = 0.3f;

    engine::Vector3 startPos{};
    engine::Vector3 targetPos{};
    /// Scatter radius the creator uses for startPos.
    float range = 10;
    /// Flight time in seconds.
    float duration = 1;

    void Start() override;
    void Update() override;
    /// Starts the flight (a scheduled call).
    void SetDelay();

    bool isFlying() const { return isStart; }
    /// The point of the path at fraction t (0..1): the direction turns from `from` to `to` by
    /// the fraction t of the angle between them, the length goes linearly between theirs.
    static engine::Vector3 PathPoint(engine::Vector3 from, engine::Vector3 to, float t);

  private:
    float timer = 0;
    bool isStart = false;
    bool removing_ = false;
};

}  // namespace game
