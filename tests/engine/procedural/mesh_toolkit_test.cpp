// The mesh toolkits on shapes whose volume and surface are known: solids of revolution, a tray
// swept round an outline, and the transforms that place them.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/procedural/lathe.hpp"
#include "engine/procedural/mesh_builder.hpp"
#include "engine/procedural/mesh_checks.hpp"
#include "engine/procedural/polygon2d.hpp"
#include "engine/procedural/profile_sweep.hpp"

namespace engine {
namespace {

using mesh_checks::BadEdges;
using mesh_checks::FacesAgainstNormals;
using mesh_checks::Inside;
using mesh_checks::Volume;

/// A closed, outward solid: its edges pair up (positions welded), its faces agree with its
/// normals and its volume is positive.
void ExpectClosedOutwardSolid(const Mesh& mesh) {
    EXPECT_EQ(mesh.Validate(), "");
    EXPECT_EQ(BadEdges(mesh), 0);
    EXPECT_EQ(FacesAgainstNormals(mesh), 0);
    EXPECT_GT(Volume(mesh), 0);
}

TEST(ProceduralLathe, SolidsOfRevolutionAreClosedWithTheirVolume) {
    const float r = 0.5f;
    Mesh sphere = Sphere(r, 48, 24, "sphere");
    ExpectClosedOutwardSolid(sphere);
    EXPECT_NEAR(Volume(sphere), 4.0 / 3.0 * Mathf::PI * r * r * r, 0.01 * Volume(sphere));
    EXPECT_TRUE(Inside(sphere, {0.1f, 0.2f, -0.1f}));
    EXPECT_FALSE(Inside(sphere, {0.4f, 0.4f, 0}));

    Mesh capsule = Capsule(0.2f, -1.0f, 1.0f, 40, 10, "capsule");
    ExpectClosedOutwardSolid(capsule);
    Bounds b = capsule.bounds();
    EXPECT_NEAR(b.min.y, -1.0f, 1e-5f);
    EXPECT_NEAR(b.max.y, 1.0f, 1e-5f);
    const double cylinder = Mathf::PI * 0.04 * 1.6, ends = 4.0 / 3.0 * Mathf::PI * 0.008;
    EXPECT_NEAR(Volume(capsule), cylinder + ends, 0.01 * (cylinder + ends));
}

TEST(ProceduralLathe, APolylineProfileCreasesOnlyWhereItTurnsSharply) {
    // A cup's outline: out along the floor, up the side, over the rim: two sharp corners.
    std::vector<Vector2> path{{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}};
    std::vector<LathePoint> profile = ProfileFromPolyline(path, 30);
    EXPECT_EQ(profile.size(), path.size() + 2);
    EXPECT_FLOAT_EQ(profile.front().v, 0);
    EXPECT_FLOAT_EQ(profile.back().v, 1);
    Mesh cylinder = Lathe(profile, 64, "cylinder");
    ExpectClosedOutwardSolid(cylinder);
    EXPECT_NEAR(Volume(cylinder), Mathf::PI * 0.25, 0.01);
}

TEST(ProceduralSweep, TrayIsClosedByIndexWithItsCavityOpenAbove) {
    TrayDesc tray;
    tray.outer = RoundedRectangle(1.0f, 0.6f, 0.2f, 6);
    tray.cavity = RoundedRectangle(0.7f, 0.35f, 0.1f, 6);
    tray.height = 0.4f;
    tray.cavityDepth = 0.25f;
    Mesh m = MakeTraySolid(tray, "tray");
    EXPECT_EQ(m.Validate(), "");
    EXPECT_EQ(BadEdges(m, false), 0);
    EXPECT_EQ(FacesAgainstNormals(m), 0);
    const double block = SignedArea(tray.outer) * tray.height;
    const double cavity = SignedArea(tray.cavity) * tray.cavityDepth;
    EXPECT_LT(Volume(m), block - 0.8 * cavity);
    EXPECT_GT(Volume(m), block - 1.2 * cavity - 0.05);
    EXPECT_FALSE(Inside(m, {0, tray.height - 0.1f, 0}));  // in the cavity
    EXPECT_TRUE(Inside(m, {0, 0.05f, 0}));                // under its floor
    EXPECT_TRUE(Inside(m, {0.85f, 0.2f, 0}));             // in the rim
}

TEST(ProceduralMeshBuilder, AMirroringTransformKeepsFacesOutward) {
    Mesh sphere = Sphere(1.0f, 16, 8, "s");
    const double volume = Volume(sphere);
    Mesh mirrored = sphere;
    TransformMesh(mirrored, {-1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {3, 0, 0});
    ExpectClosedOutwardSolid(mirrored);
    EXPECT_NEAR(Volume(mirrored), 2 * volume, 1e-3 * volume);
    EXPECT_TRUE(Inside(mirrored, {3, 0, 1.5f}));

    MeshBuilder builder("two", 2);
    builder.Append(sphere);
    builder.Append(mirrored, 1);
    Mesh both = builder.Build();
    ASSERT_EQ(both.subMeshes.size(), 2u);
    EXPECT_EQ(both.subMeshes[1].size(), mirrored.subMeshes[0].size());
    EXPECT_EQ(both.vertices.size(), sphere.vertices.size() + mirrored.vertices.size());
    EXPECT_NEAR(Volume(both), 3 * volume, 1e-3 * volume);
}

}  // namespace
}  // namespace engine
