/*
 * Tests the solver itself: resting density, walls that hold, contact reports, sub-stepping,
 * refused input, and equal results on any tested thread count. Most tests place particles or an
 * emitter, call Step frame by frame and judge the state through signed distances, densities and
 * counts. Validate ties the file together: it returns an empty string when the solver's internal
 * arrays agree with each other and a description when they do not. The last tests damage those
 * arrays one at a time through FluidSolverTestAccess, to show that Validate notices. Particles are
 * reordered by the solver, so an index is good only until the next Step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/fluid/fluid_emitter.hpp"
#include "engine/fluid/fluid_solver.hpp"
#include "engine/fluid/fluid_test_meshes.hpp"

using namespace engine;

namespace {

constexpr float FRAME = 1.0f / 60.0f;
const Quaternion DOWN = Quaternion::Euler(90, 0, 0);

// Rounds to the nearest whole frame, so 0.1 seconds is 6 steps even if the division comes out
// slightly below 6.
void RunFor(FluidSolver& solver, float seconds) {
    for (int f = 0; f < int(std::lround(seconds / FRAME)); ++f)
        solver.Step(FRAME);
}

// A closed tank (an inverted box) with its floor at y = 0 and a block of particles laid at the rest
// spacing against its floor and walls.
struct Tank {
    // The id for FindCollider, which tests use to measure distances to the walls.
    int colliderId = 0;
    Vector3 half;
};

// Being inverted, the box is solid outside and open inside, so signed distances are positive
// within the tank. Raising its centre by half.y puts the floor at y = 0 and the ceiling at twice
// half.y; a half height of 2 spans 0 to 4.
Tank AddTank(FluidSolver& solver, Vector3 half) {
    FluidColliderDesc desc;
    desc.shape = FluidColliderShape::Box(half);
    desc.pose.position = {0, half.y, 0};
    desc.inverted = true;
    return {solver.AddCollider(desc), half};
}

// The corner is the lowest one of the block. Centres start one particle radius in from it, so the
// outermost particles touch the walls there and do not begin inside them.
void AddBlock(FluidSolver& solver, Vector3 corner, int nx, int ny, int nz) {
    const float s = solver.restSpacing();
    const float r = solver.params().particleRadius;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                solver.AddParticle(corner + Vector3(r + float(i) * s, r + float(j) * s, r + float(k) * s));
}

}  // namespace

TEST(FluidSolver, ColumnInATankSettlesNearRestDensity) {
    FluidSolver solver;
    const float s = solver.restSpacing();
    const int n = 8, height = 14;
    // Exactly eight rest spacings wide for eight particles a side, so the block fills the tank
    // from wall to wall and can settle only downwards.
    Tank tank = AddTank(solver, {n * s * 0.5f, 2.0f, n * s * 0.5f});
    AddBlock(solver, {-n * s * 0.5f, 0.0f, -n * s * 0.5f}, n, height, n);
    RunFor(solver, 2.0f);
    ASSERT_EQ(solver.ParticleCount(), size_t(n * n * height));
    EXPECT_EQ(solver.Validate(), "");

    // Interior particles: a kernel radius away from the walls, the floor and the free surface.
    float top = 0.0f;
    // The surface height comes from the highest particle, because the column may sink or swell
    // while it settles.
    for (size_t i = 0; i < solver.ParticleCount(); ++i)
        top = std::max(top, solver.ParticlePosition(i).y);
    const FluidCollider* walls = solver.FindCollider(tank.colliderId);
    const float h = solver.kernelRadius();
    double sum = 0;
    int count = 0;
    for (size_t i = 0; i < solver.ParticleCount(); ++i) {
        Vector3 p = solver.ParticlePosition(i);
        // Within a kernel radius of a wall or the surface part of the kernel has no particles in
        // it, so densities there do not show how well the interior is packed.
        if (walls->SignedDistance(p) < h || p.y > top - h) continue;
        sum += solver.ParticleDensity(i);
        ++count;
    }
    // Makes sure that the mean rests on a real interior and not on a few stray particles.
    ASSERT_GT(count, 20);
    const double mean = sum / count;
    EXPECT_NEAR(mean, solver.params().restDensity, 0.04 * solver.params().restDensity)
        << count << " interior";
    // And it is at rest.
    for (size_t i = 0; i < solver.ParticleCount(); ++i)
        EXPECT_LT(solver.ParticleVelocity(i).Magnitude(), 0.5f);
}

// Pours into a cup-shaped mesh 2 units across (walls 0.2 thick) at the game's emitter speeds and
// checks every frame that no particle is inside the cup's material or has dropped through its floor.
TEST(FluidSolver, PouringIntoACupMeshNeverCrossesItsWalls) {
    // The inside is 0.8 from the axis to each wall, its floor is at y = 0.2 and its rim at 1.2;
    // the count of held particles at the end uses these figures.
    const Mesh cup = fluid_test::MakeCup(1.0f, 0.8f, 0.2f, 1.2f);
    for (float speed : {2.0f, 4.0f, 6.0f}) {
        FluidSolver solver;
        int cupId = solver.AddMeshCollider(cup, {});
        ASSERT_GT(cupId, 0);
        const FluidCollider* body = solver.FindCollider(cupId);
        FluidEmitter emitter("pour");
        emitter.SetSolver(&solver);
        emitter.SetSpeed(speed);
        emitter.SetDiskRadius(0.15f);
        emitter.SetParticleBudget(280);
        emitter.SetPose({0.3f, 3.0f, 0.2f}, DOWN);
        const float r = solver.params().particleRadius;
        // The smallest signed distance over all frames and particles, so a wall that is crossed
        // for one frame still shows up at the end.
        float worst = 1e9f;
        int throughFloor = 0;
        for (int frame = 0; frame < 60 * 5; ++frame) {
            solver.Step(FRAME);
            for (size_t i = 0; i < solver.ParticleCount(); ++i) {
                Vector3 p = solver.ParticlePosition(i);
                worst = std::min(worst, body->SignedDistance(p));
                // Signed distance alone would miss this: a particle that has passed right through
                // is outside the material again and has a positive distance. So particles below
                // the cup within its outline are counted separately.
                if (p.y < 0.0f && std::fabs(p.x) < 1.0f && std::fabs(p.z) < 1.0f) ++throughFloor;
            }
        }
        EXPECT_EQ(emitter.emittedCount(), 280) << speed;
        EXPECT_EQ(solver.Validate(), "") << speed;
        // Centres must keep half a radius from the material; a slight overlap of the particle's
        // ball with the wall is accepted.
        EXPECT_GE(worst, 0.5f * r) << "a particle entered the cup wall at speed " << speed;
        EXPECT_EQ(throughFloor, 0) << speed;
        int inCup = 0;
        for (size_t i = 0; i < solver.ParticleCount(); ++i) {
            Vector3 p = solver.ParticlePosition(i);
            if (std::fabs(p.x) < 0.8f && std::fabs(p.z) < 0.8f && p.y > 0.2f && p.y < 1.2f) ++inCup;
        }
        // Ten of the 280 may have splashed out or stand above the rim.
        EXPECT_GE(inCup, 270) << "the cup should hold the liquid poured at speed " << speed;
    }
}

TEST(FluidSolver, TankWallsHoldAFastStream) {
    FluidSolver solver;
    Tank tank = AddTank(solver, {0.6f, 0.6f, 0.6f});
    FluidEmitter emitter;
    emitter.SetSolver(&solver);
    emitter.SetSpeed(6.0f);
    emitter.SetDiskRadius(0.1f);
    emitter.SetParticleBudget(280);
    // Inside the tank, aimed sideways at a wall 0.5 away.
    emitter.SetPose({0, 0.8f, 0}, Quaternion::Euler(0, 90, 0));
    const FluidCollider* walls = solver.FindCollider(tank.colliderId);
    // Checked after each frame, since a particle that left and came back would go unseen at the
    // end.
    for (int frame = 0; frame < 180; ++frame) {
        solver.Step(FRAME);
        for (size_t i = 0; i < solver.ParticleCount(); ++i)
            ASSERT_GE(walls->SignedDistance(solver.ParticlePosition(i)), 0.0f) << "frame " << frame;
    }
    // The disk lays 2 particles a layer, so 280 need 140 layers, or 16.8 units of stream at 0.12 a
    // layer. At 6 units a second that takes 2.8 of the 3 seconds, so the whole budget is out by
    // now.
    EXPECT_EQ(solver.ParticleCount(), 280u);
}

TEST(FluidSolver, ContactsNameTheRightColliderWithinTheContactDistance) {
    FluidSolverParams params;
    // Set by the test itself, so the checks below do not depend on the default.
    params.contactDistance = 0.03f;
    FluidSolver solver(params);
    Tank tank = AddTank(solver, {0.6f, 1.0f, 0.6f});
    FluidColliderDesc ball;
    ball.shape = FluidColliderShape::Sphere(0.2f);
    // With radius 0.2 and its centre at 0.2 the ball rests on the tank floor, so some particles
    // can be near both.
    ball.pose.position = {0, 0.2f, 0};
    int ballId = solver.AddCollider(ball);
    FluidColliderDesc far = ball;
    // A collider out of reach; its id must not turn up in any contact.
    far.pose.position = {20, 20, 20};
    int farId = solver.AddCollider(far);
    AddBlock(solver, {-0.6f, 0.0f, -0.6f}, 10, 5, 10);

    std::vector<FluidContact> seen;
    int events = 0;
    std::thread::id eventThread;
    // The sender is the solver that stepped, so one handler could serve several solvers.
    solver.SubscribeContacts([&](const FluidSolver& sender, const std::vector<FluidContact>& contacts) {
        EXPECT_EQ(&sender, &solver);
        // The list is copied so that it can be examined after the event.
        seen = contacts;
        eventThread = std::this_thread::get_id();
        ++events;
    });
    RunFor(solver, 0.5f);
    // One event per Step, not per sub-step: half a second is 30 steps but 60 sub-steps of 1/120.
    EXPECT_EQ(events, 30);
    // Handlers run on the thread that called Step, whatever threads the solver uses inside, so
    // they need no locking against their caller.
    EXPECT_EQ(eventThread, std::this_thread::get_id());
    ASSERT_FALSE(seen.empty());

    const float r = solver.params().particleRadius;
    int onBall = 0, onTank = 0;
    for (const FluidContact& c : seen) {
        EXPECT_NE(c.colliderId, farId);
        const FluidCollider* col = solver.FindCollider(c.colliderId);
        ASSERT_TRUE(col);
        // A contact's distance runs from the particle's surface, hence the radius is taken off. It
        // is computed here from the positions after the step, so the list must describe that final
        // state.
        float d = col->SignedDistance(solver.ParticlePosition(size_t(c.particle))) - r;
        EXPECT_NEAR(c.distance, d, 1e-4f);
        EXPECT_LT(c.distance, params.contactDistance);
        onBall += c.colliderId == ballId;
        onTank += c.colliderId == tank.colliderId;
    }
    EXPECT_GT(onBall, 0);
    EXPECT_GT(onTank, 0);
    // Complete: every particle within the distance of a collider is reported.
    size_t expected = 0;
    // Adds 1 for each pair of particle and collider in range. A particle close to both the ball
    // and the floor counts twice, as it does in the contact list.
    for (size_t i = 0; i < solver.ParticleCount(); ++i)
        for (int id : {tank.colliderId, ballId, farId})
            expected += solver.FindCollider(id)->SignedDistance(solver.ParticlePosition(i)) - r <
                        params.contactDistance;
    EXPECT_EQ(seen.size(), expected);
    // The solver keeps the list after the event, so it can also be read without subscribing.
    EXPECT_EQ(solver.contacts().size(), expected);
}

TEST(FluidSolver, ContactHandlersMayUnsubscribeAndCannotReenter) {
    LogCapture log;
    FluidSolver solver;
    AddTank(solver, {0.5f, 0.5f, 0.5f});
    solver.AddParticle({0, 0.1f, 0});
    int calls = 0;
    // Declared before the handler and captured by reference, because its value is known only once
    // SubscribeContacts has returned.
    int token = 0;
    token = solver.SubscribeContacts([&](const FluidSolver&, const std::vector<FluidContact>&) {
        ++calls;
        // A Step from inside the event is refused: it runs no sub-step, returns 0 and logs an
        // error.
        EXPECT_EQ(solver.Step(FRAME), 0);
        // The handler removes itself while it is being called, so the solver must cope with its
        // list of handlers changing during the event.
        solver.UnsubscribeContacts(token);
    });
    RunFor(solver, 0.1f);
    // Six steps ran, but the handler left during the first.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("inside its own contact event", LogLevel::Error));
}

TEST(FluidSolver, MovingColliderPushesFluidAndReportsContacts) {
    FluidSolver solver;
    AddTank(solver, {0.6f, 1.0f, 0.6f});
    AddBlock(solver, {-0.6f, 0.0f, -0.6f}, 10, 4, 10);
    // Lets the block settle first, so that what follows is due to the stick.
    RunFor(solver, 0.5f);
    FluidColliderDesc stick;
    stick.shape = FluidColliderShape::Capsule(0.12f, 0.8f);
    stick.pose.position = {0, 1.2f, 0};
    int id = solver.AddCollider(stick);
    int touching = 0;
    solver.SubscribeContacts([&](const FluidSolver&, const std::vector<FluidContact>& contacts) {
        for (const auto& c : contacts)
            touching += c.colliderId == id;
    });
    const float r = solver.params().particleRadius;
    for (int frame = 0; frame < 60; ++frame) {
        // 0.015 a frame is 0.9 units a second; the centre goes from 1.2 down to 0.315 in the last
        // frame.
        stick.pose.position.y = 1.2f - 0.015f * float(frame);  // down into the liquid
        // Set before Step, so that the solver moves the collider and the fluid within the same
        // step.
        solver.SetColliderPose(id, stick.pose);
        solver.Step(FRAME);
        const FluidCollider* c = solver.FindCollider(id);
        // The fluid has to be pushed aside in the same frame as the stick arrives, so the distance
        // is checked against its new pose each time.
        for (size_t i = 0; i < solver.ParticleCount(); ++i)
            ASSERT_GE(c->SignedDistance(solver.ParticlePosition(i)), 0.5f * r) << "frame " << frame;
    }
    EXPECT_GT(touching, 0);
}

namespace {

// A busy scene: two emitters, a cup, a moving ball, vorticity on.
std::vector<float> RunScene(int threads) {
    FluidSolverParams params;
    params.maxThreads = threads;
    // Vorticity is turned on so that its part of the step is compared across thread counts as
    // well.
    params.vorticity = 0.2f;
    FluidSolver solver(params);
    solver.AddMeshCollider(fluid_test::MakeCup(), {});
    FluidColliderDesc ball;
    ball.shape = FluidColliderShape::Sphere(0.2f);
    ball.pose.position = {-0.3f, 0.6f, 0};
    int ballId = solver.AddCollider(ball);
    FluidEmitter a("a"), b("b");
    for (auto* e : {&a, &b}) {
        e->SetSolver(&solver);
        e->SetSpeed(5.0f);
        e->SetDiskRadius(0.2f);
        e->SetParticleBudget(1500);
    }
    a.SetPose({0.3f, 2.5f, 0.1f}, DOWN);
    b.SetPose({-0.2f, 2.0f, -0.3f}, Quaternion::Euler(70, 20, 0));
    // A block dropped on the cup, so that the scene is past the count below which the solver
    // runs every loop on the calling thread.
    const float s = solver.restSpacing();
    // 17 * 17 * 17 is 4913 particles. Each emitter adds about 560 in 1.5 seconds (62 layers of 9),
    // which brings the scene to roughly 6000.
    for (int k = 0; k < 17; ++k)
        for (int j = 0; j < 17; ++j)
            for (int i = 0; i < 17; ++i)
                solver.AddParticle({-1.0f + float(i) * s, 1.5f + float(j) * s, -1.0f + float(k) * s});
    float contactSum = 0;
    solver.SubscribeContacts([&](const FluidSolver&, const std::vector<FluidContact>& contacts) {
        // A float sum depends on the order of its terms, and the weights depend on particle and
        // collider. So the total also shows whether contacts came in the same order under the same
        // ids.
        for (const auto& c : contacts)
            contactSum += c.distance * float(c.particle % 7 + c.colliderId);
    });
    for (int frame = 0; frame < 90; ++frame) {
        ball.pose.position.x = -0.3f + 0.005f * float(frame);
        solver.SetColliderPose(ballId, ball.pose);
        solver.Step(FRAME);
    }
    EXPECT_EQ(solver.Validate(), "") << threads << " threads";
    std::vector<float> out;
    for (size_t i = 0; i < solver.ParticleCount(); ++i) {
        Vector3 p = solver.ParticlePosition(i), v = solver.ParticleVelocity(i);
        // Seven floats a particle, written in the solver's own order. A different ordering of the
        // particles would therefore count as a difference too.
        out.insert(out.end(), {p.x, p.y, p.z, v.x, v.y, v.z, solver.ParticleDensity(i)});
    }
    out.push_back(contactSum);
    return out;
}

}  // namespace

// One thread runs every loop in order on the caller: the code a build without threads runs.
TEST(FluidSolver, ResultsAreBitIdenticalOnOneAndManyThreads) {
    const std::vector<float> one = RunScene(1);
    // Shows that more than 5000 particles were left at the end, so the comparison covers a scene
    // of the size meant for threading.
    ASSERT_GT(one.size(), 5000u * 7);
    for (int threads : {3, 8}) {
        const std::vector<float> many = RunScene(threads);
        // Sizes must match first, or memcmp would read past the end of the shorter vector.
        ASSERT_EQ(many.size(), one.size()) << threads;
        // Compares the bytes and not the values: even a zero of the other sign fails, which a
        // comparison with == would let through.
        EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(float)), 0)
            << threads << " threads";
    }
}

namespace {

// A small deterministic generator for scattering test particles (the game's Random is not needed).
struct Scatter {
    // Also the seed. It wraps modulo 2^32 by unsigned arithmetic, so the same seed gives the same
    // particles on each run.
    uint32_t state;
    // Uses the upper 24 bits of the state, which a float holds exactly, and divides by 2^24 to get
    // a fraction from 0 up to but not including 1, then maps it onto the range from lo to hi.
    float Next(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(state >> 8) * (1.0f / 16777216.0f);
    }
};

}  // namespace

// The density of each particle, as the constraint pass measures it, is the kernel summed over
// every other particle within the kernel radius, each counted once: checked against a sum over
// all pairs. Without gravity, viscosity, the artificial pressure or colliders, a fluid sparse
// enough to sit below its rest density gets no correction, so its particles stay exactly where
// they were put. The cases cover counts below one vector of candidates, particles at the start
// of the sorted order (where a row's last candidates are read from the front of the arrays), a
// lattice on the cell boundaries, and a scatter wide enough to coarsen the grid.
TEST(FluidSolver, DensityCountsEveryPairWithinTheKernelOnce) {
    struct Case {
        const char* name;
        int count;
        Vector3 half;  // particles scattered in [-half, half] about `centre` ...
        Vector3 centre;
        // When this is used the case sets `count` to 0, so no scattered particles are mixed into
        // the lattice.
        int lattice;   // ... or, when > 0, a lattice of lattice^3 at 1.3 rest spacings
        int clusters;  // copies of the scatter, the second 40 units off along y, the third along z
    };
    const Case cases[] = {
        {"one", 1, {0.1f, 0.1f, 0.1f}, {}, 0, 1},
        {"two", 2, {0.1f, 0.1f, 0.1f}, {}, 0, 1},
        {"three", 3, {0.12f, 0.12f, 0.12f}, {}, 0, 1},
        {"five", 5, {0.15f, 0.15f, 0.15f}, {}, 0, 1},
        {"nine", 9, {0.2f, 0.2f, 0.2f}, {0.3f, -0.2f, 0.1f}, 0, 1},
        {"forty", 40, {0.4f, 0.3f, 0.35f}, {}, 0, 1},
        {"flat", 120, {1.2f, 0.05f, 0.8f}, {}, 0, 1},
        {"block", 600, {1.4f, 1.4f, 1.4f}, {}, 0, 1},
        {"lattice", 0, {}, {}, 6, 1},
        {"spread", 60, {0.4f, 0.4f, 0.4f}, {-20, -10, -5}, 0, 3},
    };
    for (const Case& c : cases) {
        FluidSolverParams params;
        // With this and the next two settings off, nothing but the density correction could move a
        // particle, and a sparse fluid gets none.
        params.gravity = {};
        params.viscosity = 0.0f;
        params.tensileStrength = 0.0f;
        params.iterations = 1;
        FluidSolver solver(params);
        // Each case has a fixed seed, 40 * 7919 = 316760 for "forty", so a failure repeats with
        // the same layout.
        Scatter random{uint32_t(c.count * 7919 + c.lattice)};
        std::vector<Vector3> placed;
        for (int k = 0; k < c.clusters; ++k) {
            Vector3 offset = c.centre;
            if (k > 0) offset[k % 3] += 40.0f;
            if (c.lattice > 0) {
                const float step = 1.3f * solver.restSpacing();
                for (int z = 0; z < c.lattice; ++z)
                    for (int y = 0; y < c.lattice; ++y)
                        for (int x = 0; x < c.lattice; ++x)
                            placed.push_back(offset + Vector3(float(x), float(y), float(z)) * step);
            }
            for (int i = 0; i < c.count; ++i)
                placed.push_back(offset + Vector3(random.Next(-c.half.x, c.half.x),
                                                  random.Next(-c.half.y, c.half.y),
                                                  random.Next(-c.half.z, c.half.z)));
        }
        for (Vector3 p : placed)
            ASSERT_TRUE(solver.AddParticle(p));
        // Exactly one sub-step: the density read below then belongs to the positions read below.
        ASSERT_EQ(solver.Step(solver.params().subStep), 1) << c.name;
        ASSERT_EQ(solver.ParticleCount(), placed.size()) << c.name;

        // The kernel sum of particle i, unnormalised (the particle itself counts h^6).
        const double h2 = double(solver.kernelRadius()) * double(solver.kernelRadius());
        std::vector<Vector3> now;
        // Copied after the step, in the order that ParticleDensity uses, so index i means the same
        // particle in both.
        solver.CopyPositions(now);
        auto kernelSum = [&](size_t i) {
            // Starts with the particle's own term and is summed in double, so that rounding in the
            // reference stays far below the tolerance.
            double sum = h2 * h2 * h2;
            for (size_t j = 0; j < now.size(); ++j) {
                const double r2 = double((now[i] - now[j]).SqrMagnitude());
                // The term (h^2 - r^2)^3 falls to zero at the kernel's edge, so it makes no
                // difference whether a neighbour at exactly that distance is counted.
                if (j != i && r2 < h2) sum += (h2 - r2) * (h2 - r2) * (h2 - r2);
            }
            return sum;
        };
        // The normalisation, from a particle of the set: the same for all.
        const double scale = double(solver.ParticleDensity(0)) / kernelSum(0);
        int worst = -1;
        double worstError = 0;
        for (size_t i = 0; i < now.size(); ++i) {
            // The premise of the whole test: at or above the rest density the solver would move
            // the particles, and the densities would no longer belong to the positions.
            ASSERT_LT(solver.ParticleDensity(i), solver.params().restDensity)
                << c.name << ": not sparse enough";
            // A relative error, so sparse and crowded particles are held to the same standard.
            const double error = std::fabs(double(solver.ParticleDensity(i)) - scale * kernelSum(i)) /
                                 double(solver.ParticleDensity(i));
            if (error > worstError) {
                worstError = error;
                worst = int(i);
            }
        }
        EXPECT_LT(worstError, 1e-4) << c.name << ": particle " << worst;
        // Nothing moved: the positions are the ones placed, in the solver's own order.
        std::vector<Vector3> sortedPlaced = placed, sortedNow = now;
        // The solver sorts its particles by cell, so both lists are put in the same order, by x,
        // then y, then z, before they are compared.
        auto byCoordinates = [](Vector3 a, Vector3 b) {
            return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
        };
        std::sort(sortedPlaced.begin(), sortedPlaced.end(), byCoordinates);
        std::sort(sortedNow.begin(), sortedNow.end(), byCoordinates);
        // Exact equality is meant: no correction was due, so not even the last bit may change.
        EXPECT_TRUE(sortedPlaced == sortedNow) << c.name;
    }
}

TEST(FluidSolver, FixedSubStepsCarryTheRemainder) {
    LogCapture log;
    FluidSolver solver;  // sub-step 1/120 s
    // A frame of 1/60 holds exactly two sub-steps of 1/120.
    EXPECT_EQ(solver.Step(1.0f / 60.0f), 2);
    // Shorter than a sub-step of 0.0083, so nothing runs and the time is carried to the next call.
    EXPECT_EQ(solver.Step(0.005f), 0);
    EXPECT_EQ(solver.Step(0.005f), 1);  // 0.010 carried: one sub-step, 0.0017 left
    EXPECT_EQ(solver.Step(0.0f), 0);
    // Ten seconds would need 1200 sub-steps. The cap keeps a long stall from making the next frame
    // longer still.
    EXPECT_EQ(solver.Step(10.0f), solver.params().maxSubSteps);
    EXPECT_EQ(solver.Step(10.0f), solver.params().maxSubSteps);
    // Both long steps hit the cap, yet the log line appears once.
    EXPECT_EQ(log.Count("sub-steps"), 1u);
    EXPECT_EQ(solver.Step(-1.0f), 0);
    EXPECT_EQ(solver.Step(std::nanf("")), 0);
    // The negative and the NaN step are logged once each; the step of 0 above is ordinary input
    // and adds no line.
    EXPECT_EQ(log.Count("time step"), 2u);
}

TEST(FluidSolver, ParticlesLeavingTheWorldBoxAreDropped) {
    FluidSolverParams params;
    params.worldBox = {{-1, -1, -1}, {1, 1, 1}};
    FluidSolver solver(params);
    solver.AddParticle({0, 0, 0});
    // At 30 units a second this one crosses the remaining 0.5 to the side of the box within about
    // one frame.
    solver.AddParticle({0.5f, 0, 0}, {30, 0, 0});
    // The first particle falls from rest: 0.6 seconds of gravity is about 1.8 units, past the
    // floor of the box at -1.
    RunFor(solver, 0.6f);  // both leave through the floor or the side
    EXPECT_EQ(solver.ParticleCount(), 0u);
    EXPECT_EQ(solver.Validate(), "");
}

TEST(FluidSolver, UnusableSettingsFallBackToDefaultsWithALogLine) {
    struct Case {
        const char* field;
        // Spoils one field of otherwise default settings, so the log line can be tied to that
        // field.
        std::function<void(FluidSolverParams&)> spoil;
    };
    const Case cases[] = {
        {"particleRadius", [](FluidSolverParams& p) { p.particleRadius = 0.0f; }},
        {"particleRadius", [](FluidSolverParams& p) { p.particleRadius = -0.05f; }},
        {"particleRadius", [](FluidSolverParams& p) { p.particleRadius = std::nanf(""); }},
        {"iterations", [](FluidSolverParams& p) { p.iterations = 0; }},
        {"subStep", [](FluidSolverParams& p) { p.subStep = -0.01f; }},
        {"restDensity", [](FluidSolverParams& p) { p.restDensity = 0.0f; }},
        {"worldBox",
         [](FluidSolverParams& p) {
             p.worldBox = {{1, 1, 1}, {0, 0, 0}};
         }},
        {"viscosity", [](FluidSolverParams& p) { p.viscosity = std::nanf(""); }},
        {"maxThreads", [](FluidSolverParams& p) { p.maxThreads = -2; }},
    };
    for (const auto& c : cases) {
        // Opened before the solver is built, because the constructor is what checks the settings
        // and logs.
        LogCapture log;
        FluidSolverParams p;
        c.spoil(p);
        FluidSolver solver(p);
        EXPECT_TRUE(log.Contains(c.field, LogLevel::Error)) << c.field;
        // The solver has to hold usable values after construction, not the ones it was given.
        EXPECT_TRUE(solver.params().Problems().empty()) << c.field;
        // The solver still works.
        solver.AddParticle({0, 0, 0});
        solver.Step(FRAME);
        EXPECT_EQ(solver.ParticleCount(), 1u) << c.field;
    }
}

TEST(FluidSolver, NonFiniteParticlesAreDroppedAndLoggedOnce) {
    LogCapture log;
    FluidSolverParams params;
    // Almost the whole float range, so that a particle is not dropped for leaving the box before
    // its position overflows.
    params.worldBox = {{-3.4e38f, -3.4e38f, -3.4e38f}, {3.4e38f, 3.4e38f, 3.4e38f}};
    // Raised as well, or the speed limit would cut the velocities down and nothing would overflow.
    params.maxSpeed = 3.4e38f;
    params.subStep = 0.1f;
    FluidSolver solver(params);
    // Bad input is turned away on entry, so it must not appear in the counts below.
    EXPECT_FALSE(solver.AddParticle({std::nanf(""), 0, 0}));
    EXPECT_FALSE(solver.AddParticle({0, 0, 0}, {0, INFINITY, 0}));
    EXPECT_TRUE(log.Contains("non-finite position or velocity refused", LogLevel::Error));
    // Two particles whose next position overflows, the way an exploding step goes.
    solver.AddParticle({3.3e38f, 0, 0}, {3.3e38f, 0, 0});
    // The next position is 3.3e38 + 0.1 * 3.3e38 = 3.63e38, above the largest float of about
    // 3.40e38, so it becomes infinite.
    solver.AddParticle({3.3e38f, 0.01f, 0}, {3.3e38f, 0, 0});
    solver.AddParticle({0, 0, 0});
    solver.Step(0.1f);
    // The particle at the origin survives: only the overflowing ones are taken out, not the whole
    // fluid.
    EXPECT_EQ(solver.ParticleCount(), 1u);
    EXPECT_EQ(solver.Validate(), "");
    // Two particles failed in this step, but one line is logged.
    EXPECT_EQ(log.Count("non-finite position or velocity; the step exploded"), 1u);
    solver.AddParticle({3.3e38f, 0, 0}, {3.3e38f, 0, 0});
    solver.Step(0.1f);
    EXPECT_EQ(solver.ParticleCount(), 1u);
    // Still one line after a second step that overflows, so a fluid that fails frame after frame
    // does not flood the log.
    EXPECT_EQ(log.Count("the step exploded"), 1u);
}

namespace engine {

// Reaches into the solver to break one rule at a time.
struct FluidSolverTestAccess {
    // These accessors return references to the solver's own arrays, so a write through them
    // bypasses the checks and bookkeeping of its normal calls.
    static std::vector<float>& X(FluidSolver& s) { return s.x_; }
    static std::vector<float>& Vy(FluidSolver& s) { return s.vy_; }
    static std::vector<float>& Density(FluidSolver& s) { return s.density_; }
    static std::vector<int32_t>& EmitterSlots(FluidSolver& s) { return s.emitterSlot_; }
    static std::vector<int>& EmitterCounts(FluidSolver& s) { return s.emitterCounts_; }
    static std::vector<uint32_t>& Cells(FluidSolver& s) { return s.cell_; }
    static std::vector<uint32_t>& CellStart(FluidSolver& s) { return s.cellStart_; }
    static std::vector<float>& Lambda(FluidSolver& s) { return s.lambda_; }
    /// The first particle with at least two neighbours: its block's list offsets and indices.
    static std::pair<size_t, uint32_t*> ParticleWithNeighbours(FluidSolver& s) {
        // The neighbour lists exist after a sub-step has run; before that `at` throws instead of
        // reading past the end.
        auto& nb = s.blocks_.at(0);  // its particles are 0, 1, ...
        for (size_t i = 0; i + 1 < nb.begin.size(); ++i)
            if (nb.begin[i + 1] - nb.begin[i] >= 8) return {i, &nb.index[nb.begin[i]]};
        // A null pointer means that no particle had a long enough list; callers must check before
        // writing through it.
        return {0, nullptr};
    }
};

}  // namespace engine

namespace {

// Settled fluid in a tank with an emitter pouring in: every structure the rules cover is in use.
std::unique_ptr<FluidSolver> BusyTank(std::unique_ptr<FluidEmitter>& emitter) {
    auto solver = std::make_unique<FluidSolver>();
    AddTank(*solver, {0.5f, 1.0f, 0.5f});
    const float s = solver->restSpacing();
    AddBlock(*solver, {-0.4f, 0.0f, -0.4f}, 6, 6, 6);
    // Handed back to the caller, who must keep it: destroying the emitter would remove its
    // particles and leave its slot unused.
    emitter = std::make_unique<FluidEmitter>("pour");
    emitter->SetSolver(solver.get());
    emitter->SetSpeed(3.0f);
    emitter->SetDiskRadius(2.0f * s);
    emitter->SetParticleBudget(60);
    emitter->SetPose({0, 1.5f, 0}, DOWN);
    // 0.9 units of stream at 3 units a second is seven layers of about 13 particles, so the budget
    // of 60 is used up and the emitter's counts are well above zero.
    RunFor(*solver, 0.3f);
    return solver;
}

}  // namespace

TEST(FluidSolver, RulesHoldAfterEachOperation) {
    // Declared before the solver, so at the end of the test the solver is destroyed first and the
    // emitter detaches from nothing.
    std::unique_ptr<FluidEmitter> emitter;
    auto solver = BusyTank(emitter);
    ASSERT_GT(emitter->ParticleCount(), 0);
    EXPECT_EQ(solver->Validate(), "");
    // Added and removed particles leave the last sub-step's grid behind: not a broken rule.
    solver->AddParticle({0, 0.5f, 0});
    EXPECT_EQ(solver->Validate(), "");
    solver->Step(FRAME);
    EXPECT_EQ(solver->Validate(), "");
    // Removes the emitter's particles from the middle of a run, which must leave the counts and
    // slots of the rest in agreement.
    emitter.reset();
    EXPECT_EQ(solver->Validate(), "");
    solver->ClearParticles();
    EXPECT_EQ(solver->Validate(), "");
    // A step with no particles has to rebuild its structures for an empty set.
    solver->Step(FRAME);
    EXPECT_EQ(solver->Validate(), "");
}

TEST(FluidSolver, RulesCatchEachBrokenStructure) {
    using Access = FluidSolverTestAccess;
    struct Case {
        const char* name;
        std::function<void(FluidSolver&)> breakRule;
        // Part of the message Validate must return, so a case passes for the rule it breaks and
        // not for some other complaint.
        const char* fragment;
    };
    const Case cases[] = {
        {"a NaN position", [](FluidSolver& s) { Access::X(s)[5] = std::nanf(""); },
         "particle 5 has a non-finite position"},
        {"an infinite velocity", [](FluidSolver& s) { Access::Vy(s)[7] = INFINITY; },
         "particle 7 has a non-finite velocity"},
        {"an array one short", [](FluidSolver& s) { Access::Density(s).pop_back(); },
         "a particle array holds"},
        {"a particle of a detached emitter", [](FluidSolver& s) { Access::EmitterSlots(s)[3] = 4; },
         "names emitter slot 4, which holds no emitter"},
        {"a wrong emitter count", [](FluidSolver& s) { ++Access::EmitterCounts(s)[0]; },
         "emitter slot 0 counts"},
        {"a particle in another cell's range",
         [](FluidSolver& s) {
             // Cells are in sorted order, so the first two unlike neighbours mark the border
             // between two cells. Swapping them puts each particle in the other's range while the
             // size of each range stays right.
             auto& cells = Access::Cells(s);
             const auto at = std::adjacent_find(cells.begin(), cells.end(), std::not_equal_to<>());
             std::iter_swap(at, at + 1);
         },
         "lies in the range of cell"},
        {"cell ranges short of the particles",
         [](FluidSolver& s) { --Access::CellStart(s)[Access::CellStart(s).size() - 2]; }, "not over all"},
        {"a sub-step array one short", [](FluidSolver& s) { Access::Lambda(s).pop_back(); },
         "a sub-step array holds"},
        {"a neighbour out of range",
         [](FluidSolver& s) {
             // An index past the last particle, which a solver step would use to read outside its
             // arrays.
             Access::ParticleWithNeighbours(s).second[0] = uint32_t(s.ParticleCount()) + 9;
         },
         "out of range"},
        {"neighbours out of order",
         [](FluidSolver& s) {
             // The entries are in ascending order and distinct, so swapping the first two is
             // enough to break the order without changing which particles are listed.
             uint32_t* list = Access::ParticleWithNeighbours(s).second;
             std::swap(list[0], list[1]);
         },
         "not in ascending order"},
        {"a particle its own neighbour",
         [](FluidSolver& s) {
             // The particle's own index replaces its first neighbour, so the list keeps its length
             // and the index stays in range.
             auto [particle, list] = Access::ParticleWithNeighbours(s);
             list[0] = uint32_t(particle);
         },
         "lists itself among its neighbours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FluidEmitter> emitter;
        // A new solver for each case, because the damage stays in its arrays and would be reported
        // again in the next one.
        auto solver = BusyTank(emitter);
        // Confirms that there was no problem beforehand, so whatever is reported afterwards comes
        // from the broken rule.
        ASSERT_EQ(solver->Validate(), "");
        // The neighbour cases write through this pointer without a check of their own.
        ASSERT_NE(Access::ParticleWithNeighbours(*solver).second, nullptr);
        c.breakRule(*solver);
        // Called straight after the damage with no Step in between: a step would rebuild the grid
        // and neighbour lists or run on broken indices.
        const std::string problem = solver->Validate();
        EXPECT_NE(problem.find(c.fragment), std::string::npos) << problem;
    }
}
