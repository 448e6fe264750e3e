#pragma once
// The moulds: the tray holding a lolly-shaped cavity ("ModelPrefab/" + name), its region sets and
// highlights, the lid's matching plate ("ModelBPrefab/" + name) and the cavity as a solid for the
// fluid.
//
// Mould coordinates (the tray's own, placed at the mould box's origin; see prop_meshes.hpp for
// the box): y up, the origin at the centre of the tray's underside. The lolly lies flat in the
// tray with its height along the mould's x axis: its top towards -x, its stick end at
// x = MOULD_STICK_END_X (+0.8) for every shape, so that the stick, which slides in along +x -> -x,
// meets each lolly at the same place. The lolly's width runs along z (lolly +x is mould +z); its
// front face lies in the tray's top face at y = MOULD_TRAY_HEIGHT, facing up, and its back face
// on the cavity floor. In short, a lolly point (lx, ly, lz) sits at mould point
//     (MOULD_STICK_END_X - ly,  MOULD_TRAY_HEIGHT - LOLLY_DEPTH / 2 - lz,  lx),
// the pose LollyPoseInMould() gives (rotation Euler (90, 270, 0) in the engine's convention).
// Pour regions therefore follow one another along mould x, and a region's pour position is the
// mould-local x over its middle (at z = 0).
//
// Tray: MOULD_TRAY_HALF_LENGTH (x) by MOULD_TRAY_HALF_WIDTH (z) half extents, MOULD_TRAY_HEIGHT
// tall, corners rounded by 0.16 in plan, its top edge by 0.04 and its foot by 0.02; the cavity is
// LOLLY_DEPTH deep with the lolly's bevel as floor fillet and a 0.02 round lip. Closed and
// watertight by index: the tray is itself the fluid's container (a plain, not inverted, mesh
// collider: the liquid stays outside the solid, that is in the cavity and above it).

#include <string>
#include <vector>

#include "content/meshes/lolly_meshes.hpp"
#include "engine/core/mesh.hpp"

namespace content {

inline constexpr float MOULD_TRAY_HALF_LENGTH = 1.02f;
inline constexpr float MOULD_TRAY_HALF_WIDTH = 0.72f;
inline constexpr float MOULD_TRAY_HEIGHT = 0.32f;
inline constexpr float MOULD_CAVITY_DEPTH = LOLLY_DEPTH;
inline constexpr float MOULD_STICK_END_X = 0.8f;
inline constexpr float MOULD_LIP_RADIUS = 0.02f;
/// Heights above the tray's top face of the region-set guide lines and of the highlights.
inline constexpr float MOULD_GUIDE_LIFT = 0.003f;
inline constexpr float MOULD_HIGHLIGHT_LIFT = 0.006f;

struct Pose {
    engine::Vector3 position{};
    engine::Quaternion rotation{};
};

/// Where a lolly (body, coat, stick: lolly coordinates) lies in its mould.
Pose LollyPoseInMould();
/// The mould point of a lolly point.
engine::Vector3 LollyToMould(engine::Vector3 lollyPoint);
/// The mould-plan point (x, z) of a lolly-outline point (x, y).
engine::Vector2 LollyToMouldPlan(engine::Vector2 lollyPoint);

/// The visible mould and the fluid's container (see above). Sub-mesh 0. Named "Model" + name.
engine::Mesh MakeMouldTray(LollyShapeId shape);

/// The cavity as a closed solid, for a fluid collider that keeps the liquid inside (an inverted
/// mesh collider: inside the solid is free, outside is solid). Its walls continue straight up by
/// `chimneyHeight` above the tray's top so that liquid poured from above falls through free space;
/// the top is closed there. Outward normals; watertight once equal positions are welded (the top
/// edge is sharp). Named "ModelCavity" + name.
engine::Mesh MakeMouldCavitySolid(LollyShapeId shape, float chimneyHeight = 1.5f);

/// The plate on the lid's side of the mould ("ModelBPrefab/" + name): the tray's footprint,
/// `thickness` thick, lying on the tray's top face (y from MOULD_TRAY_HEIGHT to
/// MOULD_TRAY_HEIGHT + thickness, in mould coordinates) with a shallow (0.03) hollow of the shape
/// facing down over the cavity. Closed, sub-mesh 0. Named "ModelB" + name.
engine::Mesh MakeMouldLidPlate(LollyShapeId shape, float thickness);

/// One pour region of a region set.
struct MouldRegion {
    float lollyLow = 0, lollyHigh = 0;  // the band of lolly y
    float mouldLow = 0, mouldHigh = 0;  // the same band in mould x (mouldLow = stick end x - lollyHigh)
    float pourX = 0;                    // mould-local x to pour at (region record field 1)
    float area = 0;                     // outline area of the region, lolly units squared
    std::string highlightName;          // the highlight child's name (region record field 4)
    /// The glowing highlight: the region's part of the cavity opening, a flat sheet facing up at
    /// MOULD_HIGHLIGHT_LIFT above the top face, in mould coordinates; UVs span the region's plan
    /// bounds 0..1 (u along x, v along z).
    engine::Mesh highlight;
};

/// A region layout of a mould: the split into regionCount bands of equal area.
struct MouldRegionSet {
    int regionCount = 1;
    int layout = 0;                    // region record field 0 and the map's R: regionCount - 1
    std::vector<float> cutsX;          // mould-local x of the cuts, ascending (RegionSegment.cuts)
    std::vector<float> cutsY;          // the same cuts in lolly y, descending (for MakeRegionMap)
    std::vector<MouldRegion> regions;  // in pour order: region k is red 10 (k + 1) + 5
    /// The set's visible object (region0/1/2): a thin line round the cavity's rim plus a line
    /// across the opening at every cut, flat, facing up at MOULD_GUIDE_LIFT above the top face.
    engine::Mesh guide;
};

/// The region set with `regionCount` (1..3 in the game's moulds, up to MAX_REGIONS) regions.
MouldRegionSet MakeRegionSet(LollyShapeId shape, int regionCount);
/// "Highlight" + regionCount + "_" + (region + 1), e.g. "Highlight3_1" for the first of three.
std::string RegionHighlightName(int regionCount, int region);

}  // namespace content
