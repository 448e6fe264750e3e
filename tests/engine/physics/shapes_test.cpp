#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/shapes.hpp"

using namespace engine;

namespace {
const float SQRT2 = std::sqrt(2.0f);

BoxShape Box(Vector3 center, Vector3 half, Quaternion rotation = Quaternion::identity()) {
    BoxShape b;
    b.center = center;
    b.axes[0] = rotation * Vector3::right();
    b.axes[1] = rotation * Vector3::up();
    b.axes[2] = rotation * Vector3::forward();
    b.halfExtents = half;
    return b;
}
SphereShape Sphere(Vector3 c, float r) {
    return {c, r};
}
CapsuleShape Capsule(Vector3 a, Vector3 b, float r) {
    return {a, b, r};
}

struct OverlapCase {
    std::string name;
    Shape a, b;
    bool overlap;
};

// Each near pair comes with a just-apart twin, so a test that is off in either direction fails.
const std::vector<OverlapCase>& Cases() {
    static const Quaternion yaw45 = Quaternion::Euler(0, 45, 0);
    static const Quaternion roll45 = Quaternion::Euler(0, 0, 45);
    static const Quaternion pitch45 = Quaternion::Euler(45, 0, 0);
    static const Vector3 one{1, 1, 1};
    static const std::vector<OverlapCase> cases = {
        // sphere–sphere
        {"SphereSphereApart", Sphere({0, 0, 0}, 1), Sphere({2.01f, 0, 0}, 1), false},
        {"SphereSphereTouching", Sphere({0, 0, 0}, 1), Sphere({0, 2, 0}, 1), true},
        {"SphereInsideSphere", Sphere({0, 0, 0}, 3), Sphere({0.5f, 0, 0}, 0.1f), true},
        // sphere–box: faces, corners, orientation
        {"SphereBoxFace", Sphere({1.4f, 0, 0}, 0.5f), Box({0, 0, 0}, one), true},
        {"SphereBoxFaceApart", Sphere({1.6f, 0, 0}, 0.5f), Box({0, 0, 0}, one), false},
        // corner region: distance to the corner edge (1, 1, z) is 0.7 * sqrt(2) = 0.9899
        {"SphereBoxEdge", Sphere({1.7f, 1.7f, 0}, 1.0f), Box({0, 0, 0}, one), true},
        {"SphereBoxEdgeApart", Sphere({1.7f, 1.7f, 0}, 0.98f), Box({0, 0, 0}, one), false},
        {"SphereInsideBox", Sphere({0.2f, 0.1f, 0}, 0.01f), Box({0, 0, 0}, one), true},
        // a box turned 45 degrees about y reaches x = sqrt(2) with its vertical edge
        {"SphereTurnedBox", Sphere({1.9f, 0, 0}, 0.5f), Box({0, 0, 0}, one, yaw45), true},
        {"SphereTurnedBoxApart", Sphere({2.0f, 0, 0}, 0.5f), Box({0, 0, 0}, one, yaw45), false},
        {"SphereFlatBox", Sphere({0, 0.3f, 0}, 0.31f), Box({0, 0, 0}, {1, 0, 1}), true},
        // sphere–capsule: along the core and past the cap
        {"SphereCapsuleSide", Sphere({0, 1, 0.9f}, 0.5f), Capsule({0, 0, 0}, {0, 2, 0}, 0.5f), true},
        {"SphereCapsuleSideApart", Sphere({0, 1, 1.1f}, 0.5f), Capsule({0, 0, 0}, {0, 2, 0}, 0.5f), false},
        {"SphereCapsuleCap", Sphere({0, 2.9f, 0}, 0.5f), Capsule({0, 0, 0}, {0, 2, 0}, 0.5f), true},
        {"SphereCapsuleCapApart", Sphere({0, 3.1f, 0}, 0.5f), Capsule({0, 0, 0}, {0, 2, 0}, 0.5f), false},
        // box–box: face axes
        {"BoxBoxFaces", Box({0, 0, 0}, one), Box({1.9f, 0, 0}, one), true},
        {"BoxBoxFacesApart", Box({0, 0, 0}, one), Box({2.1f, 0, 0}, one), false},
        {"BoxTurnedBox", Box({0, 0, 0}, one), Box({2.3f, 0, 0}, one, yaw45), true},
        {"BoxTurnedBoxApart", Box({0, 0, 0}, one), Box({2.5f, 0, 0}, one, yaw45), false},
        // box–box: only the cross product of two edges separates these. A diamond with edges
        // along z meets a diamond with edges along x at y = 2 sqrt(2) = 2.828; every face axis
        // still overlaps at 2.9.
        {"BoxBoxCrossedEdges", Box({0, 0, 0}, one, roll45), Box({0, 2.75f, 0}, one, pitch45), true},
        {"BoxBoxCrossedEdgesApart", Box({0, 0, 0}, one, roll45), Box({0, 2.9f, 0}, one, pitch45), false},
        {"BoxInsideBox", Box({0, 0, 0}, {5, 5, 5}), Box({1, 1, 1}, {0.1f, 0.1f, 0.1f}, yaw45), true},
        {"FlatBoxes", Box({0, 0, 0}, {1, 0, 1}), Box({0.5f, 0, 0.5f}, {1, 0, 1}, yaw45), true},
        // capsule–capsule: crossing, parallel, end to end
        {"CapsulesCrossing", Capsule({-2, 0, 0}, {2, 0, 0}, 0.3f), Capsule({0, 0.5f, -2}, {0, 0.5f, 2}, 0.3f),
         true},
        {"CapsulesCrossingApart", Capsule({-2, 0, 0}, {2, 0, 0}, 0.2f),
         Capsule({0, 0.5f, -2}, {0, 0.5f, 2}, 0.2f), false},
        {"CapsulesParallelTouching", Capsule({0, 0, 0}, {3, 0, 0}, 0.5f), Capsule({1, 1, 0}, {5, 1, 0}, 0.5f),
         true},
        {"CapsulesParallelApart", Capsule({0, 0, 0}, {3, 0, 0}, 0.45f), Capsule({1, 1, 0}, {5, 1, 0}, 0.45f),
         false},
        {"CapsulesEndToEnd", Capsule({0, 0, 0}, {1, 0, 0}, 1.0f), Capsule({3, 0, 0}, {4, 0, 0}, 1.0f), true},
        {"CapsulesEndToEndApart", Capsule({0, 0, 0}, {1, 0, 0}, 0.9f), Capsule({3, 0, 0}, {4, 0, 0}, 0.9f),
         false},
        {"CapsulesAsSpheres", Capsule({0, 0, 0}, {0, 0, 0}, 1), Capsule({1.5f, 0, 0}, {1.5f, 0, 0}, 0.6f),
         true},
        // capsule–box: through the box with both ends outside, along an edge, against a face
        {"CapsuleThroughBox", Capsule({-5, 0, 0}, {5, 0, 0}, 0.1f), Box({0, 0, 0}, one), true},
        {"CapsuleThroughTurnedBox", Capsule({-5, 1.3f, 0}, {5, 1.3f, 0}, 0.05f), Box({0, 0, 0}, one, roll45),
         true},
        // parallel to the box's edge (1, 1, z) at a distance of 0.3 sqrt(2) = 0.424, ends far away
        {"CapsuleAlongEdge", Capsule({1.3f, 1.3f, -3}, {1.3f, 1.3f, 3}, 0.45f), Box({0, 0, 0}, one), true},
        {"CapsuleAlongEdgeApart", Capsule({1.3f, 1.3f, -3}, {1.3f, 1.3f, 3}, 0.4f), Box({0, 0, 0}, one),
         false},
        {"CapsuleOverFace", Capsule({-0.5f, 1.4f, 0}, {0.5f, 1.4f, 0}, 0.45f), Box({0, 0, 0}, one), true},
        {"CapsuleOverFaceApart", Capsule({-0.5f, 1.5f, 0}, {0.5f, 1.5f, 0}, 0.45f), Box({0, 0, 0}, one),
         false},
        {"CapsuleEndAtCorner", Capsule({1.5f, 1.5f, 1.5f}, {4, 4, 4}, 0.9f), Box({0, 0, 0}, one), true},
        {"CapsuleEndAtCornerApart", Capsule({1.5f, 1.5f, 1.5f}, {4, 4, 4}, 0.8f), Box({0, 0, 0}, one), false},
    };
    return cases;
}
}  // namespace

TEST(PhysicsShapes, OverlapTable) {
    for (const auto& c : Cases()) {
        EXPECT_EQ(Overlap(c.a, c.b), c.overlap) << c.name;
        EXPECT_EQ(Overlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

TEST(PhysicsShapes, BoundsEncloseTheShape) {
    Bounds turned = ShapeBounds(Box({1, 0, 0}, {1, 1, 1}, Quaternion::Euler(0, 45, 0)));
    EXPECT_NEAR(turned.max.x, 1 + SQRT2, 1e-5f);
    EXPECT_NEAR(turned.max.y, 1, 1e-5f);
    EXPECT_NEAR(turned.min.z, -SQRT2, 1e-5f);
    Bounds capsule = ShapeBounds(Capsule({0, 0, 0}, {0, 2, 0}, 0.5f));
    EXPECT_EQ(capsule.min, Vector3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(capsule.max, Vector3(0.5f, 2.5f, 0.5f));
}

TEST(PhysicsShapes, SegmentDistances) {
    // Skew segments: the x axis and a z-parallel segment 2 above it.
    EXPECT_NEAR(SegmentSegmentDistanceSquared({-1, 0, 0}, {1, 0, 0}, {0, 2, -1}, {0, 2, 1}), 4.0f, 1e-6f);
    // Parallel, overlapping in x, 1 apart.
    EXPECT_NEAR(SegmentSegmentDistanceSquared({0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}), 1.0f, 1e-6f);
    // Collinear with a gap of 2.
    EXPECT_NEAR(SegmentSegmentDistanceSquared({0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}), 4.0f, 1e-6f);
    // Degenerate segments are points.
    EXPECT_NEAR(SegmentSegmentDistanceSquared({0, 0, 0}, {0, 0, 0}, {0, 3, 0}, {0, 3, 0}), 9.0f, 1e-6f);
    EXPECT_EQ(ClosestPointOnSegment({5, 1, 0}, {0, 0, 0}, {2, 0, 0}), Vector3(2, 0, 0));
}

TEST(PhysicsShapes, ClosestPointOnTurnedBox) {
    BoxShape box = Box({0, 0, 0}, {1, 1, 1}, Quaternion::Euler(0, 45, 0));
    Vector3 p = box.ClosestPoint({5, 0, 0});
    EXPECT_NEAR(p.x, SQRT2, 1e-5f);
    EXPECT_NEAR(p.z, 0, 1e-5f);
    EXPECT_TRUE(box.Contains({1.4f, 0, 0}));
    EXPECT_FALSE(box.Contains({1.0f, 0, 1.0f}));
}
