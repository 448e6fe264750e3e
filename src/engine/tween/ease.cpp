/*
 * Turns linear progress t into an eased value, with one closed formula per curve and no state
 * between calls. Evaluate first pins both ends to exactly 0 and 1, so the formulas only have to be
 * right in between. The back and elastic curves leave the 0 to 1 range on the way, so callers must
 * cope with values slightly outside it.
 */
#include "engine/tween/ease.hpp"

#include <cmath>

#include "engine/core/math.hpp"

namespace engine::Easing {

namespace {
constexpr float BACK_OVERSHOOT = 1.70158f;
// InOutBack halves its output, which would halve the dip too; the larger constant keeps it at
// about 0.1, the same as InBack.
constexpr float BACK_OVERSHOOT_IN_OUT = BACK_OVERSHOOT * 1.525f;
// A factor on the sine's argument: the wave repeats whenever that argument grows by 3, which is
// every 0.3 of t. The in-out variant repeats every 0.225 of t.
constexpr float ELASTIC_PERIOD = 2.0f * Mathf::PI / 3.0f;
constexpr float ELASTIC_PERIOD_IN_OUT = 2.0f * Mathf::PI / 4.5f;

float Cube(float v) {
    return v * v * v;
}
}  // namespace

float Evaluate(Ease ease, float t) {
    // The elastic formulas miss their ends slightly: OutElastic would give about 1.0005 at t = 1.
    // Returning early makes a finished tween land exactly on its target.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * Mathf::PI * 0.5f);
        case Ease::OutSine:
            return std::sin(t * Mathf::PI * 0.5f);
        case Ease::InOutSine:
            return -(std::cos(Mathf::PI * t) - 1.0f) * 0.5f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // Both halves give 0.5 at t = 0.5, so the curve has no jump; t = 0.25 gives 0.125 and
            // t = 0.75 gives 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic:
            return Cube(t);
        case Ease::OutCubic:
            return 1.0f - Cube(1.0f - t);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * Cube(t) : 1.0f - 4.0f * Cube(1.0f - t);
        case Ease::InBack:
            // Negative until t passes about 0.63: t = 0.5 gives about -0.088. OutBack mirrors
            // this, giving about 1.088 there.
            return t * t * ((BACK_OVERSHOOT + 1.0f) * t - BACK_OVERSHOOT);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + u * u * ((BACK_OVERSHOOT + 1.0f) * u + BACK_OVERSHOOT);
        }
        case Ease::InOutBack: {
            constexpr float c = BACK_OVERSHOOT_IN_OUT;
            if (t < 0.5f) {
                float u = 2.0f * t;
                return u * u * ((c + 1.0f) * u - c) * 0.5f;
            }
            // Here u runs from -1 to 0, so this half starts at 0.5, where the first one ends.
            float u = 2.0f * t - 2.0f;
            return (u * u * ((c + 1.0f) * u + c) + 2.0f) * 0.5f;
        }
        case Ease::InElastic:
            return -std::exp2(10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * ELASTIC_PERIOD);
        case Ease::OutElastic:
            return std::exp2(-10.0f * t) * std::sin((t * 10.0f - 0.75f) * ELASTIC_PERIOD) + 1.0f;
        case Ease::InOutElastic: {
            // At t = 0.5 the sine is -1, and both branches below give 0.5.
            float s = std::sin((20.0f * t - 11.125f) * ELASTIC_PERIOD_IN_OUT);
            return t < 0.5f ? -(std::exp2(20.0f * t - 10.0f) * s) * 0.5f
                            : std::exp2(-20.0f * t + 10.0f) * s * 0.5f + 1.0f;
        }
        case Ease::Flash: {
            // 1 - (1 - t) * g(t), where g = 1 at t = 0 and at every dip, 0 at every flash.
            float g = 0.5f * (1.0f + std::cos(2.0f * Mathf::PI * static_cast<float>(FLASH_COUNT) * t));
            // At a dip the result is t itself, so the low points climb towards 1. With a count of
            // 2, t = 0.25 gives 1 and t = 0.5 gives 0.5.
            return 1.0f - (1.0f - t) * g;
        }
    }
    // An ease value that matches no case moves linearly.
    return t;
}

// Returns string literals, so the pointer stays valid and must not be freed; an unmatched value
// gives "?" rather than null.
const char* Name(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
        case Ease::InElastic:
            return "InElastic";
        case Ease::OutElastic:
            return "OutElastic";
        case Ease::InOutElastic:
            return "InOutElastic";
        case Ease::Flash:
            return "Flash";
    }
    return "?";
}

}  // namespace engine::Easing
