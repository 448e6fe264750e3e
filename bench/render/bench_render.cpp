// Renderer cost per frame at the game's window size (540 x 960) with a scene of the game's kind:
// a table, a dozen lit objects with shadows, a liquid of a few thousand particles, steam and a
// canvas of a hundred quads. "Submit" is the CPU time of RenderFrame itself; "Finished" waits for
// the GL to finish too (with a software renderer that is CPU time on its worker threads).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/fx/particle_presets.hpp"
#include "engine/platform/sdl_host.hpp"

using namespace engine;

namespace {

std::shared_ptr<Mesh> Box() {
    auto m = std::make_shared<Mesh>();
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vector3 n : normals) {
        Vector3 up = std::fabs(n.y) > 0.5f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
        Vector3 right = Vector3::Cross(up, -n);
        uint32_t base = static_cast<uint32_t>(m->vertices.size());
        for (Vector2 c : {Vector2{-1, -1}, Vector2{-1, 1}, Vector2{1, 1}, Vector2{1, -1}}) {
            m->vertices.push_back((n + right * c.x + up * c.y) * 0.5f);
            m->normals.push_back(n);
            m->uv.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            m->triangles().push_back(base + i);
    }
    return m;
}

struct BenchScene {
    std::unique_ptr<SdlHost> host;
    std::vector<Vector3> liquid;
    bool drawLiquid = true;
    Transform* camera = nullptr;
    std::string error;

    bool Open() {
        SdlHostOptions o;
        o.vsync = false;
        o.resizable = false;
        host = SdlHost::Create(o, error);
        if (!host) return false;
        Runtime::Reset();
        GameObject* camGo = GameObject::Create("Main Camera");
        camGo->tag = "MainCamera";
        camGo->transform()->SetPosition({0, 2.4f, -3.2f});
        camGo->transform()->SetLocalEulerAngles({34, 0, 0});
        camGo->AddComponent<Camera>()->postProcessing = true;
        camera = camGo->transform();
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetLocalEulerAngles({50, -35, 0});
        sun->AddComponent<Light>();
        auto mesh = Box();
        auto add = [&](Vector3 p, Vector3 s, Color c) {
            GameObject* go = GameObject::Create("box");
            go->transform()->SetPosition(p);
            go->transform()->SetLocalScale(s);
            auto* r = go->AddComponent<MeshRenderer>();
            r->mesh = mesh;
            auto m = std::make_shared<Material>();
            m->SetColor(c);
            r->sharedMaterials = {m};
        };
        add({0, -0.05f, 0}, {8, 0.1f, 8}, {0.82f, 0.74f, 0.66f, 1});
        for (int i = 0; i < 12; ++i)
            add({-1.5f + (i % 4), 0.2f, -0.5f + static_cast<float>(i / 4) * 0.8f}, {0.3f, 0.4f, 0.3f},
                {0.3f + 0.05f * i, 0.4f, 0.8f - 0.05f * i, 1});
        for (int x = -10; x <= 10; ++x)
            for (int y = 0; y < 6; ++y)
                for (int z = -10; z <= 10; ++z)
                    if (x * x + z * z <= 100)
                        liquid.push_back({x * 0.035f, 0.03f + y * 0.035f, -0.9f + z * 0.035f});
        host->renderer().SetFluidProvider([this](const Camera&, std::vector<FluidDrawBatch>& out) {
            if (!drawLiquid) return;
            FluidDrawBatch b;
            b.positions = liquid.data();
            b.count = liquid.size();
            b.radius = 0.04f;
            b.color = {1.0f, 0.5f, 0.6f, 1};
            out.push_back(b);
        });
        host->renderer().SetCanvasProvider([](CanvasDrawList& out) {
            for (int i = 0; i < 100; ++i)
                out.AddRect({static_cast<float>(i % 10) * 50.0f, static_cast<float>(i / 10) * 30.0f, 40, 20},
                            {1, 1, 1, 0.7f});
        });
        GameObject* steam = GameObject::Create("Steam");
        steam->transform()->SetPosition({0.8f, 0.5f, 0.5f});
        ParticlePresets::Steam(*steam->AddComponent<ParticleEffect>());
        for (int i = 0; i < 120; ++i)
            Runtime::Frame(1.0f / 60.0f);  // warm up: uploads, steam
        return true;
    }
};

BenchScene& Scene() {
    static BenchScene scene;
    static bool opened = scene.Open();
    (void)opened;
    return scene;
}

void BM_RenderFrameSubmit(benchmark::State& state) {
    BenchScene& s = Scene();
    if (!s.host) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        s.host->renderer().RenderFrame();
        cpu += s.host->renderer().stats().cpuMilliseconds;
        glFinish();  // outside the figure: keeps frames from queueing up
    }
    state.counters["fluid_particles"] = static_cast<double>(s.liquid.size());
    state.counters["submit_ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["width"] = Screen::width();
    state.counters["height"] = Screen::height();
}
BENCHMARK(BM_RenderFrameSubmit)->Unit(benchmark::kMillisecond);

void BM_RenderFrameFinished(benchmark::State& state) {
    BenchScene& s = Scene();
    if (!s.host) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    // Arguments: multisampling of the opaque pass, liquid buffers' resolution in percent, liquid
    // drawn (1) or not (0): the difference between the two is what the liquid costs.
    RendererSettings& settings = s.host->renderer().settings();
    const RendererSettings saved = settings;
    settings.msaaSamples = static_cast<int>(state.range(0));
    settings.fluidResolution = static_cast<float>(state.range(1)) / 100.0f;
    s.drawLiquid = state.range(2) != 0;
    for (auto _ : state) {
        s.host->renderer().RenderFrame();
        glFinish();
    }
    s.drawLiquid = true;
    settings = saved;
}
BENCHMARK(BM_RenderFrameFinished)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Args({4, 100, 1})
    ->Args({4, 100, 0})
    ->Args({1, 100, 1})
    ->Args({4, 50, 1})
    ->Args({1, 50, 1});

// The liquid seen close, filling the lower part of the screen as the chocolate in the dip does;
// argument: liquid drawn (1) or not (0).
void BM_RenderLiquidCloseUp(benchmark::State& state) {
    BenchScene& s = Scene();
    if (!s.host) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const Vector3 position = s.camera->position();
    const Vector3 euler = s.camera->localEulerAngles();
    s.camera->SetPosition({0, 1.0f, -1.6f});
    s.camera->SetLocalEulerAngles({45, 0, 0});
    s.drawLiquid = state.range(0) != 0;
    for (auto _ : state) {
        s.host->renderer().RenderFrame();
        glFinish();
    }
    s.drawLiquid = true;
    s.camera->SetPosition(position);
    s.camera->SetLocalEulerAngles(euler);
}
BENCHMARK(BM_RenderLiquidCloseUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
