#pragma once
// Easing curves: maps a tween's normalised time t in [0, 1] to the fraction of the way travelled.
// Every curve gives 0 at t = 0 and 1 at t = 1; Back and Elastic leave [0, 1] in between, Flash
// goes back and forth.

#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    /// A blink: the value reaches the end FLASH_COUNT times (at t = 1/6, 1/2 and 5/6 with three
    /// flashes) and between two flashes falls back towards the start, each fall shallower than the
    /// last (back to t itself: a third of the way at t = 1/3, two thirds at t = 2/3); it settles on
    /// the end at t = 1. Reads as something dropping into place with a flicker.
    Flash,
};

/// The easing a tween gets when none is given.
inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;
/// Number of times Ease::Flash touches the end value before it settles there.
inline constexpr int FLASH_COUNT = 3;

namespace Easing {
/// The eased fraction for normalised time t (t is clamped to [0, 1]).
float Evaluate(Ease ease, float t);
/// A readable name ("OutQuad"), for logs and tests.
const char* Name(Ease ease);
}  // namespace Easing

}  // namespace engine
