// What a frame of the window costs in each step of a real level: level 8 (toppings and a chocolate
// dip), played by the built-in player through the real input path, in a 540 x 960 window, at a
// fixed game step of 1/60 s. One benchmark per step of the level; an iteration is one whole frame
// as the window runs it (events, game, fluid, drawing, showing the picture), timed by the window
// host's frame meter. When the level moves past the step being measured, it is played again from
// the start up to that step without drawing (not timed), so every frame measured is a frame of
// that step.
//
//     xvfb-run -a -s "-screen 0 1080x1920x24" build/release/bench/bench_render
//     xvfb-run -a -s "-screen 0 1080x1920x24" taskset -c 0,1 build/release/bench/bench_render
//
// Counters: median_ms and slowest_tenth_ms (the frame time the slowest tenth of frames reach),
// the median of each stage (update_ms, fluid_ms, render_ms), and the renderer's quality step
// (0 is full quality), and process_cpu_ms, the CPU time of every thread of the process per frame
// (the GL driver's workers included: the work a frame costs, less swayed by other load than the
// wall time), and drawn_share, the share of frames that drew a new picture (the window leaves a
// frame that would show what it shows undrawn), and uploads, the textures and meshes sent to the
// GPU per frame, and the median frame's draw_calls, triangles, kept_opaque (opaque surfaces
// shown from the renderer's kept picture of still solids, not drawn again) and liquid_particles
// (drawn). The context line gl_renderer
// names the GL driver. A summary table follows the benchmark's own output. Options of its own: --adaptive
// lets the renderer's quality budget work as in the window (by default the quality stays where the window
// starts on this device);
// --frames N measures N frames per step (360); --quality N draws at quality step N throughout.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/level_step.hpp"
#include "app/window_draw.hpp"
#include "content/content.hpp"
#include "content/engine_setup.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/platform/headless_host.hpp"
#include "engine/platform/sdl_host.hpp"
#include "engine/store/save_store.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"

namespace {

using app::LevelStep;

constexpr int LEVEL = 8;
constexpr uint64_t SEED = 5;
constexpr float STEP = engine::SdlHost::SCREENSHOT_STEP;
/// Game time a step may take to come round before the benchmark gives up.
constexpr float MAX_SECONDS_TO_STEP = 120.0f;
/// Frames measured per step: about as long as the longest step lasts, so that every part of each
/// step is among them.
int gFrames = 360;
bool gAdaptive = false;
int gQuality = -1;  // -1: where the window starts on this device

struct Level {
    std::unique_ptr<engine::SdlHost> host;
    engine::HeadlessHost input{false};
    std::unique_ptr<game::AutoPlayer> player;
    std::filesystem::path saveDir;
    std::string glRenderer;
    std::string error;
    bool ready = false;

    bool Open() {
        engine::SdlHostOptions o;
        o.vsync = false;
        o.resizable = false;
        o.adaptiveQuality = gAdaptive;
        host = engine::SdlHost::Create(o, error);
        if (!host) return false;
        if (gQuality >= 0) host->renderer().SetQualityStep(gQuality);
        app::ConnectWindowDraw(*host);
        const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        glRenderer = r ? r : "unknown";
        std::random_device rd;
        saveDir = std::filesystem::temp_directory_path() / ("frostmill-bench-render-" + std::to_string(rd()));
        std::filesystem::create_directories(saveDir);
        engine::Resources::SetAssetRoot(engine::Resources::DefaultAssetRoot());
        if (!game::G::dc().LoadOrReport(&error) || !engine::SaveStore::OpenDefault(saveDir, &error))
            return false;
        content::InstallEngine({false, saveDir});
        content::RegisterContent();
        engine::Runtime::AddSystem(engine::FrameStage::EndOfFrame, "autoplay", [this] {
            if (player) player->Act();
        });
        Restart();
        ready = true;
        return true;
    }

    /// Level 8 from its start, with the same seed each time.
    void Restart() {
        engine::SaveStore::SetInt(game::G::GAME_LEVEL, LEVEL);
        engine::SaveStore::SetInt(game::G::GAME_RESET, 0);
        engine::Random::InitState(SEED);
        player = std::make_unique<game::AutoPlayer>(input, game::AutoSkill::Perfect, SEED);
        engine::SceneManager::LoadSceneImmediate(content::START_SCENE);
    }

    static int Order(LevelStep s) {
        auto it = std::find(app::LEVEL_STEPS.begin(), app::LEVEL_STEPS.end(), s);
        return it == app::LEVEL_STEPS.end() ? -1 : static_cast<int>(it - app::LEVEL_STEPS.begin());
    }

    /// Plays on without drawing until `step` is on screen, from the level's start when it is
    /// behind us. False when it does not come round.
    bool PlayTo(LevelStep step) {
        if (app::CurrentLevelStep() == step) return true;
        if (Order(app::CurrentLevelStep()) > Order(step)) Restart();
        host->renderer().Uninstall();
        float played = 0;
        bool restarted = false;
        while (app::CurrentLevelStep() != step) {
            if (played > MAX_SECONDS_TO_STEP) break;
            // Past it (the level ended, or the step was skipped): once more from the start.
            if (Order(app::CurrentLevelStep()) > Order(step) && !restarted) {
                Restart();
                restarted = true;
            }
            host->PumpEvents();
            engine::Runtime::Frame(STEP);
            played += STEP;
        }
        host->renderer().Install();
        return app::CurrentLevelStep() == step;
    }

    void Close() {
        player.reset();
        engine::Runtime::RemoveSystem("autoplay");
        engine::Runtime::Reset();
        host.reset();
        content::ShutdownEngine();
        engine::SaveStore::CloseDefault();
        std::error_code ec;
        if (!saveDir.empty()) std::filesystem::remove_all(saveDir, ec);
    }
};

Level& TheLevel() {
    static Level level;
    return level;
}

double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

struct StepFigures {
    int frames = 0;
    double median = 0, slowestTenth = 0, update = 0, fluid = 0, render = 0, cpu = 0;
    int quality = 0;
    double drawnShare = 0;
    double uploads = 0;
    double drawCalls = 0, triangles = 0, keptOpaque = 0, particles = 0;
};
std::map<int, StepFigures> gFigures;

void BM_LevelStep(benchmark::State& state, LevelStep step) {
    Level& level = TheLevel();
    if (!level.ready) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    std::vector<double> total, update, fluid, render, drawCalls, triangles, kept, particles;
    bool lost = false;
    int drawn = 0;
    uint64_t uploads = 0;  // textures and meshes sent to the GPU
    double cpuMs = 0;      // CPU time of the whole process (every thread of the GL driver too)
    for (auto _ : state) {
        if (app::CurrentLevelStep() != step && !level.PlayTo(step)) {
            lost = true;
            state.SkipWithError("the level never reached this step");
            break;
        }
        const double cpuBefore = ProcessCpuMs();
        engine::Renderer& r = level.host->renderer();
        const uint64_t uploadsBefore = r.textures().uploads() + r.meshes().uploads();
        level.host->Step(STEP);
        uploads += r.textures().uploads() + r.meshes().uploads() - uploadsBefore;
        cpuMs += ProcessCpuMs() - cpuBefore;
        const engine::RenderStats& stats = level.host->renderer().stats();
        drawn += stats.drawn ? 1 : 0;
        drawCalls.push_back(stats.drawCalls);
        triangles.push_back(stats.triangles);
        kept.push_back(stats.keptOpaque);
        particles.push_back(stats.fluidParticles);
        const engine::FrameTimes& t = level.host->frameMeter().last();
        state.SetIterationTime(t.total() / 1000.0);
        total.push_back(t.total());
        update.push_back(t.update);
        fluid.push_back(t.fluid);
        render.push_back(t.render);
    }
    if (lost) return;
    StepFigures f;
    f.frames = static_cast<int>(total.size());
    f.median = Percentile(total, 0.5);
    f.slowestTenth = Percentile(total, 0.9);
    f.update = Percentile(update, 0.5);
    f.fluid = Percentile(fluid, 0.5);
    f.render = Percentile(render, 0.5);
    f.quality = level.host->renderer().qualityStep();
    f.cpu = cpuMs / static_cast<double>(std::max(1, f.frames));
    f.drawnShare = static_cast<double>(drawn) / static_cast<double>(std::max(1, f.frames));
    f.uploads = static_cast<double>(uploads) / static_cast<double>(std::max(1, f.frames));
    f.drawCalls = Percentile(drawCalls, 0.5);
    f.triangles = Percentile(triangles, 0.5);
    f.keptOpaque = Percentile(kept, 0.5);
    f.particles = Percentile(particles, 0.5);
    gFigures[Level::Order(step)] = f;
    state.counters["median_ms"] = f.median;
    state.counters["slowest_tenth_ms"] = f.slowestTenth;
    state.counters["update_ms"] = f.update;
    state.counters["fluid_ms"] = f.fluid;
    state.counters["render_ms"] = f.render;
    state.counters["quality"] = f.quality;
    state.counters["process_cpu_ms"] = f.cpu;
    state.counters["drawn_share"] = f.drawnShare;
    state.counters["uploads"] = f.uploads;
    state.counters["draw_calls"] = f.drawCalls;
    state.counters["triangles"] = f.triangles;
    state.counters["kept_opaque"] = f.keptOpaque;
    state.counters["liquid_particles"] = f.particles;
}

void PrintSummary(const Level& level) {
    std::printf("\nlevel %d at 540 x 960 on %s\n", LEVEL, level.glRenderer.c_str());
    std::printf("%-10s %7s %10s %10s %8s %8s %8s %8s %8s %8s %6s %7s\n", "step", "frames", "median_ms",
                "tenth_ms", "fps", "update", "fluid", "render", "cpu_ms", "quality", "drawn", "uploads");
    for (const auto& [order, f] : gFigures) {
        const std::string_view name = app::LevelStepName(app::LEVEL_STEPS[static_cast<size_t>(order)]);
        std::printf("%-10.*s %7d %10.2f %10.2f %8.1f %8.2f %8.2f %8.2f %8.1f %8d %6.2f %7.2f\n",
                    static_cast<int>(name.size()), name.data(), f.frames, f.median, f.slowestTenth,
                    f.median > 0 ? 1000.0 / f.median : 0.0, f.update, f.fluid, f.render, f.cpu, f.quality,
                    f.drawnShare, f.uploads);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Our own flag first, so that Google Benchmark does not see it.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--adaptive") == 0)
            gAdaptive = true;
        else if (i > 0 && std::strcmp(argv[i], "--quality") == 0 && i + 1 < argc)
            gQuality = std::atoi(argv[++i]);
        else if (i > 0 && std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            gFrames = std::max(1, std::atoi(argv[++i]));
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    Level& level = TheLevel();
    if (!level.Open()) std::cerr << "bench_render: " << level.error << "\n";
    benchmark::AddCustomContext("gl_renderer", level.glRenderer.empty() ? "none" : level.glRenderer);
    benchmark::AddCustomContext("window", "540 x 960");
    for (LevelStep step : app::LEVEL_STEPS)
        benchmark::RegisterBenchmark(("BM_LevelStep/" + std::string(app::LevelStepName(step))).c_str(),
                                     BM_LevelStep, step)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(gFrames);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (level.ready) PrintSummary(level);
    level.Close();
    return 0;
}
