/*
 * The polygon functions are checked through areas: a triangulation must add up to the signed area
 * of its outline, less any hole, with no triangle wound clockwise. Three awkward outlines are
 * generated once and reused as plain shapes, as holes and as input for band clipping. Small
 * hand-written squares cover simplicity, offsets, containment and crossings, where the answers can
 * be worked out by eye.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/procedural/polygon2d.hpp"

namespace engine {
namespace {

/// Curved and concave outlines such as content draws: a five-pointed star, a round blob with a
/// bite taken out, and a wavy-edged bar, all counter-clockwise with many corners.
std::vector<Outline> CurvedOutlines() {
    std::vector<Outline> out(3);
    for (int i = 0; i < 10; ++i) {
        // Corners are 36 degrees apart, starting from the top, with even ones at radius 1 and odd
        // ones at 0.4, which makes the odd corners concave.
        float a = Mathf::PI * 0.5f + float(i) * Mathf::PI / 5, r = i % 2 ? 0.4f : 1.0f;
        out[0].push_back({r * std::cos(a), r * std::sin(a)});
    }
    for (int i = 0; i < 64; ++i) {
        float a = 2 * Mathf::PI * float(i) / 64;
        // The bite is a smooth dip centred on angle pi, where the radius falls to 1 - 0.45 = 0.55;
        // far from it the radius stays close to 1.
        float r = 1.0f - 0.45f * std::exp(-std::pow((a - Mathf::PI) / 0.35f, 2.0f));
        out[1].push_back({r * std::cos(a), 0.8f * r * std::sin(a)});
    }
    for (int i = 0; i <= 40; ++i)
        out[2].push_back({float(i) / 20 - 1, -0.3f + 0.08f * std::sin(float(i) * 0.9f)});
    // The upper edge runs from right to left, so that it joins the end of the lower edge and keeps
    // the loop counter-clockwise.
    for (int i = 40; i >= 0; --i)
        out[2].push_back({float(i) / 20 - 1, 0.3f + 0.08f * std::cos(float(i) * 0.7f)});
    return out;
}

// Returns the signed total and adds the number of clockwise triangles to *clockwise, which the
// caller must set to zero first. The count is needed because a flipped triangle could cancel an
// overlap in the total.
float TrianglesArea(const Outline& points, const std::vector<uint32_t>& tris, int* clockwise) {
    std::vector<Vector2> list;
    for (uint32_t i : tris)
        list.push_back(points[i]);
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        if (TriangleListArea({list[i], list[i + 1], list[i + 2]}) < -1e-9f) ++*clockwise;
    return TriangleListArea(list);
}

TEST(ProceduralPolygon, TriangulationCoversConcaveOutlinesExactly) {
    std::vector<Outline> cases{
        {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},                  // an L
        {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},  // a U
        {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}},  // collinear corners
    };
    for (const Outline& o : CurvedOutlines())
        cases.push_back(o);
    for (const Outline& o : cases) {
        std::vector<uint32_t> tris = Triangulate(o);
        // A simple polygon of n corners takes n - 2 triangles, so the L with 6 corners gives 12
        // indices. The square with 8 corners must give 18, which means that collinear corners are
        // kept.
        EXPECT_EQ(tris.size(), (o.size() - 2) * 3);
        int clockwise = 0;
        EXPECT_NEAR(TrianglesArea(o, tris, &clockwise), SignedArea(o), 1e-4f * SignedArea(o));
        EXPECT_EQ(clockwise, 0);
    }
    EXPECT_THROW(Triangulate({{0, 0}, {1, 0}}), std::invalid_argument);
}

TEST(ProceduralPolygon, TriangulationWithAHoleCoversTheRing) {
    Outline outer = RoundedRectangle(1.0f, 0.7f, 0.15f, 6);
    for (const Outline& shape : CurvedOutlines()) {
        for (bool reversed : {false, true}) {
            Outline hole;
            for (Vector2 p : shape)
                hole.push_back(Vector2(p.x * 0.8f, p.y * 0.5f));
            if (reversed) std::reverse(hole.begin(), hole.end());  // a hole may come either way round
            // The returned indices count the outer corners first and then the hole's in the order
            // given, so the points have to be joined the same way.
            Outline points(outer);
            points.insert(points.end(), hole.begin(), hole.end());
            std::vector<uint32_t> tris = TriangulateWithHole(outer, hole);
            int clockwise = 0;
            // A reversed hole has a negative signed area, so its size is taken before subtracting.
            EXPECT_NEAR(TrianglesArea(points, tris, &clockwise),
                        SignedArea(outer) - std::fabs(SignedArea(hole)), 1e-4f);
            EXPECT_EQ(clockwise, 0);
        }
    }
    Outline outside{{5, 5}, {6, 5}, {6, 6}};
    EXPECT_THROW(TriangulateWithHole(outer, outside), std::invalid_argument);
}

TEST(ProceduralPolygon, SimplicityAndOffsets) {
    EXPECT_TRUE(IsSimple({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_FALSE(IsSimple({{0, 0}, {1, 1}, {1, 0}, {0, 1}}));  // a bow tie
    EXPECT_FALSE(IsSimple({{0, 0}, {1, 0}, {1, 0}, {0, 1}}));  // a repeated corner
    EXPECT_FALSE(IsSimple({{0, 0}, {2, 0}, {1, 0}, {1, 1}}));  // folding back on itself
    Outline square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Outline grown = Offset(square, 0.1f);
    // Each side moves out by 0.1, giving 1.2 * 1.2 = 1.44; moving in by the same amount gives 0.8
    // * 0.8 = 0.64.
    EXPECT_NEAR(SignedArea(grown), 1.44f, 1e-5f);
    EXPECT_NEAR(SignedArea(Offset(square, -0.1f)), 0.64f, 1e-5f);
    EXPECT_TRUE(OffsetIsClean(square, -0.4f));
    // The sides would shrink to 1 - 1.2 = -0.2. With both axes flipped the signed area would still
    // be +0.04, so its sign alone can't reveal this.
    EXPECT_FALSE(OffsetIsClean(square, -0.6f));  // turned inside out
    EXPECT_TRUE(Contains(square, {0.5f, 0.5f}));
    EXPECT_FALSE(Contains(square, {1.5f, 0.5f}));
    // The vertical line meets the bottom edge at y = 0 and the top at y = 1, listed in ascending
    // order.
    EXPECT_EQ(CrossingsAtX(square, 0.5f), (std::vector<float>{0, 1}));
}

TEST(ProceduralPolygon, BandsOfATriangulationTileIt) {
    const Outline o = CurvedOutlines()[1];
    std::vector<uint32_t> tris = Triangulate(o);
    float total = 0;
    // Eight bands run from -1 to 1 and contain the whole blob, whose height stays within 0.8 of
    // zero. Steps of 0.25 are exact in floating point, so neighbouring bands share the same limit
    // with no gap or overlap.
    for (float y = -1; y < 1.0f; y += 0.25f)
        total += TriangleListArea(ClipTrianglesToBandY(o, tris, y, y + 0.25f));
    EXPECT_NEAR(total, SignedArea(o), 1e-4f);
}

}  // namespace
}  // namespace engine
