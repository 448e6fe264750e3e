/*
 * Paths are turned into masks of per-pixel coverage, and the results are compared with areas and
 * pixel values known from geometry. The first tests establish exact coverage for squares, slanted
 * edges and circles, then the winding rule, clipping and mirroring. The mask tests build on this
 * by rasterising simple shapes and then growing, blurring, shifting or combining them. Shapes in
 * area checks lie inside the mask unless clipping itself is being tested, since cut-off parts
 * would lower the sum.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/procedural/coverage_mask.hpp"
#include "engine/procedural/path2d.hpp"

namespace {

using engine::CoverageMask;
using engine::Path2D;
using engine::Vector2;

Path2D Square(float x0, float y0, float x1, float y1) {
    Path2D p;
    p.AddPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    return p;
}

TEST(ProceduralRasteriser, FilledSquareCoversItsExactArea) {
    CoverageMask m = Square(10.25f, 12.5f, 30.75f, 40.1f).Rasterise(64, 64);
    EXPECT_NEAR(m.Area(), 20.5f * 27.6f, 0.05f);
    EXPECT_FLOAT_EQ(m.At(20, 20), 1.0f);
    EXPECT_FLOAT_EQ(m.At(5, 20), 0.0f);
}

TEST(ProceduralRasteriser, EdgePixelsAreCoveredByTheirShare) {
    // Left edge at x = 10.25: pixel 10 is three quarters inside; right edge at 30.75: pixel 30
    // three quarters; bottom edge at y = 12.5: pixel row 12 half inside.
    CoverageMask m = Square(10.25f, 12.5f, 30.75f, 40).Rasterise(64, 64);
    EXPECT_NEAR(m.At(10, 20), 0.75f, 1e-4f);
    EXPECT_NEAR(m.At(30, 20), 0.75f, 1e-4f);
    // Coverage along y is given a looser tolerance, a sixteenth, than the 1e-4 allowed along x.
    EXPECT_NEAR(m.At(20, 12), 0.5f, 1.0f / 16);
    // The corner pixel is cut by both edges, so its share is the product, 0.375.
    EXPECT_NEAR(m.At(10, 12), 0.75f * 0.5f, 1.0f / 16);
    for (float v : m.values()) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(ProceduralRasteriser, DiagonalEdgeIsSmooth) {
    // A triangle with a 45 degree edge: pixels it crosses get coverage strictly between 0 and 1.
    Path2D tri;
    tri.AddPolygon({{4, 4}, {60, 4}, {4, 60}});
    CoverageMask m = tri.Rasterise(64, 64);
    EXPECT_NEAR(m.Area(), 56.0f * 56.0f * 0.5f, 0.5f);
    int partial = 0;
    for (int y = 5; y < 59; ++y) {
        // Such a pixel has corner sums from 63 to 65, so the edge cuts it from corner to corner
        // and covers about half. The loop visits 54 of these pixels.
        float v = m.At(63 - y, y);  // pixels on the diagonal x + y = 63 straddle x + y = 64
        if (v > 0.05f && v < 0.95f) ++partial;
    }
    EXPECT_GT(partial, 40);
}

TEST(ProceduralRasteriser, CircleAreaWithinOnePercent) {
    // Even the largest circle, reaching from about 9.7 to 90.3, fits in the 100 pixel mask, so
    // nothing is clipped from the area.
    for (float r : {3.0f, 10.5f, 40.0f}) {
        CoverageMask m = Path2D().AddCircle({50.3f, 49.7f}, r).Rasterise(100, 100);
        float expected = engine::Mathf::PI * r * r;
        EXPECT_NEAR(m.Area(), expected, expected * 0.01f) << "radius " << r;
    }
}

TEST(ProceduralRasteriser, NonZeroWindingRule) {
    struct Case {
        const char* what;
        Path2D path;
        Vector2 probe;
        float coverage;
    };
    Path2D overlap = Square(10, 10, 40, 40);
    // Both squares wind the same way, so the shared part has winding 2. An even-odd rule would
    // leave it empty.
    overlap.Add(Square(20, 20, 50, 50));
    Path2D hole = Square(10, 10, 50, 50);
    // Reversing the inner square makes its winding -1, which cancels the outer +1 and leaves 0
    // inside.
    hole.Add(Square(20, 20, 40, 40).Reversed());
    Path2D pentagram;
    std::vector<Vector2> tips;
    for (int i = 0; i < 5; ++i) {
        // Steps of 144 degrees visit every second tip of a regular pentagon, so the line crosses
        // itself and goes round the centre twice.
        float a = (90.0f + 144.0f * i) * engine::Mathf::Deg2Rad;
        tips.push_back({32 + 28 * std::cos(a), 32 + 28 * std::sin(a)});
    }
    pentagram.AddPolygon(tips);
    Path2D stroke;
    // Width 6 reaches 3 pixels to each side of the line. The probe at (50, 10) sits on the corner
    // where both segments meet, while (30, 30) is 20 pixels from either.
    stroke.AddStroke({{10, 10}, {50, 10}, {50, 50}}, 6);
    const Case cases[] = {
        {"overlap of two same-way squares is covered once", overlap, {30, 30}, 1},
        {"a reversed inner square cuts a hole", hole, {30, 30}, 0},
        {"the ring round the hole stays", hole, {15, 30}, 1},
        {"a pentagram's centre (winding 2) is filled", pentagram, {32, 32}, 1},
        {"a stroke's joins are filled once", stroke, {50, 10}, 1},
        {"a stroke leaves its inside empty", stroke, {30, 30}, 0},
    };
    for (const Case& c : cases) {
        CoverageMask m = c.path.Rasterise(64, 64);
        EXPECT_NEAR(m.At(static_cast<int>(c.probe.x), static_cast<int>(c.probe.y)), c.coverage, 1e-4f)
            << c.what;
    }
}

TEST(ProceduralRasteriser, ShapesOutsideTheMaskAreClipped) {
    // Only the part from 0 to 10 on both axes falls within the mask, so the area is 10 * 10 = 100
    // rather than 900.
    CoverageMask m = Square(-20, -20, 10, 10).Rasterise(32, 32);
    EXPECT_NEAR(m.Area(), 100.0f, 0.01f);
    CoverageMask none = Square(40, 40, 50, 50).Rasterise(32, 32);
    EXPECT_EQ(none.Area(), 0.0f);
    EXPECT_TRUE(none.Bounds().empty());
}

TEST(ProceduralRasteriser, MirroredPathsKeepTheirHoles) {
    Path2D hole = Square(10, 10, 50, 50);
    hole.Add(Square(20, 20, 40, 40).Reversed());
    // The scale on the right is applied first, so x becomes 64 - x: the ring spans 14 to 54 and
    // its hole 24 to 44. Mirroring flips both windings, leaving -1 in the ring and 0 in the hole,
    // which is why filling must depend on non-zero rather than positive winding.
    Path2D mirrored = hole.Transformed(engine::Affine2::Translate(64, 0) * engine::Affine2::Scale(-1, 1));
    CoverageMask m = mirrored.Rasterise(64, 64);
    EXPECT_NEAR(m.At(30, 30), 0.0f, 1e-4f);
    EXPECT_NEAR(m.At(48, 30), 1.0f, 1e-4f);
}

TEST(ProceduralMask, GrowShrinkAndBlur) {
    const float r = 20;
    CoverageMask circle = Path2D().AddCircle({64, 64}, r).Rasterise(128, 128);
    struct Case {
        const char* what;
        CoverageMask mask;
        float expectedArea;
        float tolerance;
    };
    const float pi = engine::Mathf::PI;
    // Growing or shrinking changes the radius, so the expected areas use 20 + 6 = 26 and 20 - 6 =
    // 14. The tolerances are relative to each area.
    const Case cases[] = {
        {"grown by 6", circle.Grown(6), pi * 26 * 26, 0.015f},
        {"shrunk by 6", circle.Shrunk(6), pi * 14 * 14, 0.025f},
        {"blurred keeps its area", circle.Blurred(8), pi * r * r, 0.01f},
        {"shifted inside keeps its area", circle.Shifted(10, -7), pi * r * r, 0.001f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.mask.Area(), c.expectedArea, c.expectedArea * c.tolerance) << c.what;
    CoverageMask blurred = circle.Blurred(8);
    // This pixel is 22 from the centre, just outside the radius of 20, so it has coverage only
    // because of the blur.
    EXPECT_GT(blurred.At(64 + 22, 64), 0.01f);  // spread beyond the edge
    EXPECT_LT(blurred.At(64, 64), 1.0001f);
    CoverageMask shifted = circle.Shifted(10, -7);
    // The centre (64, 64) moves by (10, -7) to (74, 57), and whole-pixel shifts carry values over
    // unchanged.
    EXPECT_FLOAT_EQ(shifted.At(74, 57), circle.At(64, 64));
}

TEST(ProceduralMask, SetOperations) {
    CoverageMask a = Square(0, 0, 20, 10).Rasterise(32, 32);
    CoverageMask b = Square(10, 0, 30, 10).Rasterise(32, 32);
    // The set operations change the mask they are called on, so each starts from its own copy of
    // a.
    CoverageMask both(a), either(a), only(a);
    both.Intersect(b);
    either.Unite(b);
    only.Subtract(b);
    // The squares share x from 10 to 20 over 10 rows, which is 100. Together they span 30 columns,
    // hence 300, and removing b from a leaves columns 0 to 10, again 100.
    EXPECT_NEAR(both.Area(), 100, 1e-3f);
    EXPECT_NEAR(either.Area(), 300, 1e-3f);
    EXPECT_NEAR(only.Area(), 100, 1e-3f);
    EXPECT_THROW(CoverageMask(0, 4), std::invalid_argument);
}

}  // namespace
