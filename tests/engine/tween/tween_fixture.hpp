#pragma once
// Shared set-up for the tween tests: a clean runtime with the tweens installed, and 60 Hz frames.

#include <gtest/gtest.h>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/tween_pool.hpp"
#include "engine/tween/tweens.hpp"

namespace tween_test {

inline constexpr float FRAME = 1.0f / 60.0f;

class TweenFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Tweens::Install();
        engine::Runtime::Reset();
    }
    // Every test ends with the pool's rules checked, after its operations and after the reset.
    void TearDown() override {
        EXPECT_EQ(engine::tween_internal::Pool::Get().Validate(), "");
        engine::Runtime::Reset();
        EXPECT_EQ(engine::tween_internal::Pool::Get().Validate(), "");
    }
    static void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine::Runtime::Frame(FRAME);
    }
};

/// A component with a colour, standing in for a panel image.
struct Tint : engine::Behaviour {
    engine::Color color = engine::Color::white();
};

inline float AngleBetween(engine::Quaternion a, engine::Quaternion b) {
    return engine::Quaternion::Angle(a, b);
}

}  // namespace tween_test
