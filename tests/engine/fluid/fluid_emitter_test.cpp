/*
 * Checks the emitter and the particle renderer directly against a solver, with no scene or
 * runtime. An emitter joins a solver with SetSolver and lays its layers of particles while Step
 * runs, so tests set it up, advance time with RunFor and then compare counts and positions. Either
 * side may be destroyed first: an emitter that leaves takes its particles along, and a solver that
 * goes clears the emitter's link to it. The renderers turn the same particles into one batch of
 * positions and colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/fluid/fluid_emitter.hpp"
#include "engine/fluid/fluid_particle_renderer.hpp"
#include "engine/fluid/fluid_solver.hpp"

using namespace engine;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// Pointing straight down: the forward axis (+z) turned onto -y.
const Quaternion DOWN = Quaternion::Euler(90, 0, 0);

// Rounds to whole frames: 0.5 / FRAME may come out slightly below 30, and plain truncation would
// then lose a frame.
void RunFor(FluidSolver& solver, float seconds) {
    for (int f = 0; f < int(std::lround(seconds / FRAME)); ++f)
        solver.Step(FRAME);
}

// Joins the solver first and sets the pose last. No Step runs in between, so nothing is emitted
// from the default pose.
std::unique_ptr<FluidEmitter> MakeEmitter(FluidSolver& solver, float speed, float radius, int budget,
                                          Vector3 at = {0, 5, 0}) {
    auto e = std::make_unique<FluidEmitter>("test");
    e->SetSolver(&solver);
    e->SetSpeed(speed);
    e->SetDiskRadius(radius);
    e->SetParticleBudget(budget);
    e->SetPose(at, DOWN);
    return e;
}

}  // namespace

TEST(FluidEmitter, RateFollowsSpeedAndRestSpacing) {
    struct Case {
        float speed, radius;
    };
    for (Case c : {Case{2.0f, 0.1f}, Case{4.0f, 0.2f}, Case{6.0f, 0.0f}}) {
        FluidSolver solver;
        // The budget is out of reach, so the rate alone decides the count.
        auto e = MakeEmitter(solver, c.speed, c.radius, 100000);
        RunFor(solver, 0.5f);
        const int perLayer = e->ParticlesPerLayer(solver.restSpacing());
        // The stream gains one layer for each rest spacing it travels. At 2 units a second for
        // half a second that is 1 / 0.12, about 8.3 layers.
        const float layers = c.speed * 0.5f / solver.restSpacing();
        // Whole layers are laid, so the count may be off by the layer in progress; hence a
        // tolerance of one layer.
        EXPECT_NEAR(float(e->emittedCount()), layers * float(perLayer), float(perLayer) + 0.5f)
            << "speed " << c.speed << " radius " << c.radius;
        EXPECT_EQ(e->ParticleCount(), e->emittedCount());
        EXPECT_EQ(int(solver.ParticleCount()), e->emittedCount());
        // The stream leaves along the emitter's forward axis at its speed.
        EXPECT_NEAR(solver.ParticleVelocity(0).y, -c.speed, c.speed * 0.5f + 9.81f * 0.5f);
    }
    // A disk's layer holds about one particle per spacing squared.
    FluidEmitter disk;
    disk.SetDiskRadius(0.3f);
    // pi * 0.09 / 0.0144 is 19.6, which rounds to 20 particles.
    EXPECT_EQ(disk.ParticlesPerLayer(0.12f), int(std::lround(Mathf::PI * 0.09f / 0.0144f)));
}

TEST(FluidEmitter, LayersAreLaidOnTheDiskAcrossTheForwardAxis) {
    FluidSolver solver;
    auto e = MakeEmitter(solver, 3.0f, 0.25f, 100000);
    const Vector3 origin = e->position();
    // Three frames at 3 units a second cover 0.15, more than one spacing, so at least one layer of
    // about 14 particles is out.
    RunFor(solver, 3 * FRAME);
    ASSERT_GT(solver.ParticleCount(), 3u);
    for (size_t i = 0; i < solver.ParticleCount(); ++i) {
        Vector3 p = solver.ParticlePosition(i);
        // Forward is -y here, so the distance from the axis is measured in x and z.
        float across = std::hypot(p.x - origin.x, p.z - origin.z);
        EXPECT_LE(across, 0.25f + 1e-3f);
        EXPECT_LE(p.y, origin.y + 1e-4f);  // downstream only
    }
}

TEST(FluidEmitter, StopsAtSpeedZeroAtTheBudgetAndWhenHidden) {
    FluidSolver solver;
    auto e = MakeEmitter(solver, 0.0f, 0.15f, 280);
    RunFor(solver, 0.5f);
    EXPECT_EQ(solver.ParticleCount(), 0u);

    e->SetSpeed(5.0f);
    RunFor(solver, 0.25f);
    const int poured = e->emittedCount();
    EXPECT_GT(poured, 0);
    e->SetSpeed(0.0f);
    RunFor(solver, 0.5f);
    EXPECT_EQ(e->emittedCount(), poured);

    // Hidden first and given its speed afterwards, so that being hidden is the one thing that
    // holds the stream back.
    e->SetActive(false);
    e->SetSpeed(5.0f);
    RunFor(solver, 0.5f);
    EXPECT_EQ(e->emittedCount(), poured);
    EXPECT_EQ(e->ParticleCount(), poured);  // hidden: its particles stay

    e->SetActive(true);
    // Five seconds at 5 units a second would lay over 200 layers of about 5 particles, far more
    // than 280, so the budget ends it.
    RunFor(solver, 5.0f);
    EXPECT_EQ(e->emittedCount(), 280);
    // The emitted count does not go down, but the live count may, because the solver drops
    // particles that leave its world box.
    EXPECT_LE(e->ParticleCount(), 280);
}

TEST(FluidEmitter, RemovingAnEmitterRemovesOnlyItsParticles) {
    FluidSolver solver;
    // Four units from the other emitter, so the two streams do not meet.
    auto a = MakeEmitter(solver, 4.0f, 0.15f, 280, {-2, 5, 0});
    auto b = MakeEmitter(solver, 4.0f, 0.15f, 280, {2, 5, 0});
    RunFor(solver, 0.4f);
    const int countB = b->ParticleCount();
    ASSERT_GT(a->ParticleCount(), 0);
    ASSERT_GT(countB, 0);
    EXPECT_EQ(solver.Validate(), "");
    // The destructor takes the emitter out of the solver. The remaining particles close the gaps,
    // and each must still name its own emitter, which the loop below checks.
    a.reset();  // destroyed
    EXPECT_EQ(solver.Validate(), "");
    EXPECT_EQ(int(solver.ParticleCount()), countB);
    for (size_t i = 0; i < solver.ParticleCount(); ++i)
        EXPECT_EQ(solver.ParticleEmitter(i), b.get());
    RunFor(solver, 0.1f);  // the solver goes on with the rest

    // Leaving by hand has the same effect as being destroyed: the emitter's particles go with it.
    b->SetSolver(nullptr);
    EXPECT_EQ(solver.ParticleCount(), 0u);
    EXPECT_EQ(b->ParticleCount(), 0);
    EXPECT_EQ(solver.Validate(), "");
    // Joining again starts a fresh budget.
    b->SetSolver(&solver);
    RunFor(solver, 0.2f);
    EXPECT_GT(b->ParticleCount(), 0);
    EXPECT_EQ(solver.Validate(), "");
}

TEST(FluidEmitter, OutlivingItsSolverIsSafe) {
    auto e = std::make_unique<FluidEmitter>();
    {
        FluidSolver solver;
        e->SetSolver(&solver);
        e->SetSpeed(3.0f);
        RunFor(solver, 0.2f);
    }
    // The solver's destructor has cleared this link; without that the emitter's own destructor
    // would use a dead solver.
    EXPECT_EQ(e->solver(), nullptr);
    EXPECT_EQ(e->ParticleCount(), 0);
    e.reset();
}

TEST(FluidEmitter, BadInputIsRefusedAndLogged) {
    LogCapture log;
    FluidEmitter e("bottle");
    // No solver: a clear line once when it would start emitting; nothing else happens.
    e.SetSpeed(2.0f);
    // Switching off and on gives the emitter a second chance to complain, yet the line must appear
    // once.
    e.SetActive(false);
    e.SetActive(true);
    EXPECT_EQ(log.Count("fluid emitter 'bottle' has no solver"), 1u);
    EXPECT_EQ(e.ParticleCount(), 0);
    e.SetDiskRadius(0.2f);
    e.SetParticleBudget(100);
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* logged;
    };
    const Case cases[] = {
        {"negative speed", [&] { e.SetSpeed(-1.0f); }, "speed -1 refused"},
        {"NaN speed", [&] { e.SetSpeed(std::nanf("")); }, "refused"},
        {"negative radius", [&] { e.SetDiskRadius(-0.5f); }, "disk radius -0.5 refused"},
        {"negative count", [&] { e.SetParticleBudget(-3); }, "particle count -3 refused"},
        {"NaN pose",
         [&] {
             e.SetPose({std::nanf(""), 0, 0}, {});
         },
         "non-finite pose refused"},
    };
    for (const auto& c : cases) {
        // Cleared before each call, since several cases share the word "refused" and an earlier
        // line could satisfy a later check.
        log.Clear();
        c.call();
        EXPECT_TRUE(log.Contains(c.logged, LogLevel::Error)) << c.what;
    }
    // A refused call leaves the earlier value in force, so each setting still holds what was
    // accepted before the table ran.
    EXPECT_EQ(e.speed(), 2.0f);
    EXPECT_EQ(e.diskRadius(), 0.2f);
    EXPECT_EQ(e.particleBudget(), 100);
    EXPECT_EQ(e.position(), Vector3{});
}

TEST(FluidParticleRenderer, GathersItsEmittersParticlesInItsColour) {
    FluidSolver solver;
    // The renderer takes a shared emitter but does not keep it alive, as the end of this test
    // shows when the emitter is reset.
    auto a = std::shared_ptr<FluidEmitter>(MakeEmitter(solver, 4.0f, 0.15f, 60, {-2, 5, 0}).release());
    auto b = std::shared_ptr<FluidEmitter>(MakeEmitter(solver, 4.0f, 0.15f, 30, {2, 5, 0}).release());
    // One second at 4 units a second is about 33 layers of 5 particles, enough to use up both
    // budgets of 60 and 30.
    RunFor(solver, 1.0f);
    auto red = std::make_shared<FluidParticleRenderer>(a);
    red->particleColor = Color(1, 0, 0);
    auto blue = std::make_shared<FluidParticleRenderer>(b);
    blue->particleColor = Color(0, 0, 1);

    FluidRendererList list;
    list.SetRenderers({blue, red});
    ASSERT_EQ(list.renderers().size(), 2u);
    // The list holds weak references, so an entry has to be locked before use and may turn out
    // empty.
    EXPECT_EQ(list.renderers()[0].lock(), blue);

    FluidParticleBatch batch;
    list.Gather(batch);
    ASSERT_EQ(batch.positions.size(), size_t(a->ParticleCount() + b->ParticleCount()));
    ASSERT_EQ(batch.colors.size(), batch.positions.size());
    EXPECT_EQ(batch.radius, solver.params().particleRadius);
    // List order: blue's particles first, all on the right-hand side.
    for (int k = 0; k < b->ParticleCount(); ++k) {
        EXPECT_EQ(batch.colors[size_t(k)], Color(0, 0, 1));
        EXPECT_GT(batch.positions[size_t(k)].x, 0.0f);
    }
    EXPECT_EQ(batch.colors.back(), Color(1, 0, 0));

    // A destroyed renderer or emitter draws nothing; the list still holds what it was given.
    blue.reset();
    // Each pair now lacks one half: blue's emitter lives on without its renderer, and red's
    // renderer without its emitter. Neither may draw.
    a.reset();
    // The batch is still full from the first call, so Gather has to empty it and not append.
    list.Gather(batch);
    EXPECT_TRUE(batch.positions.empty());
    EXPECT_EQ(list.renderers().size(), 2u);
}
