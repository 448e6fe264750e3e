// The lolly bake at the opening: a region map coloured by the pours, its band edges smoothed and
// the outside padded, once per level.

#include <benchmark/benchmark.h>

#include "content/lolly_prefabs.hpp"
#include "content/meshes/region_map.hpp"
#include "engine/core/texture2d.hpp"
#include "game/making/popsicle_setting.hpp"

namespace {

/// A square map of three bands, as a three-region mould's would be, with a white margin.
engine::Texture2D BandedMap(int size) {
    engine::Texture2D map(size, size, engine::TextureFormat::RGB24);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            bool margin = x < size / 16 || x >= size - size / 16;
            uint8_t red = margin ? 0 : static_cast<uint8_t>(15 + 10 * (3 * y / size));
            map.SetPixel32(x, y, {red, 0, 0, 255});
        }
    return map;
}

void BM_BakeRegionTexture(benchmark::State& state) {
    int size = static_cast<int>(state.range(0));
    engine::Texture2D map = BandedMap(size);
    const std::vector<engine::Color> pours = {{1, 0.3f, 0.2f, 1}, {0.2f, 0.8f, 0.4f, 1}, {0.3f, 0.4f, 1, 1}};
    for (auto _ : state) {
        auto baked = game::BakeRegionTexture(map, pours);
        benchmark::DoNotOptimize(baked->data().data());
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_BakeRegionTexture)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

/// The shipped map of a mould with `range(0)` regions (a round bar), as a level bakes it.
void BM_BakeShippedMap(benchmark::State& state) {
    int regions = static_cast<int>(state.range(0));
    auto map = content::MakeRegionMap(content::LollyShapeId::RoundBar, regions, content::REGION_MAP_WIDTH,
                                      content::REGION_MAP_HEIGHT);
    std::vector<engine::Color> pours;
    for (int k = 0; k < regions; ++k)
        pours.push_back({k / float(regions), 0.5f, 1 - k / float(regions), 1});
    for (auto _ : state) {
        auto baked = game::BakeRegionTexture(*map, pours);
        benchmark::DoNotOptimize(baked->data().data());
    }
    state.SetItemsProcessed(state.iterations() * map->width() * map->height());
}
BENCHMARK(BM_BakeShippedMap)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
