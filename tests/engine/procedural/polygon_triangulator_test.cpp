#include "engine/procedural/polygon_triangulator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

using engine::Point2;
using engine::PolygonTriangulator;

struct Drawing {
    std::vector<Point2> points;
    std::vector<uint32_t> ids, starts{0};

    /// Adds a loop; `reversed` adds it the other way round.
    Drawing& Loop(std::vector<Point2> loop, bool reversed = false) {
        if (reversed) std::reverse(loop.begin(), loop.end());
        for (const Point2& p : loop) {
            ids.push_back(static_cast<uint32_t>(points.size()));
            points.push_back(p);
        }
        starts.push_back(static_cast<uint32_t>(ids.size()));
        return *this;
    }
};

double TwiceArea(const Point2& a, const Point2& b, const Point2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

std::vector<Point2> Rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

/// Every triangle counter-clockwise, their areas summing to `area`, and the fill closed except
/// along the drawing's loops, each of whose edges borders exactly one triangle.
void ExpectFill(const Drawing& d, double area, const std::vector<uint32_t>& tris) {
    ASSERT_EQ(tris.size() % 3, 0u);
    double sum = 0;
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    for (size_t t = 0; t < tris.size(); t += 3) {
        const double a = TwiceArea(d.points[tris[t]], d.points[tris[t + 1]], d.points[tris[t + 2]]);
        EXPECT_GT(a, 0) << "triangle " << t / 3;
        sum += a / 2;
        for (int k = 0; k < 3; ++k)
            ++directed[{tris[t + k], tris[t + (k + 1) % 3]}];
    }
    EXPECT_NEAR(sum, area, 1e-9 * std::max(1.0, area));
    std::set<std::pair<uint32_t, uint32_t>> border;
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1);
        if (!directed.count({edge.second, edge.first}))
            border.insert({std::min(edge.first, edge.second), std::max(edge.first, edge.second)});
    }
    std::set<std::pair<uint32_t, uint32_t>> loops;
    for (size_t k = 0; k + 1 < d.starts.size(); ++k)
        for (uint32_t i = d.starts[k]; i < d.starts[k + 1]; ++i) {
            const uint32_t a = d.ids[i], b = d.ids[i + 1 < d.starts[k + 1] ? i + 1 : d.starts[k]];
            loops.insert({std::min(a, b), std::max(a, b)});
        }
    EXPECT_EQ(border, loops);
}

struct FillCase {
    const char* name;
    Drawing drawing;
    double area;
    uint32_t outlines, holes;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class ProceduralTriangulator : public ::testing::TestWithParam<FillCase> {};

TEST_P(ProceduralTriangulator, FillsExactlyTheDrawing) {
    const FillCase& c = GetParam();
    PolygonTriangulator triangulator;
    std::vector<uint32_t> tris;
    const auto report = triangulator.Triangulate(c.drawing.points, c.drawing.ids, c.drawing.starts, tris);
    EXPECT_EQ(report.outlines, c.outlines);
    EXPECT_EQ(report.holes, c.holes);
    EXPECT_EQ(report.unbridgedHoles, 0u);
    EXPECT_EQ(report.unclippedPoints, 0u);
    ExpectFill(c.drawing, c.area, tris);
}

Drawing Star(int spikes, bool reversed) {
    std::vector<Point2> loop;
    for (int k = 0; k < 2 * spikes; ++k) {
        const double r = k % 2 ? 0.4 : 1.0, a = M_PI * k / spikes;
        loop.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return Drawing{}.Loop(loop, reversed);
}

double StarArea(int spikes) {
    return spikes * 2 * 0.5 * 1.0 * 0.4 * std::sin(M_PI / spikes);
}

/// The section of a thin bar cut across: two long straight sides of many corners joined by half
/// circles, wound clockwise from the top of the right side, whose first corner rounding has put
/// `offset` inside the side's line (as a cut through a slightly tilted plane does).
Drawing BarSection(double offset) {
    const double half = 0.14, length = 0.38;
    const int sideCorners = 40, endCorners = 12;
    std::vector<Point2> loop;
    for (int k = 0; k < sideCorners; ++k)  // the right side, downwards
        loop.push_back({k == 0 ? half - offset : half, length - 2 * length * k / (sideCorners - 1)});
    for (int k = 1; k < endCorners; ++k) {  // the bottom end, through -y
        const double a = -M_PI * k / endCorners;
        loop.push_back({half * std::cos(a), -length + half * std::sin(a)});
    }
    for (int k = 0; k < sideCorners; ++k)  // the left side, upwards
        loop.push_back({-half, -length + 2 * length * k / (sideCorners - 1)});
    for (int k = 1; k < endCorners; ++k) {  // the top end, through +y
        const double a = M_PI - M_PI * k / endCorners;
        loop.push_back({half * std::cos(a), length + half * std::sin(a)});
    }
    return Drawing{}.Loop(loop);
}

double BarSectionArea() {
    // The rectangle and the two ends, each a fan of 12 triangles from its centre.
    return 0.28 * 0.76 + 2 * 12 * 0.5 * 0.14 * 0.14 * std::sin(M_PI / 12);
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, ProceduralTriangulator,
    ::testing::Values(
        FillCase{"Square", Drawing{}.Loop(Rect(0, 0, 2, 1)), 2, 1, 0},
        FillCase{"ClockwiseSquare", Drawing{}.Loop(Rect(0, 0, 2, 1), true), 2, 1, 0},
        FillCase{"CollinearCornersKept",
                 Drawing{}.Loop({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {1.5, 2}, {0, 2}, {0, 1}}),
                 6, 1, 0},
        FillCase{"Star", Star(7, false), StarArea(7), 1, 0},
        FillCase{"BarSectionWithLongStraightSides", BarSection(0), BarSectionArea(), 1, 0},
        FillCase{"BarSectionWithACornerAHairOffItsSide", BarSection(1e-12), BarSectionArea(), 1, 0},
        FillCase{"ClockwiseStar", Star(5, true), StarArea(5), 1, 0},
        FillCase{"Comb",
                 Drawing{}.Loop({{0, 0},
                                 {5, 0},
                                 {5, 2},
                                 {4, 2},
                                 {4, 1},
                                 {3, 1},
                                 {3, 2},
                                 {2, 2},
                                 {2, 1},
                                 {1, 1},
                                 {1, 2},
                                 {0, 2}}),
                 8, 1, 0},
        FillCase{"SquareWithHole", Drawing{}.Loop(Rect(0, 0, 4, 4)).Loop(Rect(1, 1, 3, 3)), 12, 1, 1},
        FillCase{"HoleWoundLikeItsOutline", Drawing{}.Loop(Rect(0, 0, 4, 4)).Loop(Rect(1, 1, 3, 3), true), 12,
                 1, 1},
        FillCase{"TwoHolesInLine",
                 Drawing{}.Loop(Rect(0, 0, 7, 3)).Loop(Rect(1, 1, 3, 2)).Loop(Rect(4, 1, 6, 2)), 17, 1, 2},
        FillCase{"IslandInHole",
                 Drawing{}.Loop(Rect(0, 0, 6, 6)).Loop(Rect(1, 1, 5, 5)).Loop(Rect(2, 2, 4, 4)), 24, 2, 1},
        FillCase{"SeparateIslands", Drawing{}.Loop(Rect(0, 0, 1, 1)).Loop(Rect(2, 0, 3, 1), true), 2, 2, 0},
        FillCase{
            "HoleFacingANotch",
            // The ray from the hole runs into the notch's tip, which is the only visible end.
            Drawing{}
                .Loop({{0, 0}, {6, 0}, {6, 2.5}, {3, 2.9}, {3, 3.1}, {6, 3.5}, {6, 6}, {0, 6}})
                .Loop({{1, 2.5}, {1.5, 3}, {1, 3.5}, {0.5, 3}}),
            36 - 1.8 - 0.5, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProceduralTriangulatorLimits, DegenerateLoopsAreSkipped) {
    Drawing d;
    d.Loop({{0, 0}, {1, 0}});          // too few points
    d.Loop({{0, 0}, {1, 1}, {2, 2}});  // no area
    d.Loop(Rect(0, 0, 1, 1));
    PolygonTriangulator triangulator;
    std::vector<uint32_t> tris;
    const auto report = triangulator.Triangulate(d.points, d.ids, d.starts, tris);
    EXPECT_EQ(report.skippedLoops, 2u);
    EXPECT_EQ(report.outlines, 1u);
    EXPECT_EQ(tris.size(), 6u);
}

}  // namespace
