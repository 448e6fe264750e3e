#include "app/game_boot.hpp"

#include <filesystem>
#include <iostream>
#include <random>

#include "app/window_run.hpp"
#include "content/content.hpp"
#include "content/engine_setup.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/platform/headless_host.hpp"
#include "engine/store/save_dir.hpp"
#include "engine/store/save_store.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/data/check_content.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/scene/wiring.hpp"

namespace app {

namespace {
bool PrepareAssets(const Options& options) {
    std::filesystem::path root = options.assets.empty() ? engine::Resources::DefaultAssetRoot()
                                                        : std::filesystem::path(options.assets);
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        std::cerr << "frostmill: asset directory " << root.string() << " does not exist\n";
        return false;
    }
    engine::Resources::SetAssetRoot(root);
    return true;
}

std::optional<std::filesystem::path> OpenSaveStore(const Options& options) {
    engine::SaveDirResult dir = engine::ResolveSaveDir(options.saveDir);
    if (!dir.ok()) {
        std::cerr << "frostmill: " << dir.error << "\n";
        return std::nullopt;
    }
    std::string error;
    if (!engine::SaveStore::OpenDefault(dir.path, &error)) {
        std::cerr << "frostmill: " << error << "\n";
        return std::nullopt;
    }
    return dir.path;
}

/// Seeds the game's one generator: with --seed as given, so that runs replay; otherwise from the
/// system's random source, so that each launch plays a new game. The seed is logged either way, and
/// --seed with the logged number replays the run.
void SeedRandom(const Options& options) {
    uint64_t seed = 0;
    if (options.seed) {
        seed = *options.seed;
    } else {
        std::random_device source;
        seed = (static_cast<uint64_t>(source()) << 32) ^ source();
    }
    engine::Random::InitState(seed);
    engine::Log::Info("seed " + std::to_string(seed));
}

/// Loads the configuration and runs the content check on it. A fault with which a level cannot
/// be finished stops the game (every such fault listed); the others are logged and play goes on.
bool LoadPlayableConfiguration() {
    std::string error;
    if (!game::G::dc().LoadOrReport(&error)) {
        std::cerr << "frostmill: " << error << "\n";
        return false;
    }
    std::vector<game::ContentFault> faults = game::CheckGameData(*game::G::dc().gd);
    std::vector<std::string> unplayable = game::UnplayableFaults(faults);
    const std::string file = game::DataCenter::GAME_DATA_FILE;
    if (!unplayable.empty()) {
        std::cerr << "frostmill: configuration " << file << " cannot be played (" << unplayable.size()
                  << (unplayable.size() == 1 ? " fault" : " faults") << "; check-content lists them all):\n";
        for (const std::string& line : unplayable)
            std::cerr << "  " << line << "\n";
        return false;
    }
    for (const game::ContentFault& fault : faults)
        engine::Log::Warn("configuration " + file + ": " + fault.text);
    return true;
}

/// Game time one level may take before the built-in player gives up on it. A level takes 30 to
/// 40 s when played well; the random player's detours and retries stay well inside this.
constexpr float AUTOPLAY_LEVEL_TIME_LIMIT = 600.0f;

/// The built-in player plays `options.autoplay` levels, printing one JSON line per level as soon
/// as it ends. A level that does not end in time stops the run with an error (exit 1).
int RunAutoplay(engine::HeadlessHost& host, const Options& options, game::AutoSkill skill) {
    // The player's own generator comes from the game's seed, so the same --seed replays the same
    // run, and the player's draws leave the game's own sequence untouched.
    game::AutoPlayer player(host, skill, engine::Random::seed());
    for (int played = 0; played < options.autoplay; ++played) {
        std::optional<game::AutoLevelResult> result = player.PlayLevel(AUTOPLAY_LEVEL_TIME_LIMIT);
        if (!result) {
            std::cerr << "frostmill: autoplay stopped after " << played << " of " << options.autoplay
                      << " levels: " << player.error() << "\n";
            return 1;
        }
        std::cout << result->ToJson() << std::endl;  // endl flushes: one line per level, at once
    }
    return 0;
}

int RunHeadless(const Options& options, game::AutoSkill skill) {
    engine::HeadlessHost host(false);
    if (options.autoplay > 0) return RunAutoplay(host, options, skill);
    double seconds = options.seconds.value_or(0);
    if (seconds > 0) host.RunSeconds(static_cast<float>(seconds));
    return 0;
}

/// A last try to save what the store could not save during the run. A run whose progress is not
/// saved does not end in success.
bool FinishSaving() {
    if (engine::SaveStore::Flush()) return true;
    std::cerr << "frostmill: progress could not be saved: " << engine::SaveStore::SaveProblem() << "\n";
    return false;
}

void Shutdown() {
    engine::Runtime::Reset();
    content::ShutdownEngine();
    engine::SaveStore::CloseDefault();
}
}  // namespace

int RunGame(const Options& options) {
    engine::LogLevel level = engine::LogLevel::Warn;
    engine::Log::ParseLevel(options.logLevel, level);
    engine::Log::SetLevel(level);

    if (!PrepareAssets(options)) return 2;
    if (options.checkContent) return game::RunCheckContent(options.checkContentFile, std::cout, std::cerr);
    // One skill for the headless run and the window alike; an unknown one is refused, never guessed.
    std::optional<game::AutoSkill> skill = game::ParseAutoSkill(options.skill);
    if (!skill) {
        std::cerr << "frostmill: unknown skill \"" << options.skill << "\" (perfect, good or random)\n";
        return 2;
    }

    std::unique_ptr<Window> window;
    if (!options.headless) {
        std::string windowError;
        window = Window::Open(options, windowError);
        if (!window) {
            std::cerr << "frostmill: " << windowError << "\n";
            return 1;
        }
    }
    SeedRandom(options);

    // The configuration is read and checked before anything is saved, so a broken file stops the
    // game with the save store untouched.
    if (!LoadPlayableConfiguration()) return 1;
    auto saveDir = OpenSaveStore(options);
    if (!saveDir) return 1;

    content::InstallEngine({options.headless, *saveDir});
    content::RegisterContent();
    int code = 0;
    try {
        engine::SceneManager::LoadSceneImmediate(content::START_SCENE);
        if (options.headless) {
            code = RunHeadless(options, *skill);
        } else {
            // The built-in player can play in the window too (with --screenshot it captures any moment
            // of a level): it queues its input at the end of each frame for the next one. As in a
            // headless run, a level counts once the next level's controller is up, its JSON line is
            // printed then, and the program ends after N levels (a screenshot ends at its own time).
            engine::HeadlessHost input(false);
            std::unique_ptr<game::AutoPlayer> player;
            engine::Handle<game::GameManager> level;
            bool levelSeen = false;
            int played = 0;
            if (options.autoplay > 0) {
                player = std::make_unique<game::AutoPlayer>(input, *skill, engine::Random::seed());
                const bool countLevels = options.screenshot.empty();
                engine::Runtime::AddSystem(engine::FrameStage::EndOfFrame, "autoplay", [&, countLevels] {
                    player->Act();
                    game::GameManager* gm = game::GameManager::instance.Get();
                    if (!countLevels || !gm || !gm->userInput || gm == level.Get()) return;
                    if (levelSeen && player->lastResult()) {
                        std::cout << player->lastResult()->ToJson() << std::endl;
                        if (++played >= options.autoplay) engine::Runtime::RequestQuit();
                    }
                    level = gm;
                    levelSeen = true;
                });
            }
            code = window->Run();
            engine::Runtime::RemoveSystem("autoplay");
            window.reset();
        }
    } catch (const game::WiringError& error) {
        // A scene built wrong cannot be played: stop, naming the behaviour and the missing fields.
        std::cerr << "frostmill: " << error.what() << "\n";
        engine::Runtime::RemoveSystem("autoplay");
        code = 1;
    }
    if (!FinishSaving() && code == 0) code = 1;
    Shutdown();
    return code;
}

}  // namespace app
