#include "content/meshes/prop_meshes.hpp"

#include <cmath>
#include <stdexcept>

#include "content/meshes/lathe.hpp"
#include "content/meshes/lolly_meshes.hpp"
#include "content/meshes/mesh_builder.hpp"
#include "content/meshes/mould_meshes.hpp"
#include "content/meshes/profile_sweep.hpp"

namespace content {

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float HALF_PI = engine::Mathf::PI * 0.5f;

// A rounded slab in the y-up frame: plan `outline` in x-z, from y = bottom to bottom + height.
engine::Mesh RoundedSlab(const Outline& outline, float height, float bevel, int steps, float bottom,
                         const std::string& name) {
    engine::Mesh mesh = ExtrudeWithBevel(outline, height, bevel, steps);
    mesh.name = name;
    SweepFrameToYUp(mesh);  // the slab's thickness (sweep z) becomes y, centred on 0
    TransformMesh(mesh, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, bottom + height * 0.5f, 0});
    return mesh;
}

// A short cylinder with rounded ends about the y axis, centred on the origin.
engine::Mesh RoundedCylinder(float radius, float halfLength, float edge, int segments,
                             const std::string& name) {
    std::vector<Vector2> points{{0, -halfLength}};
    AppendArcPoints(points, {radius - edge, -halfLength + edge}, edge, -HALF_PI, 0, 3);
    AppendArcPoints(points, {radius - edge, halfLength - edge}, edge, 0, HALF_PI, 3);
    points.push_back({0, halfLength});
    return Lathe(ProfileFromPolyline(points, 50), segments, name);
}

}  // namespace

engine::Vector3 MouldBoxLidHinge() {
    return {0, MOULD_BOX_WALL_HEIGHT, -MOULD_BOX_OUTER_HALF_WIDTH};
}

engine::Vector3 MouldBoxLidPlateOffset() {
    return {0, -MOULD_BOX_WALL_HEIGHT, MOULD_BOX_OUTER_HALF_WIDTH};
}

float MouldLidPlateThickness() {
    return MOULD_BOX_WALL_HEIGHT - MOULD_TRAY_HEIGHT;
}

engine::Mesh MakeMouldBoxBottom() {
    TrayDesc box;
    box.outer = RoundedRectangle(MOULD_BOX_OUTER_HALF_LENGTH, MOULD_BOX_OUTER_HALF_WIDTH, 0.2f, 8);
    box.cavity = RoundedRectangle(MOULD_BOX_INNER_HALF_LENGTH, MOULD_BOX_INNER_HALF_WIDTH, 0.12f, 8);
    box.height = MOULD_BOX_FLOOR + MOULD_BOX_WALL_HEIGHT;
    box.cavityDepth = MOULD_BOX_WALL_HEIGHT;
    box.footRadius = 0.03f;
    box.rimRadius = 0.03f;
    box.lipRadius = 0.02f;
    box.floorFillet = 0.04f;
    box.steps = 4;
    engine::Mesh mesh = MakeTraySolid(box, "MouldBoxBottom");
    TransformMesh(mesh, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -MOULD_BOX_FLOOR, 0});
    return mesh;
}

engine::Mesh MakeMouldBoxLid() {
    MeshBuilder builder("MouldBoxLid", 2);
    // The plate, from the hinge (z = 0) over the box, bottom face on y = 0.
    engine::Mesh plate =
        RoundedSlab(RoundedRectangle(MOULD_BOX_OUTER_HALF_LENGTH, MOULD_BOX_OUTER_HALF_WIDTH, 0.2f, 8),
                    MOULD_BOX_LID_THICKNESS, 0.025f, 3, 0, "plate");
    TransformMesh(plate, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, MOULD_BOX_OUTER_HALF_WIDTH});
    builder.Append(plate, 0);
    // Hinge barrels: cylinders on the hinge axis (the lid's x axis); their end centres lie on it.
    for (float x : {-0.7f, 0.7f}) {
        engine::Mesh barrel = RoundedCylinder(MOULD_BOX_HINGE_RADIUS, 0.12f, 0.008f, 16, "hinge");
        TransformMesh(barrel, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {x, 0, 0});
        builder.Append(barrel, 1);
    }
    // A grip tab on the free edge.
    engine::Mesh tab = RoundedSlab(RoundedRectangle(0.18f, 0.05f, 0.045f, 6), 0.03f, 0.012f, 2, 0.0f, "tab");
    TransformMesh(tab, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0.02f, 2 * MOULD_BOX_OUTER_HALF_WIDTH + 0.02f});
    builder.Append(tab, 0);
    return builder.Build();
}

engine::Mesh MakeCounter(float width, float depth, float height) {
    if (!(width > 0.2f) || !(depth > 0.2f) || !(height > 0.09f))
        throw std::invalid_argument("MakeCounter: width and depth above 0.2, height above 0.09");
    return RoundedSlab(RoundedRectangle(width * 0.5f, depth * 0.5f, 0.08f, 6), height, 0.04f, 4, -height,
                       "Counter");
}

engine::Mesh MakeTableCloth(float width, float length, float thickness) {
    if (!(width > 0.1f) || !(length > 0.1f) || !(thickness > 0))
        throw std::invalid_argument("MakeTableCloth: width and length above 0.1, thickness above 0");
    float corner = std::min(0.06f, std::min(width, length) * 0.25f);
    engine::Mesh mesh = ExtrudeWithBevel(RoundedRectangle(width * 0.5f, length * 0.5f, corner, 6), thickness,
                                         thickness * 0.45f, 2);
    mesh.name = "TableCloth";
    TransformMesh(mesh, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -thickness * 0.5f});
    return mesh;
}

float BucketInnerRadiusAt(float y) {
    float t = engine::Mathf::Clamp01(y / BUCKET_HEIGHT);
    return BUCKET_BOTTOM_RADIUS + (BUCKET_TOP_RADIUS - BUCKET_BOTTOM_RADIUS) * t - BUCKET_WALL;
}

engine::Mesh MakeBucket() {
    const float edge = 0.03f, bead = 0.03f;
    const float slope = (BUCKET_TOP_RADIUS - BUCKET_BOTTOM_RADIUS) / BUCKET_HEIGHT;
    const float wallAngle = std::atan(slope);  // the wall leans out by this much from upright
    std::vector<Vector2> points{{0, 0}};
    // Foot: round edge from the underside onto the leaning outer wall.
    AppendArcPoints(points, {BUCKET_BOTTOM_RADIUS - edge, edge}, edge, -HALF_PI, -wallAngle, 3);
    // Outer wall up to the bead, a round bead over the rim, then down the inner wall.
    const float beadY = BUCKET_HEIGHT - bead;
    const float beadR = BUCKET_TOP_RADIUS - BUCKET_WALL * 0.5f;
    points.push_back({BUCKET_TOP_RADIUS - slope * bead * 2, BUCKET_HEIGHT - bead * 2});
    AppendArcPoints(points, {beadR, beadY}, bead, -HALF_PI * 0.5f, engine::Mathf::PI + HALF_PI * 0.5f, 10);
    points.push_back({BucketInnerRadiusAt(BUCKET_HEIGHT - bead * 2) - 0.005f, BUCKET_HEIGHT - bead * 2});
    // Inner floor with a fillet, then in to the axis.
    const float floorY = BUCKET_WALL, fillet = 0.03f;
    AppendArcPoints(points, {BucketInnerRadiusAt(floorY) - fillet, floorY + fillet}, fillet, -wallAngle,
                    -HALF_PI, 3);
    points.push_back({0, floorY});
    engine::Mesh mesh = Lathe(ProfileFromPolyline(points, 35), 48, "Bucket");
    return mesh;
}

engine::Mesh MakeChocolateSurface(float radius) {
    if (!(radius > 0.03f)) throw std::invalid_argument("MakeChocolateSurface: the radius must be above 0.03");
    const float thickness = 0.02f, dome = 0.01f, edge = 0.008f;
    std::vector<Vector2> points{{0, -thickness}};
    AppendArcPoints(points, {radius - edge, -thickness + edge}, edge, -HALF_PI, 0, 3);
    AppendArcPoints(points, {radius - edge, -edge}, edge, 0, HALF_PI, 3);
    // A shallow dome over the top, rising to `dome` at the centre.
    const float flat = radius - edge;
    for (int i = 1; i <= 8; ++i) {
        float r = flat * (1 - float(i) / 8.0f);
        points.push_back({r, dome * (1 - (r / flat) * (r / flat))});
    }
    engine::Mesh mesh = Lathe(ProfileFromPolyline(points, 50), 48, "ChocolateSurface");
    // Planar UVs over the disc suit a flat face better than the lathe's.
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
        mesh.uv[i] = {0.5f + mesh.vertices[i].x / (2 * radius), 0.5f + mesh.vertices[i].z / (2 * radius)};
    return mesh;
}

engine::Mesh MakeBottle() {
    std::vector<Vector2> points{{0, 0}};
    std::vector<int> sub;
    auto add = [&](Vector2 p, int s) {
        points.push_back(p);
        sub.push_back(s);
    };
    auto arc = [&](Vector2 c, float r, float from, float to, int steps, int s) {
        size_t before = points.size();
        AppendArcPoints(points, c, r, from, to, steps);
        for (size_t i = before; i < points.size(); ++i)
            sub.push_back(s);
    };
    // Nozzle: a rounded tip widening to its base.
    arc({0.008f, 0.01f}, 0.01f, -HALF_PI, 0, 3, 1);
    add({0.045f, 0.17f}, 1);
    add({0.05f, 0.19f}, 1);
    // Screw cap: a step out to the cap, ribbed look left to the texture.
    add({0.11f, 0.2f}, 1);
    arc({0.11f, 0.215f}, 0.015f, -HALF_PI, 0, 3, 1);
    add({0.125f, 0.29f}, 1);
    add({0.105f, 0.3f}, 1);
    // Body: rounded shoulder, straight side, rounded top, flat to the top pole.
    arc({0.12f, 0.345f}, 0.04f, -HALF_PI, 0, 4, 0);
    add({0.16f, BOTTLE_HEIGHT - 0.09f}, 0);
    arc({0.07f, BOTTLE_HEIGHT - 0.09f}, 0.09f, 0, HALF_PI, 6, 0);
    add({0, BOTTLE_HEIGHT}, 0);
    std::vector<LathePoint> profile = ProfileFromPolyline(points, 40, sub);
    // The body's label coordinates run 0..1 from its shoulder to its top.
    const float bodyFrom = 0.305f;
    for (LathePoint& p : profile)
        p.v = p.y >= bodyFrom ? (p.y - bodyFrom) / (BOTTLE_HEIGHT - bodyFrom) : p.y / bodyFrom;
    return Lathe(profile, 40, "Bottle", 2);
}

engine::Mesh MakeShaker() {
    std::vector<Vector2> points{{0, 0}};
    std::vector<int> sub;
    auto arc = [&](Vector2 c, float r, float from, float to, int steps, int s) {
        size_t before = points.size();
        AppendArcPoints(points, c, r, from, to, steps);
        for (size_t i = before; i < points.size(); ++i)
            sub.push_back(s);
    };
    // Domed cap (its holes are the texture's), a band, then the jar.
    for (int i = 1; i <= 6; ++i) {
        float t = float(i) / 6.0f;
        points.push_back({0.12f * t, 0.03f * t * t});
        sub.push_back(1);
    }
    arc({0.12f, 0.05f}, 0.02f, -HALF_PI, 0, 3, 1);
    points.push_back({0.14f, 0.1f});
    sub.push_back(1);
    points.push_back({0.13f, 0.1f});
    sub.push_back(1);
    arc({0.1f, 0.52f}, 0.03f, 0, HALF_PI, 4, 0);
    points.push_back({0, 0.55f});
    sub.push_back(0);
    return Lathe(ProfileFromPolyline(points, 40, sub), 40, "Shaker", 2);
}

}  // namespace content
