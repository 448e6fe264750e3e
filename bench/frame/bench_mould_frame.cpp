// One headless frame at the heaviest moment of the mould: the fullest level's mould poured, the lid shut, the
// box shaking while it freezes, so that the liquid meets the tray, the box's floor and walls and the lid on
// every sub-step. The opening window is stretched so that the shake goes on for as long as the benchmark
// runs. The solver runs on one core.
//
// walls:1 is the game as it stands; walls:0 takes the box's floor and walls out of the solver, to
// show what holding the liquid in the box costs. Without them the shake spills drops out of the
// box, which then fall away and are dropped, so each case runs one second of frames per repetition
// (`after` counts the drops left at the end): run each case in a process of its own, as below.
//
//     bench_mould_frame --benchmark_filter=walls:1 --benchmark_repetitions=9   # read the median

#include <benchmark/benchmark.h>

#include <iostream>
#include <vector>

#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_collider_component.hpp"
#include "engine/fluid/fluid_solver_component.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/making/mould_controller.hpp"
#include "game/scene/game_scene.hpp"
#include "headless_game.hpp"

namespace {

using benchgame::Game;
using benchgame::Gm;
using benchgame::TheGame;

/// The fluid colliders of the box's floor and walls (under the box's `bottom`).
std::vector<engine::FluidColliderComponent*> BoxWalls() {
    std::vector<engine::FluidColliderComponent*> walls;
    game::MouldController* box = game::GameScene::instance->mouldController.Get();
    engine::GameObject* bottom = box ? box->bottom.Get() : nullptr;
    if (!bottom) return walls;
    if (auto* own = bottom->GetComponent<engine::FluidColliderComponent>()) walls.push_back(own);
    for (engine::Transform* child : bottom->transform()->children())
        if (auto* collider = child->gameObject()->GetComponent<engine::FluidColliderComponent>())
            walls.push_back(collider);
    return walls;
}

void EnableWalls(bool enabled) {
    for (engine::FluidColliderComponent* wall : BoxWalls())
        wall->SetEnabled(enabled);
}

/// The shipped level with the most liquid: the two-region round bar (about 560 drops).
constexpr int FULLEST_LEVEL = 4;

/// Boots the game on the fullest level and plays it to the shaking, shut box.
bool BringTheShake(Game& g) {
    if (!benchgame::Prepare(g, "bench-mould")) return false;
    benchgame::StartAt(g, FULLEST_LEVEL);

    game::AutoPlayer player(g.host, game::AutoSkill::Perfect, 1);
    if (!player.PlayUntil([] { return Gm() && Gm()->gp == game::GamePhase::Freezing; }, 120)) {
        std::cerr << "bench_mould_frame: the level never froze\n";
        return false;
    }
    // The shake's length follows the window, taken when the shake starts (after the stick is in).
    Gm()->openMouldMaxTimer = 1e6f;
    engine::Transform* shake = Gm()->MouldShakePos.Get();
    const engine::Vector3 still = shake->localPosition();
    if (!g.host.RunUntil([&] { return (shake->localPosition() - still).Magnitude() > 1e-4f; }, 5)) {
        std::cerr << "bench_mould_frame: the box did not shake\n";
        return false;
    }
    g.host.RunSeconds(0.5f);
    g.particles = Gm()->os->solver().ParticleCount();
    return !BoxWalls().empty();
}

void BM_MouldShakeFrame(benchmark::State& state) {
    Game& g = TheGame();
    if (!g.tried) {
        g.tried = true;
        g.ready = BringTheShake(g);
    }
    if (!g.ready) {
        state.SkipWithError("the shaking mould could not be reached");
        return;
    }
    Gm()->os->solver().SetMaxThreads(1);
    EnableWalls(state.range(0) != 0);
    for (auto _ : state)
        g.host.RunFrames(1);
    EnableWalls(true);
    state.counters["particles"] = static_cast<double>(g.particles);
    state.counters["after"] = static_cast<double>(Gm()->os->solver().ParticleCount());
}
BENCHMARK(BM_MouldShakeFrame)
    ->ArgName("walls")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return benchgame::RunAndShutDown(argc, argv);
}
