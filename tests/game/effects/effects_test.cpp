/*
 * Runs effect components in real engine frames and checks what they change: the size of an effect,
 * the time scale, an animator's parameters. Key presses are queued first and take effect when a
 * frame runs, so input and waiting both go through Frames. The engine's state is global, so the
 * fixture installs the tweens before each test and resets the runtime and the time scale after it.
 */
#include <gtest/gtest.h>

#include "engine/core/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/tween/tweens.hpp"
#include "game/effects/animation_set_bool.hpp"
#include "game/effects/fog_controller.hpp"
#include "game/effects/slowmo_toggler.hpp"

using namespace engine;

namespace {
constexpr float FRAME = 1.0f / 60;

class EffectsTest : public ::testing::Test {
  protected:
    void SetUp() override { Tweens::Install(); }
    void TearDown() override {
        Runtime::Reset();
        Time::SetTimeScale(1);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Runtime::Frame(FRAME);
    }
    // Press and release get a frame each, so one press also moves time on by two frames.
    static void PressL() {
        Input::QueueKeyDown('l');
        Frames(1);
        Input::QueueKeyUp('l');
        Frames(1);
    }
};
}  // namespace

TEST_F(EffectsTest, FogStartsHiddenAndGrowsToFullSizeOnL) {
    auto* go = GameObject::Create("fog");
    auto* fx = go->AddComponent<ParticleEffect>();
    go->AddComponent<game::fogController>();
    Frames(1);
    EXPECT_EQ(fx->transform()->localScale(), Vector3::zero());
    Frames(30);
    EXPECT_EQ(fx->transform()->localScale(), Vector3::zero());  // nothing without the key

    PressL();
    // PressL has already run two frames, so 28 more make 30 frames of 1/60 s.
    Frames(28);  // half a second in
    float half = fx->transform()->localScale().x;
    EXPECT_GT(half, 0.3f);
    EXPECT_LT(half, 1.0f);

    // A second press while it grows starts a second tween to the same size.
    PressL();
    EXPECT_EQ(Tweens::ActiveCount(), 2);
    Frames(60);
    // By now 92 frames have run since the first press began and 62 since the second, still short
    // of full size; 60 more finish both tweens.
    EXPECT_LT(fx->transform()->localScale().x, 1.0f);  // the second tween still runs
    EXPECT_GT(fx->transform()->localScale().x, half);
    Frames(60);
    EXPECT_EQ(fx->transform()->localScale(), Vector3::one());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(EffectsTest, FogWithoutAnEffectReportsAndIgnoresTheKey) {
    LogCapture log;
    auto* go = GameObject::Create("fog");
    go->AddComponent<game::fogController>();
    Frames(1);
    PressL();
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_EQ(go->transform()->localScale(), Vector3::one());
    EXPECT_EQ(log.Count("no particle effect"), 1u);
}

TEST_F(EffectsTest, SlowmoSwitchesTheTimeScale) {
    auto* toggler = GameObject::Create("slowmo")->AddComponent<game::SlowmoToggler>();
    toggler->Slowmo(true);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    Frames(1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), FRAME * 0.25f);
    toggler->Slowmo(false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    // Switching off twice stays at 1, so the call sets the scale and does not multiply it back by
    // 4.
    toggler->Slowmo(false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(EffectsTest, AnimationSetBoolClearsItsParameterOnStateEnter) {
    auto* animator = GameObject::Create("guest")->AddComponent<Animator>();
    animator->SetBool("isWave", true);
    animator->SetBool("isTalk", true);
    game::AnimationSetBool behaviour("isWave");
    // The content's driver calls it when it enters the state that carries it.
    animator->driver = [&behaviour, entered = false](Animator& a, float) mutable {
        // The flag lives in the closure between calls, so OnStateEnter runs on the first update
        // only. The behaviour is captured by reference and must outlive the frames run here.
        if (!entered) {
            entered = true;
            behaviour.OnStateEnter(a);
        }
    };
    Frames(1);
    EXPECT_FALSE(animator->GetBool("isWave"));
    EXPECT_TRUE(animator->GetBool("isTalk"));
    EXPECT_EQ(behaviour.boolName(), "isWave");
}
