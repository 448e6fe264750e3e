/*
 * Builds the mould's meshes for a lolly shape: tray, lid plate, cavity solid, region highlights
 * and guide lines. Each starts from the same lolly outline turned into the tray's plan, so the
 * parts line up. Tray and lid share one block builder, while the cavity, highlights and guides are
 * assembled in the sweep frame (plan in x-y, height along z) and stood up by SweepFrameToYUp after
 * Build. Region sets work in lolly coordinates first and go over to mould coordinates only for the
 * results.
 */
#include "content/meshes/mould_meshes.hpp"

#include <cmath>
#include <stdexcept>

#include "content/meshes/region_layout.hpp"
#include "engine/procedural/mesh_builder.hpp"
#include "engine/procedural/profile_sweep.hpp"

namespace content {

using engine::Box2;
using engine::MeshBuilder;
using engine::Outline;
using engine::PlanarUv;
using engine::ProfilePoint;
using engine::RoundedRectangle;
using engine::TrayDesc;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float TRAY_CORNER_RADIUS = 0.16f;
constexpr float TRAY_RIM_RADIUS = 0.04f;
constexpr float TRAY_FOOT_RADIUS = 0.02f;
// Shared by the tray's floor fillet and the cavity solid's, so both round the floor edge in the
// same number of steps.
constexpr int BEVEL_STEPS = 4;
constexpr float LID_HOLLOW_DEPTH = 0.03f;
constexpr float LID_HOLLOW_FILLET = 0.008f;

// The cavity's outline in the tray's plan (x, z), counter-clockwise.
Outline CavityPlan(LollyShapeId shape) {
    Outline plan;
    // The mapping is a quarter turn plus a shift, not a mirror, so the counter-clockwise order
    // survives without reversing the points.
    for (Vector2 p : LollyOutline(shape))
        plan.push_back(LollyToMouldPlan(p));
    return plan;
}

// A flat sheet facing up made of plan triangles (every three points one counter-clockwise
// triangle), lifted to height y.
void AddPlanSheet(MeshBuilder& builder, const std::vector<Vector2>& triangles, float y, const PlanarUv& uv) {
    // An empty list adds nothing, and one or two points left over at the end are ignored.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        uint32_t v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = builder.AddVertex({triangles[i + k].x, triangles[i + k].y, y}, {0, 0, 1},
                                     uv(triangles[i + k]));
        builder.AddTriangle(v[0], v[1], v[2]);
    }
}

// Two counter-clockwise triangles for the plan rectangle [x0, x1] x [z0, z1].
void AddPlanRectangle(std::vector<Vector2>& triangles, float x0, float z0, float x1, float z1) {
    triangles.insert(triangles.end(), {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z0}, {x1, z1}, {x0, z1}});
}

engine::Mesh MouldBlock(LollyShapeId shape, float height, float depth, float fillet,
                        const std::string& name) {
    TrayDesc tray;
    tray.outer = RoundedRectangle(MOULD_TRAY_HALF_LENGTH, MOULD_TRAY_HALF_WIDTH, TRAY_CORNER_RADIUS, 8);
    tray.cavity = CavityPlan(shape);
    tray.height = height;
    tray.cavityDepth = depth;
    // Thin blocks get smaller radii: together the two take at most 0.6 of the height. The tray
    // (0.32) keeps the full 0.02 and 0.04; a plate 0.06 thick gets 0.012 and 0.024.
    tray.footRadius = std::min(TRAY_FOOT_RADIUS, height * 0.2f);
    tray.rimRadius = std::min(TRAY_RIM_RADIUS, height * 0.4f);
    tray.lipRadius = MOULD_LIP_RADIUS;
    tray.floorFillet = fillet;
    tray.steps = BEVEL_STEPS;
    return MakeTraySolid(tray, name);
}

}  // namespace

Pose LollyPoseInMould() {
    // Lolly +z (out of its back) points down, lolly +y (up the lolly) points to mould -x.
    return {{MOULD_STICK_END_X, MOULD_TRAY_HEIGHT - LOLLY_DEPTH * 0.5f, 0},
            engine::Quaternion::LookRotation({0, -1, 0}, {-1, 0, 0})};
}

Vector3 LollyToMould(Vector3 p) {
    // Must agree with LollyPoseInMould: the lolly point (0.5, 1.6, 0) lands at x = 0.8 - 1.6 =
    // -0.8, z = 0.5, half the lolly's depth below the top face.
    return {MOULD_STICK_END_X - p.y, MOULD_TRAY_HEIGHT - LOLLY_DEPTH * 0.5f - p.z, p.x};
}

Vector2 LollyToMouldPlan(Vector2 p) {
    return {MOULD_STICK_END_X - p.y, p.x};
}

engine::Mesh MakeMouldTray(LollyShapeId shape) {
    return MouldBlock(shape, MOULD_TRAY_HEIGHT, MOULD_CAVITY_DEPTH, LOLLY_BEVEL_RADIUS,
                      "Model" + LollyShapeName(shape));
}

engine::Mesh MakeMouldCavitySolid(LollyShapeId shape, float chimneyHeight) {
    // Written as a negated test so that NaN is refused too.
    if (!(chimneyHeight >= 0))
        throw std::invalid_argument("MakeMouldCavitySolid: the chimney height must be >= 0");
    Outline cavity = CavityPlan(shape);
    MeshBuilder builder("ModelCavity" + LollyShapeName(shape));
    PlanarUv uv = PlanarUv::Of(BoundsOf(cavity));
    const float floorY = MOULD_TRAY_HEIGHT - MOULD_CAVITY_DEPTH, r = LOLLY_BEVEL_RADIUS;
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= BEVEL_STEPS; ++i) {
        // The quarter arc runs from the floor (offset -r, facing down) to the wall (offset 0 at
        // floorY + r, facing out). The last step uses exact 1 and 0, so the wall above it stands
        // truly upright.
        float a = engine::Mathf::PI * 0.5f * float(i) / float(BEVEL_STEPS);
        float s = i == BEVEL_STEPS ? 1.0f : std::sin(a), c = i == BEVEL_STEPS ? 0.0f : std::cos(a);
        profile.push_back({i == 0 ? -r : -r + r * s, floorY + r - r * c, s, -c});
    }
    profile.push_back({0, MOULD_TRAY_HEIGHT + chimneyHeight, 1, 0});
    auto rings = SweepProfile(builder, cavity, profile, uv);
    // The bottom ring's normals already face straight down, so the floor cap continues them
    // smoothly; the top ring's face outwards, so that cap needs a crease.
    CapRing(builder, rings.front(), false);
    CapRingCreased(builder, rings.back(), true, uv);
    engine::Mesh mesh = builder.Build();
    SweepFrameToYUp(mesh);
    return mesh;
}

engine::Mesh MakeMouldLidPlate(LollyShapeId shape, float thickness) {
    if (!(thickness > LID_HOLLOW_DEPTH + 0.02f))
        throw std::invalid_argument("MakeMouldLidPlate: the plate must be thicker than 0.05");
    // The block is built with its hollow opening upwards; the mirroring below sends its top (y =
    // thickness) to MOULD_TRAY_HEIGHT and its foot to the plate's upper side.
    engine::Mesh mesh =
        MouldBlock(shape, thickness, LID_HOLLOW_DEPTH, LID_HOLLOW_FILLET, "ModelB" + LollyShapeName(shape));
    // Mirrored upside down onto the tray (y -> MOULD_TRAY_HEIGHT + thickness - y), so that the
    // hollow lies right over the cavity in plan, whatever the shape.
    TransformMesh(mesh, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, MOULD_TRAY_HEIGHT + thickness, 0});
    return mesh;
}

std::string RegionHighlightName(int regionCount, int region) {
    return "Highlight" + std::to_string(regionCount) + "_" + std::to_string(region + 1);
}

MouldRegionSet MakeRegionSet(LollyShapeId shape, int regionCount) {
    const Outline& outline = LollyOutline(shape);
    MouldRegionSet set;
    set.regionCount = regionCount;
    set.layout = regionCount - 1;
    // One triangulation serves the cuts, the pour points and the highlights, which therefore tile
    // the opening exactly.
    std::vector<uint32_t> triangles = Triangulate(outline);
    set.cutsY = EqualAreaCuts(outline, triangles, regionCount);
    // Lolly y falls as mould x rises, so descending y cuts are ascending x cuts.
    for (float y : set.cutsY)
        set.cutsX.push_back(MOULD_STICK_END_X - y);
    for (int k = 0; k < regionCount; ++k) {
        MouldRegion region;
        RegionBand(outline, set.cutsY, k, &region.lollyLow, &region.lollyHigh);
        // Low and high swap because x falls as y rises: lolly y 1.0 to 1.6 becomes mould x -0.8 to
        // -0.2.
        region.mouldLow = MOULD_STICK_END_X - region.lollyHigh;
        region.mouldHigh = MOULD_STICK_END_X - region.lollyLow;
        region.pourX = MOULD_STICK_END_X - RegionPourY(outline, triangles, set.cutsY, k);
        region.highlightName = RegionHighlightName(regionCount, k);
        std::vector<Vector2> band =
            ClipTrianglesToBandY(outline, triangles, region.lollyLow, region.lollyHigh);
        // Turning the points into the plan below changes neither area nor winding, so the
        // triangles still face up in AddPlanSheet.
        region.area = TriangleListArea(band);
        for (Vector2& p : band)
            p = LollyToMouldPlan(p);
        // Seeded from a real point, so the box does not stretch to the origin; an empty band gives
        // a zero box.
        Box2 bounds{band.empty() ? Vector2() : band[0], band.empty() ? Vector2() : band[0]};
        for (Vector2 p : band)
            bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y)},
            bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y)};
        MeshBuilder builder(region.highlightName);
        AddPlanSheet(builder, band, MOULD_TRAY_HEIGHT + MOULD_HIGHLIGHT_LIFT, PlanarUv::Of(bounds));
        region.highlight = builder.Build();
        SweepFrameToYUp(region.highlight);
        set.regions.push_back(std::move(region));
    }
    // The guide: a band round the rim just outside the lip, and a line across at each cut.
    Outline plan = CavityPlan(shape);
    // The band is 0.014 wide, like the cut lines. Its outer offset of 0.04 stays below
    // LOLLY_MIN_CONCAVE_RADIUS (0.045), so concave bends do not fold over. The loop below pairs
    // points by index, so both offsets must keep the plan's point count.
    Outline inner = Offset(plan, MOULD_LIP_RADIUS + 0.006f), outer = Offset(plan, MOULD_LIP_RADIUS + 0.02f);
    std::vector<Vector2> lines;
    for (size_t j = 0, n = plan.size(); j < n; ++j) {
        size_t k = (j + 1) % n;
        lines.insert(lines.end(), {inner[j], outer[j], outer[k], inner[j], outer[k], inner[k]});
    }
    const float halfWidth = 0.007f;
    for (float x : set.cutsX) {
        // A cut may cross a concave outline more than twice. Crossings are taken in pairs,
        // entering and leaving, so no line is drawn across the gaps between lobes.
        std::vector<float> zs = CrossingsAtX(plan, x);
        for (size_t i = 0; i + 1 < zs.size(); i += 2)
            AddPlanRectangle(lines, x - halfWidth, zs[i] - MOULD_LIP_RADIUS, x + halfWidth,
                             zs[i + 1] + MOULD_LIP_RADIUS);
    }
    MeshBuilder builder("Region" + std::to_string(set.layout));
    // The guide lies 0.003 below the highlights, which keeps the two sheets from sharing a plane.
    AddPlanSheet(builder, lines, MOULD_TRAY_HEIGHT + MOULD_GUIDE_LIFT, PlanarUv::Of(BoundsOf(outer)));
    set.guide = builder.Build();
    SweepFrameToYUp(set.guide);
    return set;
}

}  // namespace content
