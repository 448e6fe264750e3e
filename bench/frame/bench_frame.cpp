// One headless frame at the heaviest moment of a dip level: every chocolate particle poured, the
// lolly held down in the chocolate (its body a collider among the particles, the contact watch
// running), the finger still down so the frame stays the same from one iteration to the next.
// The solver runs on one core (threads:1) and on every core (threads:0).
//
//     bench_frame --benchmark_repetitions=9   # the median is the figure to read

#include <benchmark/benchmark.h>

#include <iostream>
#include <string>

#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_solver_component.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/scene/game_scene.hpp"
#include "headless_game.hpp"

namespace {

/// The anchor's lowest height in the dip.
constexpr float DIP_FLOOR_Y = 7.15f;

using benchgame::Game;
using benchgame::Gm;
using benchgame::TheGame;

/// Boots the game on the dip level and plays it to the lolly held at the bottom of the dip.
bool BringTheDip(Game& g) {
    if (!benchgame::Prepare(g, "bench-frame")) return false;
    // The first level of the configuration with a dip (the frame's heaviest part is the
    // chocolate, the same on every dip level: the flavour emitters are gone by then).
    const game::GameData& gd = *game::G::dc().gd;
    int dipLevel = 0;
    for (int id = 1; id <= static_cast<int>(gd.levelDatasDict.size()) && dipLevel == 0; ++id)
        if (auto level = gd.levelDatasDict.Find(id); level && level->sauceType != 0) dipLevel = id;
    if (dipLevel == 0) {
        std::cerr << "bench_frame: the configuration has no level with a dip\n";
        return false;
    }
    benchgame::StartAt(g, dipLevel);

    game::AutoPlayer player(g.host, game::AutoSkill::Perfect, 1);
    if (!player.PlayUntil([] { return Gm() && Gm()->gp == game::GamePhase::AddCuiPi; }, 120)) {
        std::cerr << "bench_frame: the level never reached the dip (phase "
                  << (Gm() ? game::GamePhaseName(Gm()->gp) : std::string("none")) << ")\n";
        return false;
    }
    // Wait until the chocolate has all been poured (the particle count stops growing).
    engine::FluidSolver& fluid = Gm()->os->solver();
    size_t before = 0;
    for (int second = 0; second < 20; ++second) {
        g.host.RunSeconds(1);
        if (fluid.ParticleCount() == before) break;
        before = fluid.ParticleCount();
    }
    engine::Transform* anchor = game::GameScene::instance->popsiclePos.Get();
    g.host.Press({540, 1100});
    if (!g.host.RunUntil([&] { return anchor->localPosition().y <= DIP_FLOOR_Y + 1e-3f; }, 10)) {
        std::cerr << "bench_frame: the lolly did not sink\n";
        return false;
    }
    g.host.RunSeconds(0.5f);  // the chocolate settles around the body
    g.particles = fluid.ParticleCount();
    return true;
}

void BM_DipFrame(benchmark::State& state) {
    Game& g = TheGame();
    if (!g.tried) {
        g.tried = true;
        g.ready = BringTheDip(g);
    }
    if (!g.ready) {
        state.SkipWithError("the dip could not be reached");
        return;
    }
    Gm()->os->solver().SetMaxThreads(static_cast<int>(state.range(0)));
    for (auto _ : state)
        g.host.RunFrames(1);
    state.counters["particles"] = static_cast<double>(g.particles);
}
BENCHMARK(BM_DipFrame)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(300)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return benchgame::RunAndShutDown(argc, argv);
}
