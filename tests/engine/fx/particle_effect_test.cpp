/*
 * Drives a ParticleEffect through emission, bursts, stopping, colour, scale, gravity, seeding and
 * deactivation, and checks the results through its public counts, particle list and world-space
 * queries. Most tests take a stopped, empty effect from the fixture, set its fields, start it and
 * advance it by hand in fixed steps, so the outcome doesn't depend on real time. One test goes
 * through Runtime::Frame instead, to show that the frame loop steps effects too. Objects live in
 * the shared Runtime, which is reset after each test.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/fx/particle_presets.hpp"

using namespace engine;

namespace {

constexpr float STEP = 1.0f / 60.0f;

class FxParticleEffect : public ::testing::Test {
  protected:
    void TearDown() override { Runtime::Reset(); }
    ParticleEffect* Make(bool playOnAwake = false) {
        GameObject* go = GameObject::Create("fx");
        auto* e = go->AddComponent<ParticleEffect>();
        e->playOnAwake = playOnAwake;
        // AddComponent runs before playOnAwake is set, so this brings the effect to a stopped
        // state with no particles whatever happened on creation.
        e->Stop(true);
        return e;
    }
    static void Run(ParticleEffect* e, float seconds) {
        // Rounds rather than truncates, because a quotient such as 0.5 / STEP could land just
        // under 30 and lose a step.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / STEP)); i < n; ++i)
            e->Simulate(STEP);
    }
};

TEST_F(FxParticleEffect, RateEmitsThatManyPerSecondAndRespectsTheCap) {
    ParticleEffect* e = Make();
    e->rateOverTime = 30;
    // Lifetime and duration both outlast the 3 simulated seconds, so no particle dies and only the
    // cap can hold the count at 40 instead of about 90.
    e->startLifetime = 10;
    e->duration = 10;
    e->Play();
    Run(e, 1.0f);
    EXPECT_NEAR(static_cast<float>(e->particleCount()), 30.0f, 1.0f);
    e->maxParticles = 40;
    Run(e, 2.0f);
    EXPECT_EQ(e->particleCount(), 40u);
}

TEST_F(FxParticleEffect, OneShotBurstEndsWhenItsParticlesDie) {
    ParticleEffect* e = Make();
    ParticlePresets::Burst(*e);
    e->Play();
    e->Simulate(STEP);
    EXPECT_EQ(e->particleCount(), 40u);
    EXPECT_TRUE(e->isPlaying());
    Run(e, 0.5f);
    EXPECT_TRUE(e->IsAlive());
    Run(e, 1.5f);
    EXPECT_EQ(e->particleCount(), 0u);
    EXPECT_FALSE(e->isPlaying());
    EXPECT_FALSE(e->IsAlive());
}

TEST_F(FxParticleEffect, LoopingBurstsRepeatEveryCycle) {
    ParticleEffect* e = Make();
    e->rateOverTime = 0;
    // Nothing dies during the test, so the count equals everything emitted: 9 + 4 = 13. The run
    // stops between the bursts due at 1.0 and 1.25 s, away from either edge.
    e->startLifetime = 100;
    e->duration = 0.5f;
    e->looping = true;
    e->bursts = {{0.0f, 3}, {0.25f, 2}};
    e->Play();
    Run(e, 1.2f);  // cycles at 0, 0.5, 1.0 and the 0.25 bursts of the first two
    EXPECT_EQ(e->particleCount(), 3u * 3u + 2u * 2u);
}

TEST_F(FxParticleEffect, StopKeepsParticlesUnlessCleared) {
    ParticleEffect* e = Make();
    e->rateOverTime = 60;
    // The run covers 1 s in total, well inside this lifetime, so an unchanged count after Stop
    // means that emission ended, not that births and deaths balanced.
    e->startLifetime = 5;
    e->Play();
    Run(e, 0.5f);
    size_t n = e->particleCount();
    ASSERT_GT(n, 0u);
    e->Stop();
    EXPECT_FALSE(e->isPlaying());
    Run(e, 0.5f);
    EXPECT_EQ(e->particleCount(), n) << "no new particles, old ones live on";
    e->Stop(true);
    EXPECT_EQ(e->particleCount(), 0u);
}

TEST_F(FxParticleEffect, ColourOverLifetimeInterpolatesKeys) {
    ParticleEffect* e = Make();
    e->colorOverLifetime = {{0.0f, {1, 0, 0, 0}}, {0.5f, {0, 1, 0, 1}}, {1.0f, {0, 0, 1, 0}}};
    struct Case {
        float t;
        Color expected;
    };
    // At 0.25, halfway between the first two keys, red falls to 0.5 while green and alpha rise to
    // 0.5. At 1.5, past the last key, the last colour holds.
    const Case cases[] = {{0.0f, {1, 0, 0, 0}}, {0.25f, {0.5f, 0.5f, 0, 0.5f}},
                          {0.5f, {0, 1, 0, 1}}, {0.75f, {0, 0.5f, 0.5f, 0.5f}},
                          {1.0f, {0, 0, 1, 0}}, {1.5f, {0, 0, 1, 0}}};
    for (const auto& c : cases) {
        Color got = e->LifetimeColor(c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5) << c.t;
        EXPECT_NEAR(got.g, c.expected.g, 1e-5) << c.t;
        EXPECT_NEAR(got.b, c.expected.b, 1e-5) << c.t;
        EXPECT_NEAR(got.a, c.expected.a, 1e-5) << c.t;
    }
}

TEST_F(FxParticleEffect, TransformScaleScalesWhatIsDrawn) {
    ParticleEffect* e = Make();
    ParticlePresets::Fog(*e);
    e->Play();
    Run(e, 0.5f);
    ASSERT_GT(e->particleCount(), 0u);
    // The effect isn't stepped again, so the reference stays on the same particle at the same age
    // and only the transform can change its size.
    const Particle& p = e->particles().front();
    float full = e->ParticleWorldSize(p);
    EXPECT_GT(full, 0);
    e->transform()->SetLocalScale({0, 0, 0});
    EXPECT_EQ(e->ParticleWorldSize(p), 0.0f) << "scale 0 shows nothing";
    e->transform()->SetLocalScale({2, 2, 2});
    EXPECT_NEAR(e->ParticleWorldSize(p), full * 2, 1e-5);
}

TEST_F(FxParticleEffect, GravityPullsDownTheWorldWhateverTheEffectsTurn) {
    ParticleEffect* e = Make();
    e->transform()->SetLocalEulerAngles({0, 0, 90});  // local +y now points along world -x
    e->shape = ParticleShape::Point;
    e->startSpeed = 0;
    e->startLifetime = 10;
    e->gravityModifier = 1;
    e->rateOverTime = 0;
    e->Emit(1);
    Vector3 before = e->ParticleWorldPosition(e->particles()[0]);
    Run(e, 0.5f);
    Vector3 after = e->ParticleWorldPosition(e->particles()[0]);
    // With gravity near 9.8, half a second from rest drops about 1.2 units. Gravity applied in
    // local space would move the particle along world x instead, which the next check rules out.
    EXPECT_LT(after.y - before.y, -1.0f);
    EXPECT_NEAR(after.x, before.x, 1e-3);
}

TEST_F(FxParticleEffect, RunsInTheFrameWithoutTouchingTheGamesRandomSequence) {
    Random::InitState(42);
    float expected[3];
    for (float& v : expected)
        v = Random::value();
    // Restarts the sequence recorded above. If the effect drew even one number from the shared
    // generator, the values compared at the end would be shifted.
    Random::InitState(42);
    GameObject* go = GameObject::Create("steam");
    auto* e = go->AddComponent<ParticleEffect>();
    ParticlePresets::Fog(*e);
    e->Play();
    for (int i = 0; i < 30; ++i)
        Runtime::Frame(STEP);
    EXPECT_GT(e->particleCount(), 0u) << "the frame stage simulates effects";
    for (float v : expected)
        EXPECT_EQ(Random::value(), v);
}

TEST_F(FxParticleEffect, SameSeedSameParticles) {
    auto positions = [&](uint64_t seed) {
        ParticleEffect* e = Make();
        ParticlePresets::Sparkles(*e);
        // Set after the preset, so the preset can't replace it, and before Play, so the first
        // particle already uses it.
        e->seed = seed;
        e->Play();
        Run(e, 0.5f);
        std::vector<float> out;
        // Folds each particle into one number, so comparing the vectors checks count, order and
        // values together.
        for (const Particle& p : e->particles())
            out.push_back(p.position.x + p.position.y * 3 + p.size);
        return out;
    };
    EXPECT_EQ(positions(7), positions(7));
    EXPECT_NE(positions(7), positions(8));
}

TEST_F(FxParticleEffect, InactiveEffectsAreNotListedAndDropTheirParticles) {
    ParticleEffect* e = Make();
    e->rateOverTime = 50;
    e->Play();
    Run(e, 0.2f);
    ASSERT_GT(e->particleCount(), 0u);
    // No step follows, so deactivation alone must clear the particles.
    e->gameObject()->SetActive(false);
    EXPECT_EQ(std::count(ParticleEffect::All().begin(), ParticleEffect::All().end(), e), 0);
    EXPECT_EQ(e->particleCount(), 0u);
}

}  // namespace
