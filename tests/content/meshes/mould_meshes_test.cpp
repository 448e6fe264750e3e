/*
 * Checks the mould's parts in their common frame: the tray, the solid that stands for its cavity,
 * the lid plate and the regions the pours fill. In that frame y points up from the tray's
 * underside, and the lolly lies along x with its stick end at MOULD_STICK_END_X. The shape tests
 * probe the solids with Inside at the pourX values from MakeRegionSet, so a change to the regions
 * can also show up in the tray, cavity and lid tests. The last test ties the pose to the point map
 * LollyToMould.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/meshes/mould_meshes.hpp"
#include "content/meshes/prop_meshes.hpp"
#include "content/meshes/region_layout.hpp"
#include "engine/procedural/mesh_checks.hpp"

namespace content {
namespace {

using engine::Vector2;
using engine::Vector3;
using engine::mesh_checks::BadEdges;
using engine::mesh_checks::FacesAgainstNormals;
using engine::mesh_checks::Inside;
using engine::mesh_checks::Volume;

class ContentMeshesMould : public ::testing::TestWithParam<LollyShapeId> {};

TEST_P(ContentMeshesMould, TrayIsAClosedContainerWhoseCavityHoldsTheLolly) {
    engine::Mesh tray = MakeMouldTray(GetParam());
    EXPECT_EQ(tray.Validate(), "");
    EXPECT_EQ(tray.name, "Model" + LollyShapeName(GetParam()));
    EXPECT_EQ(BadEdges(tray, false), 0);
    EXPECT_EQ(FacesAgainstNormals(tray), 0);
    EXPECT_GT(Volume(tray), 0);
    engine::Bounds b = tray.bounds();
    EXPECT_NEAR(b.min.y, 0, 1e-5f);
    EXPECT_NEAR(b.max.y, MOULD_TRAY_HEIGHT, 1e-5f);
    EXPECT_NEAR(b.max.x, MOULD_TRAY_HALF_LENGTH, 1e-5f);
    EXPECT_NEAR(b.max.z, MOULD_TRAY_HALF_WIDTH, 1e-5f);
    // The lolly's inside is free space (the cavity), the rim and the floor below are solid.
    engine::Mesh body = MakeLollyBody(GetParam());
    // Three regions give three probe points spread along the lolly's centre line, each inside the
    // outline whatever the shape.
    MouldRegionSet set = MakeRegionSet(GetParam(), 3);
    for (const MouldRegion& r : set.regions) {
        Vector3 inCavity(r.pourX, MOULD_TRAY_HEIGHT - MOULD_CAVITY_DEPTH * 0.5f, 0);
        EXPECT_FALSE(Inside(tray, inCavity)) << r.highlightName;
        EXPECT_TRUE(Inside(tray, {r.pourX, 0.05f, 0})) << r.highlightName;
        EXPECT_FALSE(Inside(tray, {r.pourX, MOULD_TRAY_HEIGHT + 0.3f, 0}));
    }
    EXPECT_TRUE(Inside(tray, {0.95f, MOULD_TRAY_HEIGHT * 0.5f, 0}));
    EXPECT_TRUE(Inside(tray, {0, MOULD_TRAY_HEIGHT * 0.5f, 0.65f}));
    // The lolly placed in its pose fits the cavity: its bounds lie within the opening and depth.
    engine::Bounds lolly{LollyToMould(body.vertices[0]), LollyToMould(body.vertices[0])};
    for (const Vector3& v : body.vertices)
        lolly.Encapsulate(LollyToMould(v));
    EXPECT_NEAR(lolly.max.y, MOULD_TRAY_HEIGHT, 1e-5f);
    EXPECT_NEAR(lolly.min.y, MOULD_TRAY_HEIGHT - MOULD_CAVITY_DEPTH, 1e-5f);
    EXPECT_NEAR(lolly.max.x, MOULD_STICK_END_X, 1e-4f);
    EXPECT_LT(lolly.max.z, MOULD_TRAY_HALF_WIDTH - 0.1f);
}

TEST_P(ContentMeshesMould, CavitySolidHoldsTheLiquidInsideAndIsOpenAbove) {
    // The second argument is the height of the open shaft above the tray's top face, so liquid
    // falling from above is inside the solid before it reaches the cavity.
    engine::Mesh cavity = MakeMouldCavitySolid(GetParam(), 1.0f);
    EXPECT_EQ(cavity.Validate(), "");
    EXPECT_EQ(BadEdges(cavity), 0);
    EXPECT_EQ(FacesAgainstNormals(cavity), 0);
    EXPECT_NEAR(cavity.bounds().max.y, MOULD_TRAY_HEIGHT + 1.0f, 1e-5f);
    EXPECT_NEAR(cavity.bounds().min.y, MOULD_TRAY_HEIGHT - MOULD_CAVITY_DEPTH, 1e-5f);
    MouldRegionSet set = MakeRegionSet(GetParam(), 2);
    for (const MouldRegion& r : set.regions) {
        EXPECT_TRUE(Inside(cavity, {r.pourX, MOULD_TRAY_HEIGHT - MOULD_CAVITY_DEPTH * 0.5f, 0}));
        EXPECT_TRUE(Inside(cavity, {r.pourX, MOULD_TRAY_HEIGHT + 0.8f, 0}));  // the pour falls through
    }
    EXPECT_FALSE(Inside(cavity, {0.95f, MOULD_TRAY_HEIGHT * 0.5f, 0}));
    // Its volume below the top face matches the lolly body's, give or take the lip.
    double body = Volume(MakeLollyBody(GetParam()));
    // The shaft has the outline as its section and a height of 1.0. Taking it away leaves the part
    // below the top face, with five percent allowed for the lip.
    double chimney = SignedArea(LollyOutline(GetParam())) * 1.0;
    EXPECT_NEAR(Volume(cavity) - chimney, body, 0.05 * body);
}

TEST_P(ContentMeshesMould, LidPlateSitsOnTheTrayWithItsHollowDown) {
    const float thickness = MouldLidPlateThickness();
    engine::Mesh plate = MakeMouldLidPlate(GetParam(), thickness);
    EXPECT_EQ(plate.Validate(), "");
    EXPECT_EQ(BadEdges(plate, false), 0);
    EXPECT_EQ(FacesAgainstNormals(plate), 0);
    EXPECT_GT(Volume(plate), 0);
    EXPECT_NEAR(plate.bounds().min.y, MOULD_TRAY_HEIGHT, 1e-5f);
    EXPECT_NEAR(plate.bounds().max.y, MOULD_TRAY_HEIGHT + thickness, 1e-5f);
    float x = MakeRegionSet(GetParam(), 1).regions[0].pourX;
    EXPECT_FALSE(Inside(plate, {x, MOULD_TRAY_HEIGHT + 0.01f, 0}));  // in the hollow
    EXPECT_TRUE(Inside(plate, {x, MOULD_TRAY_HEIGHT + thickness - 0.02f, 0}));
    EXPECT_THROW(MakeMouldLidPlate(GetParam(), 0.04f), std::invalid_argument);
}

TEST_P(ContentMeshesMould, RegionSetsSplitTheOutlineIntoEqualBandsWithoutGaps) {
    const Outline& o = LollyOutline(GetParam());
    const float total = SignedArea(o);
    // The set outlives the loop over the counts, so a highlight name may not come back in another
    // split: 1 + 2 + 3 = 6 different names.
    std::set<std::string> names;
    for (int count = 1; count <= 3; ++count) {
        MouldRegionSet set = MakeRegionSet(GetParam(), count);
        ASSERT_EQ(set.regions.size(), size_t(count));
        EXPECT_EQ(set.layout, count - 1);
        ASSERT_EQ(set.cutsX.size(), size_t(count - 1));
        EXPECT_EQ(set.guide.Validate(), "");
        EXPECT_GT(set.guide.TriangleCount(), 0u);
        float areaSum = 0, highlightSum = 0;
        for (int k = 0; k < count; ++k) {
            const MouldRegion& r = set.regions[size_t(k)];
            SCOPED_TRACE(r.highlightName);
            EXPECT_TRUE(names.insert(r.highlightName).second);
            EXPECT_EQ(r.highlightName, RegionHighlightName(count, k));
            // Bands follow one another along x without a gap: region 0 at the top of the lolly
            // (lowest x), the last at the stick.
            if (k > 0) {
                EXPECT_FLOAT_EQ(r.mouldLow, set.regions[size_t(k - 1)].mouldHigh);
                EXPECT_FLOAT_EQ(r.mouldLow, set.cutsX[size_t(k - 1)]);
            }
            // The mould's x runs against the lolly's y, so a band's high end becomes its low one.
            // Were the stick end at 0.8, lolly heights 0.7 to 1.1 would become x from -0.3 to 0.1.
            EXPECT_NEAR(r.mouldLow, MOULD_STICK_END_X - r.lollyHigh, 1e-6f);
            // Looser than the check of the sum below: a cut slightly out of place gives one band
            // what it takes from the next, so the total does not change.
            EXPECT_NEAR(r.area, total / float(count), 2e-3f);
            areaSum += r.area;
            // The pour lands in the region.
            EXPECT_GE(r.pourX, r.mouldLow);
            EXPECT_LE(r.pourX, r.mouldHigh);
            // Turned back into lolly coordinates, the pour must be inside the outline too; lying
            // between the cuts does not rule out a notch.
            EXPECT_TRUE(Contains(o, {0, MOULD_STICK_END_X - r.pourX}));
            // The highlight is a flat sheet facing up over the region.
            const engine::Mesh& h = r.highlight;
            EXPECT_EQ(h.Validate(), "");
            double sheet = 0;
            const auto& tris = h.triangles();
            for (size_t t = 0; t + 2 < tris.size(); t += 3) {
                Vector3 a = h.vertices[tris[t]], b = h.vertices[tris[t + 1]], c = h.vertices[tris[t + 2]];
                // For a level triangle n is vertical and its length is twice the area, so the
                // halves of n.y add up to the sheet's area. Edges (0, 0, 1) and (1, 0, 0) give n.y
                // = 1 and an area of 0.5. Zero passes, which lets degenerate triangles through.
                Vector3 n = Vector3::Cross(b - a, c - a);
                EXPECT_GE(n.y, 0);
                sheet += n.y * 0.5;
            }
            for (size_t i = 0; i < h.vertices.size(); ++i) {
                EXPECT_NEAR(h.vertices[i].y, MOULD_TRAY_HEIGHT + MOULD_HIGHLIGHT_LIFT, 1e-6f);
                EXPECT_GE(h.vertices[i].x, r.mouldLow - 1e-5f);
                EXPECT_LE(h.vertices[i].x, r.mouldHigh + 1e-5f);
                EXPECT_NEAR(h.normals[i].y, 1.0f, 1e-6f);
            }
            EXPECT_NEAR(sheet, r.area, 1e-4);
            highlightSum += float(sheet);
        }
        EXPECT_NEAR(areaSum, total, 1e-3f);
        EXPECT_NEAR(highlightSum, total, 1e-3f);
    }
    EXPECT_THROW(MakeRegionSet(GetParam(), 0), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ContentMeshesMould, ::testing::ValuesIn(AllLollyShapes()),
                         [](const auto& info) { return LollyShapeName(info.param); });

TEST(ContentMeshesMouldPose, PoseAgreesWithThePointMap) {
    Pose pose = LollyPoseInMould();
    // The origin tests the position alone; the other two points, off every axis, would show a
    // wrong or mirrored rotation.
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(0.3f, 1.2f, -0.1f), Vector3(-0.4f, 0.5f, 0.11f)}) {
        Vector3 q = pose.rotation * p + pose.position, expected = LollyToMould(p);
        EXPECT_NEAR(q.x, expected.x, 1e-5f);
        EXPECT_NEAR(q.y, expected.y, 1e-5f);
        EXPECT_NEAR(q.z, expected.z, 1e-5f);
    }
    Vector3 e = pose.rotation.eulerAngles();
    engine::Quaternion back = engine::Quaternion::Euler(e);
    EXPECT_LT(engine::Quaternion::Angle(back, pose.rotation), 0.01f);
    // A quarter turn about x takes the lolly's +y to +z, and 270 degrees about y then takes it to
    // -x, so the lolly's top points to low x.
    EXPECT_LT(engine::Quaternion::Angle(engine::Quaternion::Euler(90, 270, 0), pose.rotation), 0.01f);
}

}  // namespace
}  // namespace content
