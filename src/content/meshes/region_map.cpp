/*
 * Paints the pour regions into a texture stretched over the outline's bounding box, with the
 * region coded in red and black outside. Rows are filled by scanline: the row's height picks the
 * region through RegionAt, and the crossings of a slightly grown outline give the spans to fill.
 */
#include "content/meshes/region_map.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "content/meshes/region_layout.hpp"

namespace content {

int RegionRedValue(int region) {
    // The middle of the region's ten values: region 0 gives 15, region 24 gives 255, the most a
    // byte holds, so MAX_REGIONS cannot grow without changing this coding.
    return 10 * (region + 1) + 5;
}

std::shared_ptr<engine::Texture2D> MakeRegionMap(LollyShapeId shape, int regionCount, int width, int height) {
    const Outline& outline = LollyOutline(shape);
    auto map = MakeRegionMap(outline, EqualAreaCuts(outline, regionCount), width, height);
    map->name = LollyShapeName(shape) + "Regions" + std::to_string(regionCount);
    return map;
}

std::shared_ptr<engine::Texture2D> MakeRegionMap(const Outline& outline, const std::vector<float>& cutsY,
                                                 int width, int height) {
    if (width < 2 || height < 2 || width > 4096 || height > 4096)
        throw std::invalid_argument("MakeRegionMap: the size must be 2..4096 on each side, got " +
                                    std::to_string(width) + " x " + std::to_string(height));
    // Must come before painting: it limits the number of cuts, which keeps the red value within a
    // byte.
    CheckCuts(outline, cutsY);
    Box2 box = BoundsOf(outline);
    const float pixelX = box.size().x / float(width), pixelY = box.size().y / float(height);
    // Grow the regions by two pixels (but no more than the outline's tightest inner bend allows).
    const float margin = std::min(2.0f * std::max(pixelX, pixelY), LOLLY_MIN_CONCAVE_RADIUS * 0.9f);
    Outline grown = OffsetIsClean(outline, margin) ? Offset(outline, margin) : outline;

    auto map = std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::RGB24);
    // Blended texels would name a wrong region: halfway between 35 (region 2) and 15 (region 0)
    // lies 25, region 1.
    map->filterMode = engine::FilterMode::Point;
    map->wrapMode = engine::WrapMode::Clamp;
    std::fill(map->data().begin(), map->data().end(), uint8_t(0));
    for (int j = 0; j < height; ++j) {
        float y = box.min.y + (float(j) + 0.5f) * pixelY;
        engine::Color32 colour{uint8_t(RegionRedValue(RegionAt(cutsY, y))), 0, 0, 255};
        std::vector<float> xs = CrossingsAtY(grown, y);
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Pixels whose centres lie inside [xs[k], xs[k + 1]].
            int from = std::max(0, int(std::ceil((xs[k] - box.min.x) / pixelX - 0.5f)));
            int to = std::min(width - 1, int(std::floor((xs[k + 1] - box.min.x) / pixelX - 0.5f)));
            for (int i = from; i <= to; ++i)
                map->SetPixel32(i, j, colour);
        }
    }
    map->Apply();
    return map;
}

}  // namespace content
