#pragma once
// Draws attention to a button made of several parts: when the button is shown its parts pop in one
// after another, then a swelling wave runs across them every few seconds while it stays enabled.

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"

namespace game {

class ButtonAnimationController : public engine::Behaviour {
  public:
    static constexpr float SWOLLEN_SCALE = 1.2f;

    // Scene data: the parts in wave order (at least three).
    std::vector<engine::Handle<engine::Transform>> subTransform;

    void OnEnable() override;
    void OnDisable() override;
    /// One wave step: part `index` swells, then shrinks while the next one swells.
    void PlayButtonAni();
    /// Restarts the wave from the first part (a scheduled call).
    void NextTimeAnimation();

    int waveIndex() const { return index; }
    bool stopped() const { return isStop; }

  private:
    engine::Transform* Part(int i) const;
    void PopIn(int step, uint64_t run);
    /// Whether a callback belongs to the current enabled period.
    bool Current(uint64_t run) const { return run == run_ && !isStop; }

    bool isStop = false;
    int index = 0;
    float duration = 0.3f;
    float interval = 3.0f;
    float showDuration = 0.1f;
    // Counts enables, so that callbacks of tweens started before a disable and a new enable do
    // not drive a second wave next to the new one.
    uint64_t run_ = 0;
};

}  // namespace game
