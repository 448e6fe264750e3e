#pragma once
// The game booted headless for a frame benchmark, once per process: a fresh save directory, the
// shipped configuration and content, the start scene loaded at a chosen level. The benchmark's
// main runs the benchmarks through RunAndShutDown, which removes the save directory afterwards.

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

namespace benchgame {

struct Game {
    std::filesystem::path saveDir;
    engine::HeadlessHost host{false};
    bool tried = false;  // set up once: a failed set-up is not retried (nor its save dir left)
    bool ready = false;
    size_t particles = 0;
};

inline Game& TheGame() {
    static Game game;
    return game;
}

inline game::GameManager* Gm() {
    return game::GameManager::instance.Get();
}

/// Loads the configuration and installs the engine and the content over a fresh save directory
/// named after `who`; false, with a line on stderr, when the configuration or the store fails.
inline bool Prepare(Game& g, const std::string& who) {
    std::random_device rd;
    g.saveDir = std::filesystem::temp_directory_path() / ("frostmill-" + who + "-" + std::to_string(rd()));
    std::filesystem::create_directories(g.saveDir);
    engine::Resources::SetAssetRoot(engine::Resources::DefaultAssetRoot());
    engine::Random::InitState(1234);
    std::string error;
    if (!game::G::dc().LoadOrReport(&error) || !engine::SaveStore::OpenDefault(g.saveDir, &error)) {
        std::cerr << who << ": " << error << "\n";
        return false;
    }
    content::InstallEngine({true, g.saveDir});
    content::RegisterContent();
    return true;
}

/// Boots the start scene with the save standing at `level`; the game scene is up afterwards.
inline void StartAt(Game& g, int level) {
    engine::SaveStore::SetInt(game::G::GAME_LEVEL, level);
    engine::SceneManager::LoadSceneImmediate(content::START_SCENE);
    g.host.RunFrames(2);
}

/// The benchmark program's main: runs the benchmarks, then shuts the game down.
inline int RunAndShutDown(int argc, char** argv) {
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

}  // namespace benchgame
