// Cutting a lolly's chocolate coat: a closed capsule of about 20,000 triangles cut level at the
// dip line, with the cut face closed. The game cuts once per new deepest dip; the budget is 2 ms.

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/meshcut/mesh_cutter.hpp"

namespace {

using namespace engine;

/// A capsule along y: a latitude-longitude sphere whose halves are pulled apart by `length`, with
/// a texture seam and repeated pole vertices like a modelled mesh. Triangles: 2 * segments *
/// (rings - 1). With `inward` the faces turn inside (the inner wall of a shell).
Mesh Capsule(float radius, float length, int segments, int rings, bool inward = false) {
    Mesh mesh;
    mesh.name = "coat";
    for (int r = 0; r <= rings; ++r) {
        const float theta = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float phi =
                2.0f * Mathf::PI * static_cast<float>(s % segments) / static_cast<float>(segments);
            const float ring = (r == 0 || r == rings) ? 0.0f : std::sin(theta);
            const float y = r == 0 ? -1.0f : (r == rings ? 1.0f : -std::cos(theta));
            const Vector3 n{ring * std::cos(phi), y, ring * std::sin(phi)};
            mesh.vertices.push_back(n * radius + Vector3{0, (y < 0 ? -0.5f : 0.5f) * length, 0});
            mesh.normals.push_back(inward ? -n : n);
            mesh.uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                               static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    auto id = [&](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
    auto& tris = mesh.triangles();
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = id(r, s), b = id(r, s + 1), c = id(r + 1, s + 1), d = id(r + 1, s);
            if (r != 0)
                tris.insert(tris.end(), inward ? std::initializer_list<uint32_t>{a, b, c}
                                               : std::initializer_list<uint32_t>{a, c, b});
            if (r != rings - 1)
                tris.insert(tris.end(), inward ? std::initializer_list<uint32_t>{a, c, d}
                                               : std::initializer_list<uint32_t>{a, d, c});
        }
    return mesh;
}

/// A coat with thickness: an outer capsule and an inner one facing in; its cut face is a ring.
Mesh Shell(int segments, int rings) {
    Mesh outer = Capsule(0.55f, 1.4f, segments, rings), inner = Capsule(0.5f, 1.4f, segments, rings, true);
    const uint32_t base = static_cast<uint32_t>(outer.vertices.size());
    outer.vertices.insert(outer.vertices.end(), inner.vertices.begin(), inner.vertices.end());
    outer.normals.insert(outer.normals.end(), inner.normals.begin(), inner.normals.end());
    outer.uv.insert(outer.uv.end(), inner.uv.begin(), inner.uv.end());
    for (uint32_t i : inner.triangles())
        outer.triangles().push_back(base + i);
    return outer;
}

const CutPlane DIP_LINE{{0, -0.3f, 0}, {0, 1, 0}};

void Report(benchmark::State& state, const Mesh& mesh, const CutResult& cut) {
    if (!cut.ok()) state.SkipWithError(cut.error.c_str());
    state.counters["triangles"] = static_cast<double>(mesh.TriangleCount());
    state.counters["pieceTriangles"] =
        static_cast<double>(cut.positive.TriangleCount() + cut.negative.TriangleCount());
    state.counters["capTriangles"] = static_cast<double>(cut.negativeCap.triangles);
}

void BM_CutCoatCapped(benchmark::State& state) {
    const Mesh coat = Capsule(0.5f, 1.4f, 100, 101);  // 20,000 triangles
    MeshCutter cutter;
    CutResult cut;
    for (auto _ : state) {
        cut = cutter.Cut(coat, DIP_LINE);
        benchmark::DoNotOptimize(cut.negative.vertices.data());
    }
    Report(state, coat, cut);
}
BENCHMARK(BM_CutCoatCapped)->Unit(benchmark::kMicrosecond);

void BM_CutCoatUncapped(benchmark::State& state) {
    const Mesh coat = Capsule(0.5f, 1.4f, 100, 101);
    MeshCutter cutter;
    CutResult cut;
    for (auto _ : state) {
        cut = cutter.Cut(coat, DIP_LINE, {.cap = false});
        benchmark::DoNotOptimize(cut.negative.vertices.data());
    }
    Report(state, coat, cut);
}
BENCHMARK(BM_CutCoatUncapped)->Unit(benchmark::kMicrosecond);

void BM_CutCoatFreshCutter(benchmark::State& state) {
    // As a caller without a long-lived cutter would: working buffers allocated each time.
    const Mesh coat = Capsule(0.5f, 1.4f, 100, 101);
    CutResult cut;
    for (auto _ : state) {
        cut = CutMesh(coat, DIP_LINE);
        benchmark::DoNotOptimize(cut.negative.vertices.data());
    }
    Report(state, coat, cut);
}
BENCHMARK(BM_CutCoatFreshCutter)->Unit(benchmark::kMicrosecond);

void BM_CutShellCoatCapped(benchmark::State& state) {
    const Mesh coat = Shell(70, 72);  // 2 x 9,940 triangles; the cap is a ring with a hole
    MeshCutter cutter;
    CutResult cut;
    for (auto _ : state) {
        cut = cutter.Cut(coat, DIP_LINE);
        benchmark::DoNotOptimize(cut.negative.vertices.data());
    }
    Report(state, coat, cut);
}
BENCHMARK(BM_CutShellCoatCapped)->Unit(benchmark::kMicrosecond);

void BM_CutCoatSlanted(benchmark::State& state) {
    // A tilted dip line crosses many more rings than a level one.
    const Mesh coat = Capsule(0.5f, 1.4f, 100, 101);
    MeshCutter cutter;
    CutResult cut;
    const CutPlane slanted{{0, -0.3f, 0}, {0.8f, 1, 0.3f}};
    for (auto _ : state) {
        cut = cutter.Cut(coat, slanted);
        benchmark::DoNotOptimize(cut.negative.vertices.data());
    }
    Report(state, coat, cut);
}
BENCHMARK(BM_CutCoatSlanted)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
