/*
 * Checks the map that paints each pour's region of a lolly as a red value, first for each listed
 * shape with one to three regions, then for hand-made cuts and refused input. The parameterised
 * tests build a map, turn lolly positions or mesh UVs into pixels through one shared lookup, and
 * compare the red found there with the region's value. Rows run upwards, so a larger v lies higher
 * on the lolly.
 */
#include <gtest/gtest.h>

#include <map>

#include "content/meshes/lolly_meshes.hpp"
#include "content/meshes/mould_meshes.hpp"
#include "content/meshes/region_layout.hpp"
#include "content/meshes/region_map.hpp"

namespace content {
namespace {

using engine::Vector2;

struct MapCase {
    LollyShapeId shape;
    int regions;
};

class ContentMeshesRegionMap : public ::testing::TestWithParam<MapCase> {};

// Truncates the UV to a pixel and clamps the upper end: on a map 256 wide, u 0.5 gives column 128,
// while u 1.0 gives 256, which is pulled back to 255.
int RedAt(const engine::Texture2D& map, Vector2 uv) {
    int x = std::min(map.width() - 1, int(uv.x * float(map.width())));
    int y = std::min(map.height() - 1, int(uv.y * float(map.height())));
    return map.GetPixel32(x, y).r;
}

TEST_P(ContentMeshesRegionMap, PourPositionsReadBackTheirRegion) {
    const auto [shape, count] = GetParam();
    auto map = MakeRegionMap(shape, count, 256, 410);
    ASSERT_EQ(map->format(), engine::TextureFormat::RGB24);
    EXPECT_EQ(map->width(), 256);
    EXPECT_EQ(map->height(), 410);
    const Outline& o = LollyOutline(shape);
    Box2 box = BoundsOf(o);
    MouldRegionSet set = MakeRegionSet(shape, count);
    for (int k = 0; k < count; ++k) {
        // Pour k's position in the mould, back to the lolly and into texture space.
        float lollyY = MOULD_STICK_END_X - set.regions[size_t(k)].pourX;
        // Lolly x 0 and the pour's y are scaled by the outline's box, whose lower corner becomes
        // (0, 0) and upper corner (1, 1).
        Vector2 uv((0 - box.min.x) / box.size().x, (lollyY - box.min.y) / box.size().y);
        int red = RedAt(*map, uv);
        EXPECT_EQ(red, RegionRedValue(k));
        // What the bake makes of it: region red / 10 is the pour number + 1.
        EXPECT_EQ(red / 10 - 1, k);
    }
}

TEST_P(ContentMeshesRegionMap, RegionsCoverTheBodyAndOnlyUseTheirValues) {
    const auto [shape, count] = GetParam();
    auto map = MakeRegionMap(shape, count, 200, 320);
    std::map<int, int> pixels;
    for (int y = 0; y < map->height(); ++y)
        for (int x = 0; x < map->width(); ++x) {
            engine::Color32 c = map->GetPixel32(x, y);
            EXPECT_EQ(c.g, 0);
            ++pixels[c.r];
        }
    // Red 0 is the ground outside the lolly. With three regions only 15, 25 and 35 pass: 5 fails
    // the lower bound and 45 the upper one.
    for (const auto& [red, n] : pixels) {
        if (red == 0) continue;
        EXPECT_EQ(red % 10, 5);
        EXPECT_GE(red / 10, 1);
        EXPECT_LE(red / 10, count);
    }
    // Equal areas give about equal pixel counts (the margin adds a little to each).
    for (int k = 0; k < count; ++k)
        EXPECT_NEAR(double(pixels[RegionRedValue(k)]), double(pixels[RegionRedValue(0)]),
                    0.08 * pixels[RegionRedValue(0)]);
    // Every vertex of the lolly body (faces, bevel and sides) finds a region under its UV.
    engine::Mesh body = MakeLollyBody(shape);
    // The lowest region value is 15, so a limit of 10 parts the regions from the 0 outside.
    for (const Vector2& uv : body.uv)
        ASSERT_GE(RedAt(*map, uv), 10) << uv.x << ", " << uv.y;
    // The corners of the box are outside.
    EXPECT_EQ(map->GetPixel32(0, map->height() - 1).r, 0);
}

std::vector<MapCase> AllCases() {
    std::vector<MapCase> out;
    for (LollyShapeId s : AllLollyShapes())
        for (int n = 1; n <= 3; ++n)
            out.push_back({s, n});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ContentMeshesRegionMap, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) {
                             // GoogleTest needs a distinct name for each case, so the region count
                             // follows the shape's name.
                             return LollyShapeName(info.param.shape) + std::to_string(info.param.regions);
                         });

TEST(ContentMeshesRegionMapInput, CustomCutsAndBadInput) {
    const Outline& o = LollyOutline(LollyShapeId::RoundBar);
    auto map = MakeRegionMap(o, {1.2f, 0.4f}, 64, 100);
    // Two cuts make three regions, numbered from the top down. Dividing by 1.6 turns a height into
    // v: 1.4 gives 0.875, row 87 of 100, which lies above the cut at 1.2 and so reads 15.
    auto red = [&](float y) { return RedAt(*map, {0.5f, y / 1.6f}); };
    EXPECT_EQ(red(1.4f), 15);
    EXPECT_EQ(red(0.8f), 25);
    EXPECT_EQ(red(0.2f), 35);
    EXPECT_THROW(MakeRegionMap(o, {0.4f, 1.2f}, 64, 100), std::invalid_argument);  // not descending
    EXPECT_THROW(MakeRegionMap(o, {2.0f}, 64, 100), std::invalid_argument);        // outside
    EXPECT_THROW(MakeRegionMap(o, {}, 1, 100), std::invalid_argument);
    EXPECT_THROW(MakeRegionMap(LollyShapeId::Star, 0, 64, 64), std::invalid_argument);
    EXPECT_THROW(MakeRegionMap(LollyShapeId::Star, MAX_REGIONS + 1, 64, 64), std::invalid_argument);
}

}  // namespace
}  // namespace content
