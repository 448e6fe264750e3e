/*
 * Checks the solids made from the lolly outlines: the body, its chocolate coat, the stick and the
 * bevelled extrusion. The parameterised tests run once for each lolly shape and compare the mesh
 * with figures worked out from the same outline, so a redrawn shape moves both sides together.
 * ExpectedSlabVolume finds the volume without the mesh code, with grow 0 for the body and the
 * coat's thickness for the coat. The plain tests after them feed small hand-written polygons to
 * ExtrudeWithBevel and measure the stick against its constants.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/meshes/lolly_meshes.hpp"
#include "engine/procedural/mesh_checks.hpp"

namespace content {
namespace {

using engine::Vector2;
using engine::Vector3;
using engine::mesh_checks::BadEdges;
using engine::mesh_checks::FacesAgainstNormals;
using engine::mesh_checks::Volume;

// Volume of a slab with rounded edges, from the area of the outline offset by s (Steiner's
// formula for a smooth simple curve: A + P s + pi s^2), integrated over the thickness.
double ExpectedSlabVolume(const Outline& o, float depth, float radius, float grow) {
    const double area = SignedArea(o), perimeter = Perimeter(o);
    auto areaAt = [&](double s) { return area + perimeter * s + engine::Mathf::PI * s * s; };
    const int steps = 4000;
    // The rounding starts flatHalf from the middle plane and ends at half. Its radius grows with
    // the offset because the coat's rounding shares its centre with the body's.
    const double half = depth * 0.5 + grow, flatHalf = depth * 0.5 - radius, r = radius + grow;
    double v = 0;
    for (int i = 0; i < steps; ++i) {
        double z = -half + (i + 0.5) * (2 * half / steps);
        double over = std::fabs(z) - flatHalf;
        // On the straight side the offset is grow; past it, the offset follows a quarter circle
        // from grow down to -radius at the face. With radius 0.1 and grow 0, over = 0.06 gives s =
        // -0.1 + 0.08 = -0.02. The max keeps a rounding error at the face from reaching sqrt as a
        // negative number.
        double s = over <= 0 ? grow : -radius + std::sqrt(std::max(0.0, r * r - over * over));
        v += areaAt(s) * (2 * half / steps);
    }
    return v;
}

class ContentMeshesLolly : public ::testing::TestWithParam<LollyShapeId> {};

TEST_P(ContentMeshesLolly, BodyIsAClosedOutwardSolidOfTheRightVolume) {
    const Outline& o = LollyOutline(GetParam());
    engine::Mesh body = MakeLollyBody(GetParam());
    EXPECT_EQ(body.Validate(), "");
    EXPECT_EQ(body.name, "Popsicle" + LollyShapeName(GetParam()));
    EXPECT_EQ(BadEdges(body, false), 0) << "not watertight by index";
    EXPECT_EQ(FacesAgainstNormals(body), 0);
    double expected = ExpectedSlabVolume(o, LOLLY_DEPTH, LOLLY_BEVEL_RADIUS, 0);
    EXPECT_NEAR(Volume(body), expected, 0.01 * expected);
    // Below the plain extrusion by the bevel's rounding, which is a sizeable share.
    double plain = SignedArea(o) * LOLLY_DEPTH;
    EXPECT_LT(Volume(body), 0.99 * plain);
    EXPECT_GT(Volume(body), 0.9 * plain);
}

TEST_P(ContentMeshesLolly, BodyLiesInTheOutlineBoxWithPlanarUvsAndFlatFaces) {
    const Outline& o = LollyOutline(GetParam());
    Box2 box = BoundsOf(o);
    engine::Mesh body = MakeLollyBody(GetParam());
    engine::Bounds b = body.bounds();
    EXPECT_NEAR(b.min.x, box.min.x, 1e-3f);
    EXPECT_NEAR(b.max.x, box.max.x, 1e-3f);
    EXPECT_NEAR(b.min.y, box.min.y, 1e-3f);
    EXPECT_NEAR(b.max.y, box.max.y, 1e-3f);
    EXPECT_NEAR(b.min.z, -LOLLY_DEPTH / 2, 1e-6f);
    EXPECT_NEAR(b.max.z, LOLLY_DEPTH / 2, 1e-6f);
    int front = 0;
    for (size_t i = 0; i < body.vertices.size(); ++i) {
        Vector3 p = body.vertices[i];
        EXPECT_NEAR(body.uv[i].x, (p.x - box.min.x) / box.size().x, 1e-5f);
        EXPECT_NEAR(body.uv[i].y, (p.y - box.min.y) / box.size().y, 1e-5f);
        // Vertices on the two faces need straight normals, or the flat faces would shade as if
        // curved. Only those at negative z are counted, and the total must equal the outline's
        // corners: one vertex each, none doubled or added inside.
        if (std::fabs(std::fabs(p.z) - LOLLY_DEPTH / 2) < 1e-6f) {
            EXPECT_NEAR(body.normals[i].z, p.z < 0 ? -1.0f : 1.0f, 1e-6f);
            front += p.z < 0;
        }
    }
    EXPECT_EQ(size_t(front), o.size());
}

TEST_P(ContentMeshesLolly, CoatIsAnEvenShellReadyToBeCut) {
    engine::Mesh body = MakeLollyBody(GetParam());
    engine::Mesh coat = MakeChocolateCoat(GetParam());
    EXPECT_EQ(coat.Validate(), "");
    EXPECT_EQ(BadEdges(coat, false), 0);
    EXPECT_EQ(FacesAgainstNormals(coat), 0);
    const Outline& o = LollyOutline(GetParam());
    double expected = ExpectedSlabVolume(o, LOLLY_DEPTH, LOLLY_BEVEL_RADIUS, COAT_THICKNESS);
    EXPECT_NEAR(Volume(coat), expected, 0.01 * expected);
    engine::Bounds bb = body.bounds(), cb = coat.bounds();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(cb.min[axis], bb.min[axis] - COAT_THICKNESS, 2e-3f);
        EXPECT_NEAR(cb.max[axis], bb.max[axis] + COAT_THICKNESS, 2e-3f);
    }
    // A cut across the lolly at mid height crosses many side faces, not a few long ones.
    float mid = 0.5f * (bb.min.y + bb.max.y);
    int crossing = 0;
    const auto& tris = coat.triangles();
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        float lo = 1e9f, hi = -1e9f;
        for (int k = 0; k < 3; ++k)
            lo = std::min(lo, coat.vertices[tris[t + k]].y), hi = std::max(hi, coat.vertices[tris[t + k]].y);
        crossing += lo < mid && hi > mid;
    }
    EXPECT_GE(crossing, 80);
}

// The generator's strings become part of the test names, so GoogleTest needs each shape name to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, ContentMeshesLolly, ::testing::ValuesIn(AllLollyShapes()),
                         [](const auto& info) { return LollyShapeName(info.param); });

TEST(ContentMeshesExtrude, RefusesBadInput) {
    Outline square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Outline clockwise{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    Outline bowTie{{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    // Simple and wound the right way, but only 0.05 high: a 0.05 bevel moves both long sides
    // inward and needs 0.1.
    Outline sliver{{0, 0}, {1, 0}, {1, 0.05f}, {0, 0.05f}};
    // The control case, at the limit: a 0.1 bevel is exactly half of the 0.2 depth, while 0.11
    // below is refused.
    EXPECT_NO_THROW(ExtrudeWithBevel(square, 0.2f, 0.1f, 2));
    EXPECT_THROW(ExtrudeWithBevel(clockwise, 0.2f, 0.05f, 2), std::invalid_argument);
    EXPECT_THROW(ExtrudeWithBevel(bowTie, 0.2f, 0.05f, 2), std::invalid_argument);
    EXPECT_THROW(ExtrudeWithBevel({{0, 0}, {1, 0}}, 0.2f, 0.05f, 2), std::invalid_argument);
    EXPECT_THROW(ExtrudeWithBevel(square, 0.0f, 0.05f, 2), std::invalid_argument);
    EXPECT_THROW(ExtrudeWithBevel(square, 0.2f, 0.11f, 2), std::invalid_argument);
    EXPECT_THROW(ExtrudeWithBevel(square, 0.2f, 0.0f, 2), std::invalid_argument);
    EXPECT_THROW(ExtrudeWithBevel(square, 0.2f, 0.05f, 0), std::invalid_argument);
    EXPECT_THROW(ExtrudeWithBevel(sliver, 0.2f, 0.05f, 2), std::invalid_argument);
    EXPECT_THROW(MakeChocolateCoat(LollyShapeId::Heart, 0.0f), std::invalid_argument);
    EXPECT_THROW(MakeChocolateCoat(LollyShapeId::Heart, 0.5f), std::invalid_argument);
}

TEST(ContentMeshesExtrude, BevelAsDeepAsHalfTheSlabLeavesNoSide) {
    Outline square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Two bevels of 0.1 use up the whole 0.2 depth, so they meet at mid-thickness and have to
    // share that ring of vertices to stay closed.
    engine::Mesh m = ExtrudeWithBevel(square, 0.2f, 0.1f, 3);
    EXPECT_EQ(m.Validate(), "");
    EXPECT_EQ(BadEdges(m, false), 0);
    EXPECT_GT(Volume(m), 0);
}

TEST(ContentMeshesStick, IsARoundedBarInLollyCoordinates) {
    engine::Mesh stick = MakeStick();
    EXPECT_EQ(stick.Validate(), "");
    EXPECT_EQ(BadEdges(stick, false), 0);
    EXPECT_EQ(FacesAgainstNormals(stick), 0);
    engine::Bounds b = stick.bounds();
    // The stick is modelled in place, not about its own centre, so its top is the same STICK_TOP
    // that the outline tests measure each body against.
    EXPECT_NEAR(b.min.y, STICK_BOTTOM, 1e-4f);
    EXPECT_NEAR(b.max.y, STICK_TOP, 1e-4f);
    EXPECT_NEAR(b.size().x, STICK_WIDTH, 1e-4f);
    EXPECT_NEAR(b.size().z, STICK_THICKNESS, 1e-5f);
    EXPECT_NEAR(b.center().x, 0, 1e-5f);
}

}  // namespace
}  // namespace content
