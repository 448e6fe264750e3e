// Dam break: a block of fluid collapsing in a closed tank, 4 constraint iterations.
// DamBreak/<particles>/threads:<n> reports ns_per_particle_step: wall time of one sub-step
// divided by the particle count.
//
// One thread, 10k particles, on the 15-core AMD EPYC build machine (busy, so +-10 %): 1,290 ns
// before the neighbour loops ran four pairs at a time, rows of the grid were trimmed to reach and
// fluid interiors skipped the collider tests; 970 ns after (100k: 1,400 -> 970). What is left, in
// order: the neighbour search (~1/3: about 100 candidates, a branch-free but scalar compaction),
// the density pass (~1/4: a square root and a division per pair, gathered from three arrays),
// the correction pass, the collider tests of particles at the walls. Eight threads: ~230 ns.
// Below 4,096 particles every loop runs on the calling thread (1,000 particles: ~940 ns on one
// thread and ~870 on eight before, ~740 on any count after; 10k, one thread: 1,290 -> 910 ns).
//
// Then, with every result kept bit for bit (positions, velocities and contacts after any number
// of steps): neighbour records packed four floats a particle and gathered with one load each, the
// candidate test compacted through a table instead of lane by lane, each row of the search turned
// into a stretch of candidates without a branch per row, the lists written in place, the counting
// sort without its cursor copy, no square root for particles already at a wall. One thread, min of
// nine runs on the same busy machine: 1,000 particles 840 -> 690 ns, 10k 1,020 -> 810 ns, 100k
// 1,070 -> 840 ns; MouldFill/600 620 -> 560 ns, /1500 870 -> 800 ns. What is left in the game's
// scenes (MouldFill): the collider tests, ~40 % (a grid lookup, a normal, a push and another
// lookup per particle at a wall, one long chain of dependent steps), the density pass ~20 %, the
// neighbour search ~15 %. The module was then built with -fassociative-math, so its bits
// depended on how the compiler arranged each function's sums: handling two particles' collider
// tests side by side, so that their chains overlap, changed them, and was left out. It is built
// without it now (see its CMakeLists): GCC and clang, on x86-64 and WebAssembly, give the same bits.
//
// BakeLollyBody: the distance grid of a 4,002-vertex lolly body (54 x 73 x 19 nodes), wall time
// on every core: 200 ms serial before; 34 ms after slicing the band and the propagation across
// threads, a one-cell band and one round of six slice sweeps (about 135 ms on one thread).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/fluid/fluid_solver.hpp"
#include "engine/fluid/fluid_test_meshes.hpp"
#include "engine/fluid/mesh_sdf.hpp"

using namespace engine;

namespace {

// Fills a block about twice as tall as wide in one corner of a tank four times its width.
void SetUpDamBreak(FluidSolver& solver, int particles) {
    const float s = solver.restSpacing();
    const float r = solver.params().particleRadius;
    const int side = std::max(2, int(std::round(std::cbrt(particles / 2.0))));
    const int height = (particles + side * side - 1) / (side * side);
    const float width = float(side) * s;
    FluidColliderDesc tank;
    tank.shape = FluidColliderShape::Box({width * 2.0f, float(height) * s, width});
    tank.pose.position = {width * 2.0f, float(height) * s, width};
    tank.inverted = true;
    solver.AddCollider(tank);
    int added = 0;
    for (int j = 0; j < height && added < particles; ++j)
        for (int k = 0; k < side && added < particles; ++k)
            for (int i = 0; i < side && added < particles; ++i, ++added)
                solver.AddParticle({r + float(i) * s, r + float(j) * s, r + float(k) * s});
}

// Times one sub-step per iteration and reports ns_per_particle_step and the particle count. Wall
// time, measured here: the library's own rates divide by the main thread's CPU time, which says
// nothing of the worker threads.
void TimeSubSteps(benchmark::State& state, FluidSolver& solver, int particles) {
    double wallNs = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        solver.Step(solver.params().subStep);
        wallNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ns_per_particle_step"] = wallNs / (double(state.iterations()) * double(particles));
    state.counters["particles"] = double(solver.ParticleCount());
}

void DamBreak(benchmark::State& state) {
    const int particles = int(state.range(0));
    const int threads = int(state.range(1));
    FluidSolverParams params;
    params.iterations = 4;
    params.maxThreads = threads;
    FluidSolver solver(params);
    SetUpDamBreak(solver, particles);
    // Let the block start to fall so that the timed steps see a moving fluid.
    for (int i = 0; i < 20; ++i)
        solver.Step(params.subStep);
    TimeSubSteps(state, solver, particles);
}

void Arguments(benchmark::internal::Benchmark* b) {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int particles : {1000, 10000, 100000}) {
        for (int threads : {1, 8, cores}) {
            if (threads == cores && cores == 8) continue;
            b->Args({particles, threads});
        }
    }
    b->ArgNames({"", "threads"});
}

}  // namespace

BENCHMARK(DamBreak)->Apply(Arguments)->Unit(benchmark::kMillisecond);

// A mould being filled, the way the game's scenes load the solver: a few hundred particles in a
// thin lolly-shaped cavity (an inverted mesh collider), where nearly every particle touches a
// wall on every constraint iteration and the collider tests, not the neighbour loops, take most
// of a sub-step. MouldFill/<particles> reports ns_per_particle_step on the calling thread.
void MouldFill(benchmark::State& state) {
    const int particles = int(state.range(0));
    FluidSolverParams params;
    params.maxThreads = 1;
    params.particleRadius = 0.04f;  // the game's liquid
    FluidSolver solver(params);
    FluidColliderDesc cavity;
    cavity.inverted = true;
    cavity.friction = 0.2f;
    cavity.pose.rotation = Quaternion::Euler(90, 0, 0);  // lying flat: 2.1 x 0.45 x 3 inside
    cavity.pose.scale = 1.5f;
    if (solver.AddMeshCollider(fluid_test::MakeLollySlab(), cavity) == 0) {
        state.SkipWithError("the cavity did not bake");
        return;
    }
    // Layers of 20 x 30 particles on the cavity's floor, settled a little before timing.
    const float s = solver.restSpacing();
    for (int added = 0; added < particles; ++added) {
        const int layer = added / 600, i = added % 600;
        solver.AddParticle(
            {(float(i % 20) - 9.5f) * s, -0.17f + float(layer) * s, (float(i / 20) - 14.5f) * s});
    }
    for (int i = 0; i < 60; ++i)
        solver.Step(params.subStep);
    TimeSubSteps(state, solver, particles);
    state.counters["contacts"] = double(solver.contacts().size());
}
BENCHMARK(MouldFill)->Arg(600)->Arg(1500)->Unit(benchmark::kMillisecond);

// The first dip of a lolly shape bakes its body's distance grid: a 4,002-vertex rounded slab
// with the default options (64 cells along its longest side), on every core.
void BakeLollyBody(benchmark::State& state) {
    const Mesh mesh = fluid_test::MakeLollySlab();
    std::string error;
    int nodes = 0;
    for (auto _ : state) {
        auto sdf = MeshSdf::Bake(mesh, {}, &error);
        if (!sdf) {
            state.SkipWithError(error.c_str());
            return;
        }
        nodes = sdf->nx() * sdf->ny() * sdf->nz();
        benchmark::DoNotOptimize(sdf);
    }
    state.counters["vertices"] = double(mesh.vertices.size());
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(BakeLollyBody)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
