/*
 * Checks the polygon tools on small figures whose answers can be worked out by hand and on the
 * lolly outlines: triangulation with and without a hole, simplicity, offsets, crossings and
 * clipping into bands. Triangulations are judged by TrianglesArea, which looks up the indices and
 * reports the signed area and the number of clockwise triangles.
 */
#include <gtest/gtest.h>

#include "content/meshes/lolly_shapes.hpp"
#include "content/meshes/polygon2d.hpp"

namespace content {
namespace {

using engine::Vector2;

// Both results are needed: the signed sum alone could match while a flipped triangle cancels an
// overlap. The count is added to and not reset, so callers start it at zero.
float TrianglesArea(const Outline& points, const std::vector<uint32_t>& tris, int* clockwise) {
    std::vector<Vector2> list;
    for (uint32_t i : tris)
        list.push_back(points[i]);
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        if (TriangleListArea({list[i], list[i + 1], list[i + 2]}) < -1e-9f) ++*clockwise;
    return TriangleListArea(list);
}

TEST(ContentMeshesPolygon, TriangulationCoversConcaveOutlinesExactly) {
    std::vector<Outline> cases{
        {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},                  // an L
        {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},  // a U
        {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}},  // collinear corners
    };
    for (LollyShapeId id : AllLollyShapes())
        cases.push_back(LollyOutline(id));
    for (const Outline& o : cases) {
        std::vector<uint32_t> tris = Triangulate(o);
        EXPECT_EQ(tris.size(), (o.size() - 2) * 3);
        int clockwise = 0;
        EXPECT_NEAR(TrianglesArea(o, tris, &clockwise), SignedArea(o), 1e-4f * SignedArea(o));
        EXPECT_EQ(clockwise, 0);
    }
    EXPECT_THROW(Triangulate({{0, 0}, {1, 0}}), std::invalid_argument);
}

TEST(ContentMeshesPolygon, TriangulationWithAHoleCoversTheRing) {
    Outline outer = RoundedRectangle(1.0f, 0.7f, 0.15f, 6);
    for (LollyShapeId id : AllLollyShapes()) {
        Outline hole;
        // A quarter turn, (x, y) to (-y, x), with a shift and a scale keeps the winding
        // counter-clockwise, so the hole's area is positive and can be subtracted.
        for (Vector2 p : LollyOutline(id))
            hole.push_back(Vector2(0.8f - p.y, p.x) * 0.95f);  // as the mould lays it out
        // The indices count the outer corners first and then the hole's, so the points are joined
        // in that order.
        Outline points(outer);
        points.insert(points.end(), hole.begin(), hole.end());
        std::vector<uint32_t> tris = TriangulateWithHole(outer, hole);
        int clockwise = 0;
        EXPECT_NEAR(TrianglesArea(points, tris, &clockwise), SignedArea(outer) - SignedArea(hole), 1e-4f);
        EXPECT_EQ(clockwise, 0);
    }
    Outline outside{{5, 5}, {6, 5}, {6, 6}};
    EXPECT_THROW(TriangulateWithHole(outer, outside), std::invalid_argument);
}

TEST(ContentMeshesPolygon, SimplicityAndOffsets) {
    EXPECT_TRUE(IsSimple({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_FALSE(IsSimple({{0, 0}, {1, 1}, {1, 0}, {0, 1}}));  // a bow tie
    EXPECT_FALSE(IsSimple({{0, 0}, {1, 0}, {1, 0}, {0, 1}}));  // a repeated corner
    EXPECT_FALSE(IsSimple({{0, 0}, {2, 0}, {1, 0}, {1, 1}}));  // folding back on itself
    Outline square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Outline grown = Offset(square, 0.1f);
    EXPECT_NEAR(SignedArea(grown), 1.44f, 1e-5f);
    EXPECT_NEAR(SignedArea(Offset(square, -0.1f)), 0.64f, 1e-5f);
    EXPECT_TRUE(OffsetIsClean(square, -0.4f));
    // An inset of 0.6 leaves a side of -0.2. The square would come out reflected through its
    // centre with its area still positive, so the sign of the area alone would not show it.
    EXPECT_FALSE(OffsetIsClean(square, -0.6f));  // turned inside out
    EXPECT_TRUE(Contains(square, {0.5f, 0.5f}));
    EXPECT_FALSE(Contains(square, {1.5f, 0.5f}));
    EXPECT_EQ(CrossingsAtX(square, 0.5f), (std::vector<float>{0, 1}));
}

TEST(ContentMeshesPolygon, BandsOfATriangulationTileIt) {
    const Outline& o = LollyOutline(LollyShapeId::Bear);
    std::vector<uint32_t> tris = Triangulate(o);
    float total = 0;
    // A step of 0.25 is exact in binary, so four bands run and neighbours share the same edge
    // value. They stop at y = 1, so the shape must not rise above it.
    for (float y = 0; y < 1.0f; y += 0.25f)
        total += TriangleListArea(ClipTrianglesToBandY(o, tris, y, y + 0.25f));
    EXPECT_NEAR(total, SignedArea(o), 1e-4f);
}

}  // namespace
}  // namespace content
