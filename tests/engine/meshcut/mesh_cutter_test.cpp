/*
 * Cuts small generated meshes with planes and checks the two resulting pieces by geometry instead
 * of stored output. Most successful cuts go through ExpectSoundCut, which tests closedness, sides,
 * cap direction and the sum of volumes; the tests then add exact volumes, loop counts or names.
 * Other tests cover uncapped and open meshes, reuse of one MeshCutter, refused input, and planes
 * carried from world into object space. The signed volume is the main measure, as it exposes
 * missing, doubled or reversed faces.
 */
#include "engine/meshcut/mesh_cutter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "engine/meshcut/test_meshes.hpp"

namespace {

using namespace engine;
using namespace meshcut_test;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

/// Checks that hold for every good capped cut: valid, closed pieces on their own sides whose
/// volumes add up to the mesh's, and caps facing out of their piece.
void ExpectSoundCut(const Mesh& mesh, const CutPlane& plane, const CutResult& cut, float tolerance = 1e-4f) {
    // A fatal assertion in a helper returns from the helper only, so the calling test still runs
    // its own checks after a failure here.
    ASSERT_TRUE(cut.ok()) << cut.error;
    EXPECT_TRUE(cut.warning.empty()) << cut.warning;
    // The plane may carry a normal of any length, while cap normals are compared with a unit
    // vector below.
    const Vector3 n = plane.normal.Normalized();
    for (const Mesh* piece : {&cut.positive, &cut.negative}) {
        // Lets one inequality serve both pieces: a vertex at distance -0.2 belongs to the negative
        // piece, and -1 * -0.2 = 0.2 passes.
        const float sign = piece == &cut.positive ? 1.0f : -1.0f;
        EXPECT_EQ(piece->Validate(), "");
        EXPECT_EQ(ClosedFault(*piece), "") << piece->name;
        // The cut adds exactly one sub-mesh, the cap. This has to be fatal because back() below
        // relies on that sub-mesh being there.
        ASSERT_EQ(piece->subMeshes.size(), mesh.subMeshes.size() + 1);
        for (const Vector3& v : piece->vertices)
            EXPECT_GE(sign * plane.Distance(v), -tolerance) << piece->name;
        const auto& cap = piece->subMeshes.back();
        EXPECT_FALSE(cap.empty());
        for (size_t t = 0; t < cap.size(); t += 3) {
            const Vector3 a = piece->vertices[cap[t]], b = piece->vertices[cap[t + 1]],
                          c = piece->vertices[cap[t + 2]];
            // A cap faces away from its own piece. With n pointing up, the positive piece lies
            // above the plane and its cap must wind to face down, along -n; the negative piece's
            // cap faces up. A zero-area cap triangle fails too, since the product must be greater
            // than 0.
            EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c - a), -n * sign), 0) << "cap triangle faces in";
            for (uint32_t i : {cap[t], cap[t + 1], cap[t + 2]}) {
                EXPECT_NEAR(plane.Distance(piece->vertices[i]), 0, tolerance);
                if (!piece->normals.empty()) {
                    // Exact equality means cap corners carry the flat cap normal, so they cannot
                    // share vertices with the curved or slanted surface around them.
                    EXPECT_EQ(piece->normals[i], -n * sign);
                }
                if (!piece->uv.empty()) {
                    EXPECT_GE(piece->uv[i].x, -1e-6f);
                    EXPECT_LE(piece->uv[i].x, 1 + 1e-6f);
                    EXPECT_GE(piece->uv[i].y, -1e-6f);
                    EXPECT_LE(piece->uv[i].y, 1 + 1e-6f);
                }
            }
        }
    }
    const double whole = SignedVolume(mesh);
    // Each volume is checked on its own first, so that an inside-out piece cannot be hidden by the
    // sum.
    EXPECT_GT(SignedVolume(cut.positive), 0);
    EXPECT_GT(SignedVolume(cut.negative), 0);
    EXPECT_NEAR(SignedVolume(cut.positive) + SignedVolume(cut.negative), whole, 1e-4 * std::fabs(whole));
}

// The other tests trust these generators, so a failure here explains failures further down.
TEST(MeshCutMeshes, TestMeshesAreClosedAndOutward) {
    for (const Mesh& mesh :
         {Box({0, 0, 0}, {1, 2, 3}), UvSphere(1, 16, 9), Cylinder(1, 2, 12), CellPrism({"#.#", "###"}, 1)}) {
        EXPECT_EQ(mesh.Validate(), "");
        EXPECT_EQ(ClosedFault(mesh), "") << mesh.name;
        EXPECT_GT(SignedVolume(mesh), 0) << mesh.name;
    }
    // An absolute value as well: 1 * 2 * 3 = 6 fixes the scale of SignedVolume, which the checks
    // that only compare volumes cannot do.
    EXPECT_NEAR(SignedVolume(Box({0, 0, 0}, {1, 2, 3})), 6.0, 1e-6);
}

TEST(MeshCut, BoxThroughTheMiddle) {
    const Mesh box = Box({0, 0, 0}, {1, 1, 1});
    // At y = 0.3 the unit box leaves 0.7 above and 0.3 below. The normal's length of 2 must not
    // change that.
    const CutPlane plane{{0, 0.3f, 0}, {0, 2, 0}};  // a normal of any length
    const CutResult cut = CutMesh(box, plane);
    ExpectSoundCut(box, plane, cut);
    EXPECT_NEAR(SignedVolume(cut.positive), 0.7, 1e-5);
    EXPECT_NEAR(SignedVolume(cut.negative), 0.3, 1e-5);
    EXPECT_EQ(cut.positiveCap.loops, 1u);
    EXPECT_EQ(cut.negativeCap.loops, 1u);
    EXPECT_EQ(cut.positive.name, "box_positive");
    EXPECT_EQ(cut.negative.name, "box_negative");
}

TEST(MeshCut, NormalsAndUvsFollowTheSurfaceOnCutEdges) {
    // Each box face maps uv affinely from position, so a cut vertex interpolated along any edge of
    // a face must carry exactly that face's mapping at its own position, and its face's normal.
    const Mesh box = Box({-1, -1, -1}, {1, 1, 1});
    // The plane is slanted on all three axes, so cut points fall at uneven places along the edges.
    const CutPlane plane{{0.1f, 0.2f, 0}, Vector3{0.3f, 1, 0.2f}};
    const CutResult cut = CutMesh(box, plane);
    ExpectSoundCut(box, plane, cut);
    // Without new vertices the loop below would only look at the untouched box corners.
    EXPECT_GT(cut.cutVertices, 0u);
    for (const Mesh* piece : {&cut.positive, &cut.negative}) {
        // Cap vertices are left out because their normals and uvs come from the plane, not from a
        // box face.
        std::vector<bool> isCap(piece->vertices.size(), false);
        for (uint32_t i : piece->subMeshes.back())
            isCap[i] = true;
        for (size_t i = 0; i < piece->vertices.size(); ++i) {
            if (isCap[i]) continue;
            const Vector3 n = piece->normals[i];
            // A box normal has one component of size 1 and two of 0, so the one above 0.5 names
            // the face's axis.
            int axis = std::fabs(n.x) > 0.5f ? 0 : (std::fabs(n.y) > 0.5f ? 1 : 2);
            EXPECT_NEAR(std::fabs(n[axis]), 1, 1e-6f);
            const Vector2 expected = BoxFaceUv(piece->vertices[i], axis);
            EXPECT_NEAR(piece->uv[i].x, expected.x, 1e-5f);
            EXPECT_NEAR(piece->uv[i].y, expected.y, 1e-5f);
        }
    }
}

TEST(MeshCut, SphereAndCylinderAtSeveralAngles) {
    const Mesh sphere = UvSphere(1.5f, 24, 13, {0.2f, 0.1f, -0.3f});
    const Mesh cylinder = Cylinder(1, 3, 20);
    // Two of the normals are not unit length, and the last points downward, which makes the lower
    // part the positive piece.
    const CutPlane planes[] = {{{0, 0.35f, 0}, {0, 1, 0}},
                               {{0.1f, 1.2f, 0}, {0.4f, 1, -0.3f}},
                               {{0.3f, 0, 0}, {1, 0, 0}},
                               {{0, 0.5f, 0.2f}, {-0.2f, -1, 0.7f}}};
    for (const CutPlane& plane : planes) {
        SCOPED_TRACE("plane normal " + std::to_string(plane.normal.x) + " " + std::to_string(plane.normal.y));
        ExpectSoundCut(sphere, plane, CutMesh(sphere, plane));
        ExpectSoundCut(cylinder, plane, CutMesh(cylinder, plane));
    }
}

TEST(MeshCut, CutNormalsAreInterpolatedAndUnitLength) {
    const Mesh sphere = UvSphere(1, 16, 9);
    // Capping is off because cap normals follow the plane and would fail the comparison with the
    // sphere's direction.
    const CutResult cut = CutMesh(sphere, {{0, 0.23f, 0}, {0.2f, 1, 0.1f}}, {.cap = false});
    ASSERT_TRUE(cut.ok());
    for (const Mesh* piece : {&cut.positive, &cut.negative})
        for (size_t i = 0; i < piece->vertices.size(); ++i) {
            // Mixing two unit normals shortens them: halfway between neighbours 22.5 degrees apart
            // the length is cos(11.25), about 0.98, so this passes only if the result is
            // normalised again.
            EXPECT_NEAR(piece->normals[i].Magnitude(), 1, 1e-5f);
            // On a unit sphere the interpolated normal leans the way the position does.
            EXPECT_GT(Vector3::Dot(piece->normals[i], piece->vertices[i].Normalized()), 0.98f);
        }
}

TEST(MeshCut, SubMeshesAreKeptAndTheCapComesLast) {
    const Mesh box = Box({0, 0, 0}, {1, 1, 1}, true);
    const CutResult cut = CutMesh(box, {{0, 0.5f, 0}, {0, 1, 0}});
    ASSERT_TRUE(cut.ok()) << cut.error;
    for (const Mesh* piece : {&cut.positive, &cut.negative}) {
        // Two sub-meshes from the box plus the cap.
        ASSERT_EQ(piece->subMeshes.size(), 3u);
        // Sub-mesh 1 held the top and bottom: each piece keeps one of them, two triangles.
        EXPECT_EQ(piece->subMeshes[1].size(), 6u);
        // The normals tell where a triangle came from: y is 1 or -1 on the top and bottom, and 0
        // on the side walls. A triangle filed under the wrong sub-mesh shows up at once.
        for (uint32_t i : piece->subMeshes[1])
            EXPECT_NEAR(std::fabs(piece->normals[i].y), 1, 1e-6f);
        for (uint32_t i : piece->subMeshes[0])
            EXPECT_NEAR(piece->normals[i].y, 0, 1e-6f);
        EXPECT_FALSE(piece->subMeshes[2].empty());
    }
    EXPECT_EQ(ClosedFault(cut.positive), "");
}

TEST(MeshCut, PlaneThroughVerticesSplitsNoTriangle) {
    // The sphere's equator ring lies exactly on the plane: every triangle is whole on one side.
    const Mesh sphere = UvSphere(1, 16, 8);
    const CutPlane plane{{0, 0, 0}, {0, 1, 0}};
    const CutResult cut = CutMesh(sphere, plane);
    ExpectSoundCut(sphere, plane, cut);
    EXPECT_EQ(cut.cutVertices, 0u);
    // Equal index totals mean that no triangle was split, dropped or given to both pieces.
    EXPECT_EQ(cut.positive.subMeshes[0].size() + cut.negative.subMeshes[0].size(), sphere.triangles().size());
    EXPECT_NEAR(SignedVolume(cut.positive), SignedVolume(cut.negative), 1e-5);
}

TEST(MeshCut, PlaneThroughBoxEdgesMakesNoSlivers) {
    // A diagonal plane through two opposite edges: corners on the plane, face diagonals cut.
    const Mesh box = Box({0, 0, 0}, {1, 1, 1});
    // This is the plane x = z, which holds the vertical edges at (0, 0) and (1, 1) and halves the
    // box.
    const CutPlane plane{{0, 0, 0}, {1, 0, -1}};
    const CutResult cut = CutMesh(box, plane);
    ExpectSoundCut(box, plane, cut);
    EXPECT_NEAR(SignedVolume(cut.positive), 0.5, 1e-5);
    // A corner on the plane that was treated as slightly off it would leave needle-thin triangles,
    // which this lower bound catches.
    EXPECT_GT(SmallestDoubleArea(cut.positive), 1e-3f);
    EXPECT_GT(SmallestDoubleArea(cut.negative), 1e-3f);
}

TEST(MeshCut, VerticesWithinTheToleranceCountAsOnThePlane) {
    // The plane sits a hair above the equator: no sliver row of triangles may appear.
    const Mesh sphere = UvSphere(1, 16, 8);
    // Splitting here would leave a strip 2e-6 high along the equator. The default tolerance must
    // absorb that offset, so the ring counts as lying on the plane.
    const CutPlane plane{{0, 2e-6f, 0}, {0, 1, 0}};
    const CutResult cut = CutMesh(sphere, plane);
    ExpectSoundCut(sphere, plane, cut);
    EXPECT_EQ(cut.cutVertices, 0u);
    EXPECT_GT(SmallestDoubleArea(cut.positive), 1e-3f);
}

TEST(MeshCut, PlaneAlongCoplanarFacesThroughGridVertices) {
    // U shape cut at x = 1: the walls of the gap at x = 1 lie in the plane and stay with the
    // piece they bound (x < 1); only the base row needs a cap.
    const Mesh prism = CellPrism({"#.#", "#.#", "###"}, 1);
    // Each '#' is a unit cell, with columns along x and rows along z. Of the 7 cells, the left
    // column of 3 lies below x = 1 and the other 4 above it, hence the volumes 3 and 4.
    const CutPlane plane{{1, 0, 0}, {1, 0, 0}};
    const CutResult cut = CutMesh(prism, plane);
    ExpectSoundCut(prism, plane, cut);
    EXPECT_EQ(cut.cutVertices, 0u);
    EXPECT_NEAR(SignedVolume(cut.negative), 3.0, 1e-5);
    EXPECT_NEAR(SignedVolume(cut.positive), 4.0, 1e-5);
    // The base row meets the plane in a single 1 by 1 square, which takes two triangles. More
    // would mean that the gap's walls had been capped again.
    EXPECT_EQ(cut.negativeCap.triangles, 2u);
    EXPECT_EQ(cut.positiveCap.triangles, 2u);
}

struct CrossSectionCase {
    const char* name;
    // Rows of the footprint seen from above: '#' is a filled unit cell and '.' an empty one. The
    // test extrudes it to height 2.
    std::vector<std::string> cells;
    CutPlane plane;
    double negativeVolume;
    // loops counts all closed outlines, holes included, so a plain ring has 2 loops and 1 hole.
    uint32_t loops, holes;
};

// Prints only the name, since the cells and plane would swamp a failure message.
void PrintTo(const CrossSectionCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshCutCrossSection : public ::testing::TestWithParam<CrossSectionCase> {};

TEST_P(MeshCutCrossSection, CapsFillTheSectionExactly) {
    // A cap that filled too much or too little would show in the volume: the cap is the only
    // face of a piece in the plane, and the plane is away from the origin.
    const CrossSectionCase& c = GetParam();
    const Mesh prism = CellPrism(c.cells, 2);
    const CutResult cut = CutMesh(prism, c.plane);
    ExpectSoundCut(prism, c.plane, cut);
    EXPECT_NEAR(SignedVolume(cut.negative), c.negativeVolume, 1e-4);
    // Both pieces are closed over the same section, so their counts must agree with each other as
    // well as with the case.
    for (const CapStats& cap : {cut.positiveCap, cut.negativeCap}) {
        EXPECT_EQ(cap.loops, c.loops);
        EXPECT_EQ(cap.holes, c.holes);
        EXPECT_EQ(cap.openChains, 0u);
    }
}

// Volumes are cells times the height on the negative side. LevelU keeps 7 cells up to y = 1.4, so
// 9.8. ConcaveL has its normal pointing down, so its negative side is the upper part: 5 * (2 -
// 0.6) = 7. TwoArms is cut across z at 0.5 and keeps half of two cells at height 2, so 2.
// SlantedRing passes through the centre of a symmetric solid of volume 16, so any tilt that stays
// within its walls leaves 8. RingWithIsland has an outline, a hole and the island: 3 loops, 1
// hole.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshCutCrossSection,
    ::testing::Values(
        CrossSectionCase{"LevelU", {"#.#", "#.#", "###"}, {{0, 1.4f, 0}, {0, 1, 0}}, 7 * 1.4, 1, 0},
        CrossSectionCase{"ConcaveL", {"#..", "#..", "###"}, {{0, 0.6f, 0}, {0, -1, 0}}, 5 * 1.4, 1, 0},
        CrossSectionCase{"TwoArms", {"#.#", "#.#", "###"}, {{0, 0, 0.5f}, {0, 0, 1}}, 2 * 0.5 * 2, 2, 0},
        CrossSectionCase{"Ring", {"###", "#.#", "###"}, {{0, 0.5f, 0}, {0, 1, 0}}, 8 * 0.5, 2, 1},
        CrossSectionCase{"RingWithIsland",
                         {"#####", "#...#", "#.#.#", "#...#", "#####"},
                         {{0, 1.5f, 0}, {0, 1, 0}},
                         17 * 1.5,
                         3,
                         1},
        CrossSectionCase{"Comb", {"#.#.#.#", "#######"}, {{0, 1, 0}, {0, 1, 0}}, 11 * 1.0, 1, 0},
        CrossSectionCase{
            "SlantedRing", {"###", "#.#", "###"}, {{1.5f, 1, 1.5f}, {0.1f, 1, 0.05f}}, 8.0, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshCut, TubeAroundARodGivesThreeLoops) {
    // A ring (outline and hole) around a separate rod: the rod's section is an island in the hole.
    Mesh rod = Cylinder(0.5f, 2, 16);
    // Moves the rod to the middle of the 5 by 5 frame. It then spans 2 to 3 in x and z, clear of
    // the hole's walls at 1 and 4.
    for (Vector3& v : rod.vertices)
        v += Vector3{2.5f, 0, 2.5f};
    const Mesh mesh = Merge(CellPrism({"#####", "#...#", "#...#", "#...#", "#####"}, 2), rod);
    const CutPlane plane{{0, 0.8f, 0}, {0, 1, 0}};
    const CutResult cut = CutMesh(mesh, plane);
    ExpectSoundCut(mesh, plane, cut);
    // The frame's outline, its hole and the rod's circle. The rod lies inside the hole yet must be
    // filled, so it does not count as a second hole.
    EXPECT_EQ(cut.negativeCap.loops, 3u);
    EXPECT_EQ(cut.negativeCap.holes, 1u);
}

TEST(MeshCut, UncappedCutLeavesOneOpenLoopInThePlane) {
    const Mesh sphere = UvSphere(1, 20, 11);
    const CutPlane plane{{0, 0.3f, 0}, {0, 1, 0}};
    const CutResult cut = CutMesh(sphere, plane, {.cap = false});
    ASSERT_TRUE(cut.ok()) << cut.error;
    for (const Mesh* piece : {&cut.positive, &cut.negative}) {
        EXPECT_EQ(piece->subMeshes.size(), 1u);
        const auto open = OpenEdges(*piece);
        ASSERT_EQ(open.size(), 40u);  // each segment's quad is crossed on its side and its diagonal
        // Counts how many open edges end at each position. The keys are exact floats, so
        // neighbouring triangles must yield the very same cut point, not just a close one.
        std::map<std::tuple<float, float, float>, int> degree;
        for (const auto& [a, b] : open) {
            EXPECT_NEAR(plane.Distance(a), 0, 1e-5f);
            ++degree[{a.x, a.y, a.z}];
            ++degree[{b.x, b.y, b.z}];
        }
        // 40 edges over 40 points with two ends at each point leave no loose end, so the boundary
        // closes on itself.
        EXPECT_EQ(degree.size(), 40u);
        for (const auto& [place, count] : degree)
            EXPECT_EQ(count, 2);
    }
    // The sum holds even without caps: the signed volume adds up a term for each triangle, and the
    // two pieces together still make up the sphere's original surface.
    EXPECT_NEAR(SignedVolume(cut.positive) + SignedVolume(cut.negative), SignedVolume(sphere), 1e-5);
}

TEST(MeshCut, OpenMeshCutsButReportsTheOpenFace) {
    // A box without its +x wall: the section is a U-shaped chain that cannot be closed.
    Mesh box = Box({0, 0, 0}, {1, 1, 1});
    // Six indices are removed, which is the wall's two triangles.
    box.triangles().erase(box.triangles().begin() + 6, box.triangles().begin() + 12);  // the +x face
    const CutResult cut = CutMesh(box, {{0, 0.5f, 0}, {0, 1, 0}});
    // An open section is no error. The cut succeeds, the cap sub-mesh is present but empty, and
    // the warning says why.
    ASSERT_TRUE(cut.ok()) << cut.error;
    EXPECT_EQ(cut.positiveCap.openChains, 1u);
    EXPECT_EQ(cut.negativeCap.openChains, 1u);
    EXPECT_TRUE(cut.positive.subMeshes.back().empty());
    EXPECT_NE(cut.warning.find("do not close"), std::string::npos);
}

TEST(MeshCut, MeshWithoutNormalsOrUvsStaysWithout) {
    Mesh box = Box({0, 0, 0}, {1, 1, 1});
    // Both attribute arrays are optional. When they are empty, the cutter must neither read them
    // nor fill them for cap vertices.
    box.normals.clear();
    box.uv.clear();
    const CutResult cut = CutMesh(box, {{0, 0.5f, 0}, {0, 1, 0}});
    ASSERT_TRUE(cut.ok());
    for (const Mesh* piece : {&cut.positive, &cut.negative}) {
        EXPECT_EQ(piece->Validate(), "");
        EXPECT_TRUE(piece->normals.empty());
        EXPECT_TRUE(piece->uv.empty());
    }
}

TEST(MeshCut, ACutterUsedAgainGivesTheSameAsAFreshOne) {
    // One cutter handles a larger mesh, then a refused cut, then the ring. Anything left over from
    // the earlier calls would make the last result differ from that of CutMesh.
    MeshCutter cutter;
    const Mesh sphere = UvSphere(1, 24, 13), ring = CellPrism({"###", "#.#", "###"}, 1);
    const CutPlane a{{0, 0.2f, 0}, {0.1f, 1, 0}}, b{{0, 0.5f, 0}, {0, 1, 0}};
    (void)cutter.Cut(sphere, a);
    (void)cutter.Cut(Box({0, 0, 0}, {1, 1, 1}), {{2, 0, 0}, {1, 0, 0}});  // a failed cut in between
    const CutResult again = cutter.Cut(ring, b), fresh = CutMesh(ring, b);
    ASSERT_TRUE(again.ok());
    // Compared exactly, without a tolerance, because the same input must take the same steps; this
    // includes the order of vertices and indices.
    EXPECT_EQ(again.positive.vertices, fresh.positive.vertices);
    EXPECT_EQ(again.positive.subMeshes, fresh.positive.subMeshes);
    EXPECT_EQ(again.negative.subMeshes, fresh.negative.subMeshes);
    EXPECT_EQ(again.negative.uv, fresh.negative.uv);
}

TEST(MeshCut, PlaneThatMissesIsNothingToCut) {
    const Mesh box = Box({0, 0, 0}, {1, 1, 1});
    const struct {
        CutPlane plane;
        // The side on which the whole mesh lies, as the message should name it. With the plane at
        // y = 2 and its normal up, the box is on the negative side.
        const char* side;
    } cases[] = {{{{0, 2, 0}, {0, 1, 0}}, "negative side"},
                 {{{0, -2, 0}, {0, 1, 0}}, "positive side"},
                 {{{0, 1, 0}, {0, 1, 0}}, "negative side"},   // touching the top face
                 {{{0, 0, 0}, {0, 1, 0}}, "positive side"}};  // touching the bottom face
    for (const auto& c : cases) {
        const CutResult cut = CutMesh(box, c.plane);
        EXPECT_FALSE(cut.ok());
        EXPECT_EQ(cut.status, CutStatus::NothingToCut);
        EXPECT_NE(cut.error.find("nothing to cut"), std::string::npos) << cut.error;
        EXPECT_NE(cut.error.find(c.side), std::string::npos) << cut.error;
        // A refused cut hands back empty pieces, so the uncut mesh is not returned as one of them.
        EXPECT_TRUE(cut.positive.vertices.empty());
        EXPECT_TRUE(cut.negative.vertices.empty());
    }
    // With all its vertices on the plane the square belongs to neither side, so it gets a message
    // of its own.
    Mesh flat;  // a square lying in the plane
    flat.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    flat.triangles() = {0, 2, 1, 0, 3, 2};
    const CutResult cut = CutMesh(flat, {{0, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(cut.status, CutStatus::NothingToCut);
    EXPECT_NE(cut.error.find("lies in the cutting plane"), std::string::npos) << cut.error;
}

TEST(MeshCutErrors, BadInputIsRefusedWithAReason) {
    const Mesh box = Box({0, 0, 0}, {1, 1, 1});
    const CutPlane good{{0, 0.5f, 0}, {0, 1, 0}};
    Mesh empty;
    // The name is set so that the quoted name in the message can be checked.
    empty.name = "coat";
    Mesh outOfRange = box;
    // Three indices are added to keep whole triangles, so that the range of 999 is the only thing
    // wrong.
    outOfRange.triangles().push_back(0);
    outOfRange.triangles().push_back(1);
    outOfRange.triangles().push_back(999);
    Mesh nanVertex = box;
    nanVertex.vertices[5].y = NaN;
    Mesh noSubMeshes = box;
    // Differs from the empty mesh: here the vertices are valid, but there is no sub-mesh list to
    // look into.
    noSubMeshes.subMeshes.clear();

    const struct {
        const char* name;
        // A reference, so the meshes above must outlive the table.
        const Mesh& mesh;
        CutPlane plane;
        // Rows with {} use the defaults, and the last two change a single tolerance each. NaN
        // needs its own row because a plain test for less than zero is false for it.
        CutOptions options;
        CutStatus status;
        const char* message;
    } cases[] = {
        {"empty", empty, good, {}, CutStatus::InvalidMesh, "mesh \"coat\" has no triangles"},
        {"no sub-meshes", noSubMeshes, good, {}, CutStatus::InvalidMesh, "no triangles"},
        {"index out of range", outOfRange, good, {}, CutStatus::InvalidMesh, "index out of range"},
        {"NaN vertex", nanVertex, good, {}, CutStatus::InvalidMesh, "non-finite vertex position at index 5"},
        {"NaN point", box, {{NaN, 0, 0}, {0, 1, 0}}, {}, CutStatus::InvalidPlane, "non-finite"},
        {"NaN normal", box, {{0, 0.5f, 0}, {0, NaN, 0}}, {}, CutStatus::InvalidPlane, "non-finite"},
        {"infinite normal", box, {{0, 0.5f, 0}, {0, INFINITY, 0}}, {}, CutStatus::InvalidPlane, "non-finite"},
        {"zero normal", box, {{0, 0.5f, 0}, {0, 0, 0}}, {}, CutStatus::InvalidPlane, "zero-length normal"},
        {"negative tolerance", box, good, {.planeTolerance = -1}, CutStatus::InvalidOptions, "tolerances"},
        {"NaN weld tolerance", box, good, {.weldTolerance = NaN}, CutStatus::InvalidOptions, "tolerances"},
    };
    for (const auto& c : cases) {
        const CutResult cut = CutMesh(c.mesh, c.plane, c.options);
        EXPECT_FALSE(cut.ok()) << c.name;
        EXPECT_EQ(cut.status, c.status) << c.name;
        EXPECT_NE(cut.error.find(c.message), std::string::npos) << c.name << ": " << cut.error;
    }
}

TEST(MeshCutPlane, WorldPlaneMapsIntoTheObjectKeepingSides) {
    const Matrix4x4 localToWorld =
        Matrix4x4::TRS({3, -1, 2}, Quaternion::Euler(20, 70, -35), {2, 0.5f, -1.5f});  // mirrored, squashed
    // The normal is about 1.12 long, so ToLocal has to normalise as well as transform.
    const CutPlane world{{3.2f, -0.8f, 2.1f}, {0.3f, 1, -0.4f}};
    CutPlane local;
    ASSERT_TRUE(world.ToLocal(localToWorld, local));
    EXPECT_NEAR(local.normal.Magnitude(), 1, 1e-6f);
    const Vector3 probes[] = {{0, 0, 0}, {1, 2, 3}, {-0.4f, 0.3f, 0.9f}, {0.2f, -1.1f, 0.05f}};
    for (const Vector3& p : probes) {
        const Vector3 w = localToWorld.MultiplyPoint3x4(p);
        // Distance must return true lengths despite the unnormalised normal, because dw is used
        // below to step back along a unit vector onto the plane.
        const float dw = world.Distance(w), dl = local.Distance(p);
        // The negative z scale mirrors the object, which is where a wrongly transformed normal
        // would swap the two sides.
        EXPECT_EQ(dw > 0, dl > 0);
        // Distances scale by the object's stretch along the normal, but zero stays zero.
        const Vector3 onPlaneWorld = w - world.normal.Normalized() * dw;
        EXPECT_NEAR(local.Distance(localToWorld.Inverse().MultiplyPoint3x4(onPlaneWorld)), 0, 1e-4f);
    }
}

TEST(MeshCutPlane, WorldCutMatchesTheLocalCut) {
    const Mesh sphere = UvSphere(1, 16, 9);
    const Matrix4x4 localToWorld = Matrix4x4::TRS({0, 5, 0}, Quaternion::Euler(0, 90, 90), {1, 1, 1});
    // The sphere's centre is at y = 5 in the world, so the plane passes 0.25 above it. That offset
    // reappears as local.point.x.
    const CutPlane world{{0, 5.25f, 0}, {0, 1, 0}};
    const CutResult viaWorld = CutMeshWorld(sphere, world, localToWorld);
    CutPlane local;
    ASSERT_TRUE(world.ToLocal(localToWorld, local));
    // In this pose the object's x axis points up the world's y.
    EXPECT_NEAR(local.normal.x, 1, 1e-5f);
    EXPECT_NEAR(local.point.x, 0.25f, 1e-5f);
    const CutResult viaLocal = CutMesh(sphere, local);
    ASSERT_TRUE(viaWorld.ok()) << viaWorld.error;
    // Exact equality shows that the world version gives the same vertices as converting the plane
    // first and cutting in object space.
    EXPECT_EQ(viaWorld.negative.vertices, viaLocal.negative.vertices);
    ExpectSoundCut(sphere, local, viaWorld);
}

TEST(MeshCutPlane, SingularTransformIsRefused) {
    const Mesh box = Box({0, 0, 0}, {1, 1, 1});
    const CutPlane world{{0, 0.5f, 0}, {0, 1, 0}};
    // A y scale of 0 flattens the object, so no inverse exists to bring the plane back into its
    // space.
    const Matrix4x4 flat = Matrix4x4::TRS({}, Quaternion::identity(), {1, 0, 1});
    const CutResult cut = CutMeshWorld(box, world, flat);
    EXPECT_EQ(cut.status, CutStatus::InvalidPlane);
    EXPECT_NE(cut.error.find("cannot be inverted"), std::string::npos) << cut.error;
    Matrix4x4 broken;
    // A single NaN element must be reported as non-finite, not as a matrix that cannot be
    // inverted.
    broken.m[5] = NaN;
    EXPECT_NE(CutMeshWorld(box, world, broken).error.find("non-finite"), std::string::npos);
    CutPlane local;
    std::string error;
    const CutPlane zero{{0, 0, 0}, {0, 0, 0}};
    // The identity transform leaves the plane as the only reason to refuse. The error argument is
    // optional, as the earlier calls to ToLocal leave it out.
    EXPECT_FALSE(zero.ToLocal(Matrix4x4::Identity(), local, &error));
    EXPECT_NE(error.find("zero-length"), std::string::npos);
}

}  // namespace
