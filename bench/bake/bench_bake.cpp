// The lolly bake at the opening: one pass over a region map, every pixel read and written once.

#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
