/*
 * Checks the easing curves as plain functions of time, with no pool, objects or frames. Properties
 * that all listed curves share are tested over one table, exact values over another, and the
 * curves that leave the range 0 to 1 by sampling.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/ease.hpp"

using engine::Ease;
using engine::Easing::Evaluate;

namespace {

// Written out by hand: a new curve is covered by the shared checks only once it is added here.
constexpr Ease ALL_EASES[] = {
    Ease::Linear,    Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad, Ease::OutQuad,
    Ease::InOutQuad, Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,   Ease::InBack, Ease::OutBack,
    Ease::InOutBack, Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::Flash};

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (Ease ease : ALL_EASES) {
        SCOPED_TRACE(engine::Easing::Name(ease));
        // Exact, because tweens have to land on their start and end values without rounding error.
        EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);  // clamped
        EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f);
        // Close to the ends the curves are close to their end values (no jump at the ends).
        EXPECT_NEAR(Evaluate(ease, 1e-4f), 0.0f, 0.01f);
        EXPECT_NEAR(Evaluate(ease, 1.0f - 1e-4f), 1.0f, 0.01f);
    }
}

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

// The values follow from the formulas: OutQuad at 0.25 is 1 - 0.75^2 = 0.4375, and InOutCubic at
// 0.25 is 4 * 0.25^3 = 0.0625. Flash peaks at 1 three times, at 1/6, 1/2 and 5/6, and between the
// peaks it falls back to t itself.
TEST(TweenEase, KnownValues) {
    const float s2 = std::sqrt(2.0f) / 2.0f;
    const EaseCase cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InSine, 0.5f, 1.0f - s2},    {Ease::OutSine, 0.5f, s2},
        {Ease::InOutSine, 0.5f, 0.5f},      {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::Flash, 1.0f / 6.0f, 1.0f},   {Ease::Flash, 1.0f / 3.0f, 1.0f / 3.0f},
        {Ease::Flash, 0.5f, 1.0f},          {Ease::Flash, 2.0f / 3.0f, 2.0f / 3.0f},
        {Ease::Flash, 5.0f / 6.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(engine::Easing::Name(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(TweenEase, BackOvershootsAndElasticSwingsPastTheEnd) {
    float maxOutBack = 0, minInBack = 0, maxOutElastic = 0;
    // A thousandth per step is fine enough to find the extremes within the tolerance of 0.01.
    for (int i = 1; i < 1000; ++i) {
        float t = static_cast<float>(i) / 1000.0f;
        maxOutBack = std::max(maxOutBack, Evaluate(Ease::OutBack, t));
        minInBack = std::min(minInBack, Evaluate(Ease::InBack, t));
        maxOutElastic = std::max(maxOutElastic, Evaluate(Ease::OutElastic, t));
    }
    EXPECT_NEAR(maxOutBack, 1.1f, 0.01f);  // the classic 10% overshoot
    EXPECT_NEAR(minInBack, -0.1f, 0.01f);
    EXPECT_GT(maxOutElastic, 1.3f);
}

// Tweens made without SetEase depend on this, such as the lid that is 3/4 open at half time.
TEST(TweenEase, DefaultIsOutQuad) {
    EXPECT_EQ(engine::DEFAULT_EASE, Ease::OutQuad);
}

}  // namespace
