/*
 * Checks that each lolly outline meets the conditions the mesh builders depend on: a simple
 * counter-clockwise ring, placed in the lolly's box, that triangulates, bends gently enough to be
 * offset and encloses the top of the stick. The tests after them cover the shape names and
 * TraceOutline, which turns a function that is negative inside a shape into such a ring and throws
 * when it cannot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/meshes/lolly_meshes.hpp"
#include "content/meshes/lolly_shapes.hpp"
#include "content/meshes/outline_tracer.hpp"

namespace content {
namespace {

using engine::TriangleListArea;
using engine::Vector2;

class ContentMeshesOutline : public ::testing::TestWithParam<LollyShapeId> {};

TEST_P(ContentMeshesOutline, IsSimpleCounterClockwiseAndFillsTheLollyBox) {
    const Outline& o = LollyOutline(GetParam());
    ASSERT_GE(o.size(), 100u);
    EXPECT_TRUE(IsSimple(o));
    EXPECT_GT(SignedArea(o), 0.3f);
    Box2 b = BoundsOf(o);
    EXPECT_NEAR(b.min.y, 0.0f, 1e-5f);
    EXPECT_NEAR(b.min.x + b.max.x, 0.0f, 1e-5f);
    EXPECT_LE(b.max.x, 0.5f + 1e-3f);
    EXPECT_LE(b.max.y, LOLLY_BOX_HEIGHT + 1e-3f);
    // Fitted to the box: it touches the sides or the top.
    EXPECT_GT(std::max(b.size().x / LOLLY_BOX_WIDTH, b.size().y / LOLLY_BOX_HEIGHT), 0.99f);
}

TEST_P(ContentMeshesOutline, TriangulatesIntoCounterClockwiseTrianglesThatCoverIt) {
    const Outline& o = LollyOutline(GetParam());
    std::vector<uint32_t> tris = Triangulate(o);
    EXPECT_EQ(tris.size(), (o.size() - 2) * 3);
    std::vector<Vector2> list;
    for (uint32_t i : tris)
        list.push_back(o[i]);
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        EXPECT_GT(TriangleListArea({list[i], list[i + 1], list[i + 2]}), -1e-9f) << "triangle " << i / 3;
    EXPECT_NEAR(TriangleListArea(list), SignedArea(o), 1e-4f * SignedArea(o));
}

TEST_P(ContentMeshesOutline, IsSmoothEnoughForBevelCoatAndMould) {
    const Outline& o = LollyOutline(GetParam());
    const size_t n = o.size();
    for (size_t i = 0; i < n; ++i) {
        // The ring closes on itself; n is added before subtracting 1 because i is unsigned and
        // would wrap at 0.
        Vector2 a = o[(i + n - 1) % n], b = o[i], c = o[(i + 1) % n];
        EXPECT_LE(Vector2::Distance(b, c), 0.035f) << "segment " << i;
        Vector2 u = b - a, v = c - b;
        // The signed angle between neighbouring segments, from their cross and dot products. A
        // square corner would give about 1.57, far over the limit of 0.2 (about 11 degrees).
        float turn = std::fabs(std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y));
        EXPECT_LE(turn, 0.2f) << "corner " << i;
    }
    // The bends are gentle enough to offset by the bevel (inward) and the coat and lip (outward).
    EXPECT_TRUE(OffsetIsClean(o, -LOLLY_MIN_CONVEX_RADIUS));
    EXPECT_TRUE(OffsetIsClean(o, LOLLY_MIN_CONCAVE_RADIUS));
    // The offsets above are tried at the limit radii; these two lines hold the real bevel and coat
    // to those limits.
    EXPECT_LE(LOLLY_BEVEL_RADIUS, LOLLY_MIN_CONVEX_RADIUS);
    EXPECT_LE(COAT_THICKNESS, LOLLY_MIN_CONCAVE_RADIUS);
}

TEST_P(ContentMeshesOutline, TheStickReachesIntoTheBody) {
    // Up the line x = 0 from below, the outline is entered early enough that the stick's top part
    // sits inside the body.
    std::vector<float> ys = CrossingsAtX(LollyOutline(GetParam()), 0.0f);
    // The crossings rise: ys[0] is where the line enters the body and ys[1] where it first leaves.
    ASSERT_GE(ys.size(), 2u);
    EXPECT_LT(ys[0], STICK_TOP - 0.15f);
    EXPECT_GT(ys[1], STICK_TOP);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ContentMeshesOutline, ::testing::ValuesIn(AllLollyShapes()),
                         [](const auto& info) { return LollyShapeName(info.param); });

TEST(ContentMeshesOutlineNames, RoundTripAndAreDistinct) {
    std::set<std::string> names;
    for (LollyShapeId id : AllLollyShapes()) {
        names.insert(LollyShapeName(id));
        EXPECT_EQ(LollyShapeFromName(LollyShapeName(id)), id);
    }
    EXPECT_EQ(names.size(), AllLollyShapes().size());
    EXPECT_GE(names.size(), 6u);
    EXPECT_FALSE(LollyShapeFromName("Teapot").has_value());
}

TEST(ContentMeshesOutlineTracer, TracesACircleAccurately) {
    auto circle = [](Vector2 p) { return p.Magnitude() - 0.4f; };
    Outline o = TraceOutline(circle, {{-0.5f, -0.5f}, {0.5f, 0.5f}});
    EXPECT_TRUE(IsSimple(o));
    EXPECT_GT(SignedArea(o), 0);
    for (Vector2 p : o)
        EXPECT_NEAR(p.Magnitude(), 0.4f, 1e-4f);
    EXPECT_NEAR(SignedArea(o), engine::Mathf::PI * 0.16f, 0.004f);
}

TEST(ContentMeshesOutlineTracer, RefusesShapesItCannotTrace) {
    auto twoBlobs = [](Vector2 p) {
        // The smaller of two distances describes the union of two discs, here 0.3 apart, which no
        // single ring can trace.
        return std::min(Vector2::Distance(p, {-0.25f, 0}) - 0.1f, Vector2::Distance(p, {0.25f, 0}) - 0.1f);
    };
    EXPECT_THROW(TraceOutline(twoBlobs, {{-0.5f, -0.5f}, {0.5f, 0.5f}}), std::invalid_argument);
    // A disc of radius 2 covers the whole box, whose corners are about 0.71 from the centre, so no
    // edge crosses it.
    auto big = [](Vector2 p) { return p.Magnitude() - 2.0f; };
    EXPECT_THROW(TraceOutline(big, {{-0.5f, -0.5f}, {0.5f, 0.5f}}), std::invalid_argument);
    auto none = [](Vector2) { return 1.0f; };
    EXPECT_THROW(TraceOutline(none, {{-0.5f, -0.5f}, {0.5f, 0.5f}}), std::invalid_argument);
    // This disc alone fits the box, so the refusal must come from the third argument.
    auto ok = [](Vector2 p) { return p.Magnitude() - 0.2f; };
    EXPECT_THROW(TraceOutline(ok, {{-0.5f, -0.5f}, {0.5f, 0.5f}}, {0.0f, 0.03f, 0.1f}),
                 std::invalid_argument);
}

}  // namespace
}  // namespace content
