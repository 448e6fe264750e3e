#include "content/meshes/prop_meshes.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/meshes/lolly_meshes.hpp"
#include "content/meshes/mould_meshes.hpp"
#include "engine/procedural/lathe.hpp"
#include "engine/procedural/mesh_builder.hpp"
#include "engine/procedural/profile_sweep.hpp"

namespace content {

using engine::LathePoint;
using engine::MeshBuilder;
using engine::Outline;
using engine::PlanarUv;
using engine::RoundedRectangle;
using engine::SweepRing;
using engine::TrayDesc;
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

namespace {

// One ring of the lid's cross-section: `inset` in from the box's outline, at `height` above the
// wall tops, its surface facing (out, up) there.
struct LidRing {
    float inset, height, out, up;
};

Vector2 Unit(Vector2 v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    return {v.x / length, v.y / length};
}

constexpr float LID_CORNER = 0.2f;  // the box's corner radius in plan
constexpr int LID_CORNER_STEPS = 8;

// The ring's outline in the sweep's plan (x along the box, y across, centred on the box): the
// box's outline drawn in by `inset`, its corners rounding in with it but never sharper than 0.08.
Outline LidOutline(float inset) {
    return RoundedRectangle(MOULD_BOX_OUTER_HALF_LENGTH - inset, MOULD_BOX_OUTER_HALF_WIDTH - inset,
                            std::max(LID_CORNER - inset, 0.08f), LID_CORNER_STEPS);
}

// An arc of `radius` about a centre at (inset, height) whose facing turns from the angle `from` to
// `to` (radians from facing out towards facing up); convex (the centre inside the material) or
// concave (the centre in the air).
void AppendLidArc(std::vector<LidRing>& rings, float inset, float height, float radius, float from, float to,
                  bool convex, int steps) {
    for (int i = 0; i <= steps; ++i) {
        float a = from + (to - from) * float(i) / float(steps);
        float out = std::cos(a), up = std::sin(a);
        if (i == steps || i == 0) {  // exact ends keep the flat parts flat
            out = std::round(out * 1e4f) / 1e4f;
            up = std::round(up * 1e4f) / 1e4f;
        }
        float sign = convex ? 1.0f : -1.0f;
        LidRing ring{inset - sign * radius * out, height + sign * radius * up, out, up};
        if (!rings.empty() && std::fabs(rings.back().inset - ring.inset) < 1e-6f &&
            std::fabs(rings.back().height - ring.height) < 1e-6f)
            continue;  // the end of the part before
        rings.push_back(ring);
    }
}

// The shoulder of the cover: a quarter ellipse from a wall facing out at (inset0, height0) to a
// top facing up at (inset0 + across, height0 + rise).
void AppendLidShoulder(std::vector<LidRing>& rings, float inset0, float height0, float across, float rise,
                       int steps) {
    for (int i = 1; i <= steps; ++i) {
        float a = HALF_PI * float(i) / float(steps);
        float c = i == steps ? 0.0f : std::cos(a), s = i == steps ? 1.0f : std::sin(a);
        Vector2 n = Unit(Vector2(c / across, s / rise));
        rings.push_back({inset0 + across * (1 - c), height0 + rise * s, n.x, n.y});
    }
}

// The crown over the top: from `inset0` in to `inset1`, rising smoothly by `crown`.
void AppendLidCrown(std::vector<LidRing>& rings, float inset0, float inset1, float height0, float crown,
                    int steps) {
    for (int i = 1; i <= steps; ++i) {
        float t = float(i) / float(steps);
        float rise = crown * t * t * (3 - 2 * t);
        float slope = crown * 6 * t * (1 - t) / (inset1 - inset0);
        Vector2 n = i == steps ? Vector2(0, 1) : Unit(Vector2(slope, 1));
        rings.push_back({inset0 + (inset1 - inset0) * t, height0 + rise, n.x, n.y});
    }
}

// The lid's cover as one closed cross-section: from the middle of the hollow's ceiling out and
// down its inside, across the rim's underside, then up the outside to the middle of the top.
std::vector<LidRing> LidSection() {
    const float shell = MOULD_BOX_LID_SHELL;
    const float wallTo = 0.04f, shoulderFrom = 0.11f;  // where the cover's wall stands above the rim
    const float across = MOULD_BOX_LID_SHOULDER, rise = MOULD_BOX_LID_HEIGHT - shoulderFrom;
    const float topFrom = wallTo + across, middle = MOULD_BOX_OUTER_HALF_WIDTH - 0.18f;
    const float crown = MOULD_BOX_LID_CROWN;
    std::vector<LidRing> inside, rings;
    // The inside, built from the rim up and then reversed: the rim's inner edge, the hollow's
    // wall, its shoulder and its ceiling, facing into the hollow (out is negative there).
    const float innerWall = wallTo + shell;
    AppendLidArc(inside, innerWall - 0.01f, 0.01f, 0.01f, -HALF_PI, -engine::Mathf::PI, true, 3);
    std::vector<LidRing> hollow{{innerWall, shoulderFrom, 1, 0}};
    AppendLidShoulder(hollow, innerWall, shoulderFrom, across - shell, rise - shell, 10);
    AppendLidCrown(hollow, topFrom, middle, MOULD_BOX_LID_HEIGHT - shell, crown, 4);
    for (LidRing& r : hollow)
        inside.push_back({r.inset, r.height, -r.out, -r.up});
    rings.assign(inside.rbegin(), inside.rend());
    // The rim: its underside on the wall tops, a rounded foot, the band up the outside, a rounded
    // top turning in and a soft hollow up into the cover's wall.
    AppendLidArc(rings, 0.015f, 0.015f, 0.015f, -HALF_PI, 0, true, 3);
    AppendLidArc(rings, 0.02f, 0.07f, 0.02f, 0, HALF_PI, true, 4);
    AppendLidArc(rings, 0.02f, 0.07f + 0.04f, 0.02f, HALF_PI, 0, false, 4);
    AppendLidShoulder(rings, wallTo, shoulderFrom, across, rise, 10);
    AppendLidCrown(rings, topFrom, middle, MOULD_BOX_LID_HEIGHT, crown, 4);
    return rings;
}

}  // namespace

engine::Mesh MakeMouldBoxLid() {
    MeshBuilder builder("MouldBoxLid", 2);
    // The cover, swept in the sweep frame (plan x-y centred on the box, height along z), then
    // stood up and moved so that its hinge side lies on z = 0.
    MeshBuilder cover("cover");
    const std::vector<LidRing> section = LidSection();
    const PlanarUv uv = PlanarUv::Of(BoundsOf(LidOutline(0)));
    std::vector<SweepRing> rings;
    for (const LidRing& r : section) {
        SweepRing ring;
        ring.polygon = LidOutline(r.inset);
        ring.height = r.height;
        for (size_t j = 0; j < ring.polygon.size(); ++j) {
            // The rounded rectangle's vertices face along their corner's angle (straight sides
            // between the corners).
            size_t corner = j / (LID_CORNER_STEPS + 1), step = j % (LID_CORNER_STEPS + 1);
            float a = HALF_PI * (float(corner) - 1.0f + float(step) / float(LID_CORNER_STEPS));
            Vector3 normal(std::cos(a) * r.out, std::sin(a) * r.out, r.up);
            Vector2 q = ring.polygon[j];
            ring.vertices.push_back(cover.AddVertex({q.x, q.y, r.height}, normal, uv(q)));
        }
        rings.push_back(std::move(ring));
    }
    const size_t n = rings.front().polygon.size();
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        const LidRing &p0 = section[r], &p1 = section[r + 1];
        // Along the outline, then along the section: flip where the section's normals say the
        // quad faces the other way (outward offset is minus the inset).
        float dOut = -(p1.inset - p0.inset), dUp = p1.height - p0.height;
        bool flip = (p0.out + p1.out) * dUp - (p0.up + p1.up) * dOut < 0;
        const auto &a = rings[r].vertices, &b = rings[r + 1].vertices;
        for (size_t j = 0; j < n; ++j) {
            size_t k = (j + 1) % n;
            if (!flip) {
                cover.AddTriangle(a[j], a[k], b[j]);
                cover.AddTriangle(a[k], b[k], b[j]);
            } else {
                cover.AddTriangle(a[j], b[j], a[k]);
                cover.AddTriangle(a[k], b[j], b[k]);
            }
        }
    }
    CapRing(cover, rings.front(), false);  // the hollow's ceiling, facing down
    CapRing(cover, rings.back(), true);    // the top, facing up
    engine::Mesh shell = cover.Build();
    SweepFrameToYUp(shell);
    TransformMesh(shell, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, MOULD_BOX_OUTER_HALF_WIDTH});
    builder.Append(shell, 0);
    // Hinge barrels: cylinders on the hinge axis (the lid's x axis); their end centres lie on it.
    for (float x : {-0.7f, 0.7f}) {
        engine::Mesh barrel = RoundedCylinder(MOULD_BOX_HINGE_RADIUS, 0.12f, 0.008f, 16, "hinge");
        TransformMesh(barrel, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {x, 0, 0});
        builder.Append(barrel, 1);
    }
    // A grip tab on the free edge, out of the middle of the rim's band.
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
