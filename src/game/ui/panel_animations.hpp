#pragma once
// The animations that the panel's animators play (what runs while an Animator is enabled).

#include <functional>

#include "engine/core/animator.hpp"

namespace game {

/// Length of a choice button's click animation, and how far the button floats up meanwhile.
inline constexpr float CHOICE_CLICK_DURATION = 0.45f;
inline constexpr float CHOICE_CLICK_RISE = 40.0f;
/// The animator float in which a click animation keeps its elapsed time.
inline constexpr const char* CHOICE_CLICK_ELAPSED = "clickElapsed";
/// Length and peak scale of the coin counter's "blow" pulse.
inline constexpr float COIN_BLOW_DURATION = 0.4f;
inline constexpr float COIN_BLOW_SCALE = 1.3f;

/// A choice button's click: it floats up and fades out (its image and its icon), then its
/// ButtonController puts it back at rest, hidden, with the animator off. Showing the buttons
/// again restores their alpha.
std::function<void(engine::Animator&, float)> ChoiceButtonClickDriver();

/// The coin counter: a swell-and-back pulse when first enabled and on each "blow" trigger.
std::function<void(engine::Animator&, float)> CoinCounterDriver();

}  // namespace game
