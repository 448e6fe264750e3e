#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "content/meshes/customer_mesh.hpp"
#include "content/meshes/lolly_meshes.hpp"
#include "content/meshes/mould_meshes.hpp"
#include "content/meshes/prop_meshes.hpp"
#include "content/meshes/topping_meshes.hpp"
#include "engine/procedural/mesh_checks.hpp"
#include "engine/procedural/polygon2d.hpp"

namespace content {

using engine::Outline;
using engine::RoundedRectangle;
namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::mesh_checks::BadEdges;
using engine::mesh_checks::FacesAgainstNormals;
using engine::mesh_checks::SubMeshOnly;
using engine::mesh_checks::Volume;

struct SolidCase {
    const char* name;
    std::function<engine::Mesh()> make;
};

class ContentMeshesProps : public ::testing::TestWithParam<SolidCase> {};

TEST_P(ContentMeshesProps, IsAValidClosedOutwardSolid) {
    engine::Mesh m = GetParam().make();
    EXPECT_EQ(m.Validate(), "");
    EXPECT_GT(m.TriangleCount(), 8u);
    EXPECT_EQ(m.normals.size(), m.vertices.size());
    EXPECT_EQ(m.uv.size(), m.vertices.size());
    EXPECT_EQ(BadEdges(m), 0);
    EXPECT_EQ(FacesAgainstNormals(m), 0);
    EXPECT_GT(Volume(m), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Solids, ContentMeshesProps,
    ::testing::Values(
        SolidCase{"Stick", MakeStick}, SolidCase{"BoxBottom", MakeMouldBoxBottom},
        SolidCase{"BoxLid", MakeMouldBoxLid}, SolidCase{"Counter", [] { return MakeCounter(); }},
        SolidCase{"TableCloth", [] { return MakeTableCloth(); }}, SolidCase{"Bucket", MakeBucket},
        SolidCase{"ChocolateSurface", [] { return MakeChocolateSurface(0.55f); }},
        SolidCase{"Bottle", MakeBottle}, SolidCase{"Shaker", MakeShaker}, SolidCase{"Sprinkle", MakeSprinkle},
        SolidCase{"Nut", MakeNut}, SolidCase{"StarSprinkle", MakeStarSprinkle},
        SolidCase{"ChocolateChip", MakeChocolateChip},
        SolidCase{"GuestArm", [] { return MakeCustomer().arm; }},
        SolidCase{"GuestBody", [] { return SubMeshOnly(MakeCustomer().body, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentMeshesMouldBox, LidTurnsOpenAboutItsHinge) {
    engine::Mesh lid = MakeMouldBoxLid();
    ASSERT_EQ(lid.subMeshes.size(), 2u);
    EXPECT_GT(lid.subMeshes[1].size(), 0u);  // the hinge barrels
    const Vector3 hinge = MouldBoxLidHinge();
    const Quaternion open = Quaternion::Euler(-120, 0, 0);
    auto world = [&](Vector3 local, Quaternion rotation) { return hinge + rotation * local; };
    int onAxis = 0;
    float farZ = -1e9f;
    Vector3 farEdge;
    for (const Vector3& v : lid.vertices) {
        if (std::fabs(v.y) < 1e-6f && std::fabs(v.z) < 1e-6f) {
            ++onAxis;
            Vector3 shut = world(v, Quaternion::identity()), opened = world(v, open);
            EXPECT_LT(Vector3::Distance(shut, opened), 1e-5f);
        }
        if (v.z > farZ) farZ = v.z, farEdge = v;
    }
    EXPECT_GT(onAxis, 0);
    // Shut, the lid lies on the walls; open, its free edge stands high and leans back past the
    // hinge, away from the box.
    EXPECT_NEAR(world(farEdge, Quaternion::identity()).y, MOULD_BOX_WALL_HEIGHT, 0.06f);
    Vector3 raised = world(farEdge, open);
    EXPECT_GT(raised.y, MOULD_BOX_WALL_HEIGHT + 1.4f);
    EXPECT_LT(raised.z, hinge.z - 0.8f);
    EXPECT_NEAR(lid.bounds().max.z, 2 * MOULD_BOX_OUTER_HALF_WIDTH + 0.07f, 0.02f);
}

/// The number of crossings of the mesh on the way up from p (slanted a little, off the edges).
int CrossingsAbove(const engine::Mesh& mesh, Vector3 p) {
    return engine::mesh_checks::CrossRay(mesh, p, Vector3(0.0071f, 1.0f, 0.0123f).Normalized()).count;
}

TEST(ContentMeshesMouldBox, ShutLidCoversTheWholeTrayUpToItsClearance) {
    // Over every point of the tray and from the wall tops up to the clearance, the shut lid's
    // hollow is free and its cover is overhead: whatever rests on the tray that high is hidden.
    const engine::Mesh lid = MakeMouldBoxLid();
    const Vector3 hinge = MouldBoxLidHinge();
    const Outline tray = RoundedRectangle(MOULD_TRAY_HALF_LENGTH, MOULD_TRAY_HALF_WIDTH, 0.16f, 8);
    int looked = 0;
    for (float x = -MOULD_TRAY_HALF_LENGTH; x <= MOULD_TRAY_HALF_LENGTH; x += 0.06f)
        for (float z = -MOULD_TRAY_HALF_WIDTH; z <= MOULD_TRAY_HALF_WIDTH; z += 0.06f) {
            if (!Contains(tray, {x, z})) continue;
            for (float y :
                 {MOULD_BOX_WALL_HEIGHT + 0.01f, 0.5f * (MOULD_BOX_WALL_HEIGHT + MOULD_BOX_LID_CLEARANCE),
                  MOULD_BOX_LID_CLEARANCE}) {
                int crossings = CrossingsAbove(lid, Vector3(x, y, z) - hinge);
                ASSERT_TRUE(crossings > 0 && crossings % 2 == 0)
                    << "box point (" << x << ", " << y << ", " << z << "): " << crossings << " crossings";
                ++looked;
            }
        }
    EXPECT_GT(looked, 500);
    // Its rim rests on the walls, round the box's outline: the cover's underside lies on the
    // wall tops, between the walls' inner and outer faces, and the cover stands no higher than
    // its height and crown say.
    const engine::Mesh cover = SubMeshOnly(lid, 0);
    const Outline outer =
        RoundedRectangle(MOULD_BOX_OUTER_HALF_LENGTH + 1e-4f, MOULD_BOX_OUTER_HALF_WIDTH + 1e-4f, 0.2f, 8);
    const Outline inner = RoundedRectangle(MOULD_BOX_INNER_HALF_LENGTH, MOULD_BOX_INNER_HALF_WIDTH, 0.12f, 8);
    int underside = 0;
    for (uint32_t i : lid.subMeshes[0]) {
        Vector3 v = lid.vertices[i] + hinge;
        EXPECT_GE(v.y, MOULD_BOX_WALL_HEIGHT - 1e-5f);
        if (v.y > MOULD_BOX_WALL_HEIGHT + 1e-5f || v.z > MOULD_BOX_OUTER_HALF_WIDTH) continue;  // not the tab
        ++underside;
        EXPECT_TRUE(Contains(outer, {v.x, v.z}) && !Contains(inner, {v.x, v.z})) << v.x << ", " << v.z;
    }
    EXPECT_GT(underside, 0);
    EXPECT_NEAR(cover.bounds().max.y + hinge.y,
                MOULD_BOX_WALL_HEIGHT + MOULD_BOX_LID_HEIGHT + MOULD_BOX_LID_CROWN, 1e-4f);
}

TEST(ContentMeshesMouldBox, LidSwingsOpenWithoutEnteringTheBoxOrComingOverTheTray) {
    // All the way from shut to open, no point of the lid dips into the box (below the wall tops
    // inside its outline), and open, all of it stands beyond the hinge, off the tray. (The hinge
    // barrels turn in place about their axis.)
    const engine::Mesh lid = MakeMouldBoxLid();
    const Vector3 hinge = MouldBoxLidHinge();
    for (int step = 0; step <= 24; ++step) {
        const float angle = -120.0f * float(step) / 24.0f;
        const Quaternion turn = Quaternion::Euler(angle, 0, 0);
        for (uint32_t i : lid.subMeshes[0]) {
            const Vector3& v = lid.vertices[i];
            Vector3 p = hinge + turn * v;
            bool inTheBox = p.y < MOULD_BOX_WALL_HEIGHT - 1e-3f && p.z > hinge.z + 1e-3f &&
                            std::fabs(p.x) < MOULD_BOX_OUTER_HALF_LENGTH;
            ASSERT_FALSE(inTheBox) << "at " << angle << " degrees: " << p.x << ", " << p.y << ", " << p.z;
            if (step == 24) {
                ASSERT_LT(p.z, hinge.z + 1e-4f) << "open";
            }
        }
    }
}

TEST(ContentMeshesMouldBox, TrayAndLidPlateFitTheBox) {
    engine::Mesh box = MakeMouldBoxBottom();
    engine::Bounds b = box.bounds();
    EXPECT_NEAR(b.min.y, -MOULD_BOX_FLOOR, 1e-5f);
    EXPECT_NEAR(b.max.y, MOULD_BOX_WALL_HEIGHT, 1e-5f);
    EXPECT_NEAR(b.max.x, MOULD_BOX_OUTER_HALF_LENGTH, 1e-5f);
    EXPECT_NEAR(b.max.z, MOULD_BOX_OUTER_HALF_WIDTH, 1e-5f);
    // The inner floor at y = 0 is open; the tray placed at the origin fits inside the walls.
    EXPECT_FALSE(engine::mesh_checks::Inside(box, {0, 0.01f, 0}));
    EXPECT_TRUE(engine::mesh_checks::Inside(box, {0, -0.04f, 0}));
    engine::Bounds tray = MakeMouldTray(LollyShapeId::Rocket).bounds();
    EXPECT_LT(tray.max.x, MOULD_BOX_INNER_HALF_LENGTH);
    EXPECT_LT(tray.max.z, MOULD_BOX_INNER_HALF_WIDTH);
    // With the lid shut, libModel's origin is the box's origin, so the plate lies on the tray and
    // reaches up to the lid.
    Vector3 libModelOrigin = MouldBoxLidHinge() + MouldBoxLidPlateOffset();
    EXPECT_LT(libModelOrigin.Magnitude(), 1e-6f);
    engine::Bounds plate = MakeMouldLidPlate(LollyShapeId::Rocket, MouldLidPlateThickness()).bounds();
    EXPECT_NEAR(plate.min.y, tray.max.y, 1e-5f);
    EXPECT_NEAR(plate.max.y, MOULD_BOX_WALL_HEIGHT, 1e-5f);
}

TEST(ContentMeshesPropsPlacement, OriginsSitWhereTheHeadersSay) {
    EXPECT_NEAR(MakeCounter(5, 2, 0.3f).bounds().max.y, 0, 1e-6f);
    EXPECT_NEAR(MakeCounter(5, 2, 0.3f).bounds().min.y, -0.3f, 1e-6f);
    EXPECT_THROW(MakeCounter(0.1f, 2, 0.3f), std::invalid_argument);

    // The table cloth laid down by Euler (90, 0, 0): its face looks up and it rests on y = 0.
    engine::Mesh cloth = MakeTableCloth(2, 3, 0.01f);
    Quaternion lay = Quaternion::Euler(90, 0, 0);
    float minY = 1e9f;
    for (size_t i = 0; i < cloth.vertices.size(); ++i) {
        minY = std::min(minY, (lay * cloth.vertices[i]).y);
        if (cloth.vertices[i].z < -0.01f + 1e-6f) {
            EXPECT_GT((lay * cloth.normals[i]).y, 0.99f);
        }
    }
    EXPECT_NEAR(minY, 0, 1e-5f);
    EXPECT_NEAR((lay * Vector3(0, 1, 0)).z, 1, 1e-6f);  // its length runs away from the camera

    engine::Mesh bottle = MakeBottle();
    EXPECT_NEAR(bottle.bounds().min.y, 0, 1e-6f);
    EXPECT_NEAR(bottle.bounds().max.y, BOTTLE_HEIGHT, 1e-5f);
    EXPECT_EQ(bottle.subMeshes.size(), 2u);
    EXPECT_GT(bottle.subMeshes[1].size(), 0u);
    EXPECT_NEAR(MakeShaker().bounds().min.y, 0, 1e-6f);

    engine::Mesh bucket = MakeBucket();
    EXPECT_NEAR(bucket.bounds().min.y, 0, 1e-6f);
    EXPECT_NEAR(bucket.bounds().max.y, BUCKET_HEIGHT, 1e-3f);
    EXPECT_FALSE(engine::mesh_checks::Inside(bucket, {0, BUCKET_HEIGHT * 0.5f, 0}));  // its inside is open
    EXPECT_TRUE(engine::mesh_checks::Inside(bucket, {0, BUCKET_WALL * 0.5f, 0}));     // its floor is solid
    float r = BucketInnerRadiusAt(0.4f);
    EXPECT_FALSE(engine::mesh_checks::Inside(bucket, {r - 0.01f, 0.4f, 0}));
    EXPECT_TRUE(engine::mesh_checks::Inside(bucket, {r + BUCKET_WALL * 0.5f, 0.4f, 0}));
    engine::Mesh surface = MakeChocolateSurface(r);
    EXPECT_NEAR(surface.bounds().max.x, r, 1e-4f);
    EXPECT_NEAR(surface.bounds().max.y, 0.01f, 1e-4f);
}

TEST(ContentMeshesCustomer, FaceAddressesOneQuarterOfTheSheetAndArmsHangFromShoulders) {
    CustomerMeshes c = MakeCustomer();
    ASSERT_EQ(c.body.subMeshes.size(), 2u);
    ASSERT_GT(c.body.subMeshes[1].size(), 0u);
    EXPECT_EQ(c.body.Validate(), "");
    EXPECT_NEAR(c.body.bounds().min.y, 0, 1e-5f);
    EXPECT_NEAR(c.body.bounds().max.y, CUSTOMER_HEIGHT, 0.01f);
    Vector2 uvMin(1, 1), uvMax(0, 0);
    for (uint32_t i : c.body.subMeshes[1]) {
        Vector2 uv = c.body.uv[i];
        uvMin = {std::min(uvMin.x, uv.x), std::min(uvMin.y, uv.y)};
        uvMax = {std::max(uvMax.x, uv.x), std::max(uvMax.y, uv.y)};
        Vector3 p = c.body.vertices[i];
        EXPECT_LT(p.z, 0);  // on the front of the head
        EXPECT_NEAR(Vector3::Distance(p, c.headCentre), c.headRadius, 0.01f);
    }
    EXPECT_NEAR(uvMin.x, 0, 1e-6f);
    EXPECT_NEAR(uvMin.y, 0, 1e-6f);
    EXPECT_NEAR(uvMax.x, 0.5f, 1e-6f);
    EXPECT_NEAR(uvMax.y, 0.5f, 1e-6f);
    EXPECT_EQ(FacesAgainstNormals(SubMeshOnly(c.body, 1)), 0);
    // Arms: the top of the arm is round about its origin, so turning it keeps the shoulder still.
    engine::Bounds arm = c.arm.bounds();
    EXPECT_NEAR(arm.max.y, std::fabs(arm.min.x), 1e-4f);
    EXPECT_LT(arm.min.y, -0.1f);
    EXPECT_NEAR(c.shoulderNegX.x, -c.shoulderPosX.x, 1e-6f);
    EXPECT_GT(c.shoulderPosX.x, 0);
    // A wave of the +x arm about +z raises its hand outward.
    Vector3 hand(0, arm.min.y, 0);
    Vector3 raised = Quaternion::Euler(0, 0, 150) * hand;
    EXPECT_GT(raised.x, 0);
    EXPECT_GT(raised.y, 0);
    EXPECT_GT(c.wishPoint.y, c.body.bounds().max.y);
}

}  // namespace
}  // namespace content
