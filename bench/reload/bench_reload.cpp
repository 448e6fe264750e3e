// The reload for the next level: from GameManager::Reset(true) (the continue button's handler) to
// the end of the next level's first frame — the old scene destroyed at the end of its frame, the
// game scene built again, every behaviour created and started (configuration read again, level
// chosen, scene, panel and customer set up). Meshes, textures and sounds are made once per
// process, so what is measured is the per-level work.
//
//     bench_reload --benchmark_repetitions=9   # the median is the figure to read

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "content/content.hpp"
#include "content/engine_setup.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/platform/headless_host.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"

namespace {

struct Game {
    std::filesystem::path saveDir;
    engine::HeadlessHost host{false};
    bool tried = false;  // set up once: a failed set-up is not retried (nor its save dir left)
    bool ready = false;
};

Game& TheGame() {
    static Game game;
    return game;
}

bool Boot(Game& g) {
    std::random_device rd;
    g.saveDir = std::filesystem::temp_directory_path() / ("frostmill-bench-reload-" + std::to_string(rd()));
    std::filesystem::create_directories(g.saveDir);
    engine::Resources::SetAssetRoot(engine::Resources::DefaultAssetRoot());
    engine::Random::InitState(1234);
    std::string error;
    if (!game::G::dc().LoadOrReport(&error) || !engine::SaveStore::OpenDefault(g.saveDir, &error)) {
        std::cerr << "bench_reload: " << error << "\n";
        return false;
    }
    content::InstallEngine({true, g.saveDir});
    content::RegisterContent();
    engine::SceneManager::LoadSceneImmediate(content::START_SCENE);
    g.host.RunFrames(2);
    return game::GameManager::instance.Get() != nullptr;
}

void BM_ReloadNextLevel(benchmark::State& state) {
    Game& g = TheGame();
    if (!g.tried) {
        g.tried = true;
        g.ready = Boot(g);
    }
    if (!g.ready) {
        state.SkipWithError("the game scene did not load");
        return;
    }
    for (auto _ : state) {
        game::GameManager::instance->Reset(true);
        g.host.RunFrames(2);  // the frame that ends with the load, then the new level's first
        if (!game::GameManager::instance || !game::GameManager::instance->userInput) {
            state.SkipWithError("the next level did not start");
            return;
        }
    }
}
BENCHMARK(BM_ReloadNextLevel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Game& g = TheGame();
    engine::Runtime::Reset();
    content::ShutdownEngine();
    engine::SaveStore::CloseDefault();
    std::error_code ec;
    if (!g.saveDir.empty()) std::filesystem::remove_all(g.saveDir, ec);
    return 0;
}
