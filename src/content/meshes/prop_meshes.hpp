#pragma once
// The furniture and tools of the game scene. Every mesh is closed (watertight once equal
// positions are welded) with outward normals, unless said otherwise. Units match the mould's
// (a lolly is about 1 x 1.6); the scene scales as it likes.
//
// Mould box (MakeMouldBoxBottom, MakeMouldBoxLid; the mould box's root object carries
// MouldController). Box-root coordinates: y up, x along the box's length (the mould's x), z
// across; the origin is the centre of the box's inner floor, which is where a mould tray
// ("ModelPrefab/", instantiated at the root's origin) stands.
//   - `bottom`: MakeMouldBoxBottom at identity under the root. Outer half extents
//     MOULD_BOX_OUTER_HALF_LENGTH x MOULD_BOX_OUTER_HALF_WIDTH, from y = -MOULD_BOX_FLOOR below
//     the inner floor up to the wall tops at y = MOULD_BOX_WALL_HEIGHT; walls MOULD_BOX_WALL thick.
//   - `lid`: MakeMouldBoxLid under the root at local position MouldBoxLidHinge() = (0,
//     MOULD_BOX_WALL_HEIGHT, -MOULD_BOX_OUTER_HALF_WIDTH), rotation 0 when shut. The lid's origin
//     lies on its hinge axis, the lid-local x axis, along the top of the box's back (-z) wall; the
//     lid extends from there towards +z over the box (lid-local z from 0 to 2 x outer half width).
//     It is a hollow cover: a rim whose underside (lid-local y = 0) rests on the wall tops, its
//     band 0.09 tall round the box's outline, then a wall with a rounded shoulder up to a gently
//     crowned top MOULD_BOX_LID_HEIGHT above the rim (plus MOULD_BOX_LID_CROWN in the middle); the
//     shell is MOULD_BOX_LID_SHELL thick, so that shut, its hollow clears the tray up to box-root
//     y = MOULD_BOX_LID_CLEARANCE and whatever rests on the tray stays under it. A local rotation
//     of -120 degrees about x swings its free edge up and over the back wall (it then leans 30
//     degrees past upright, its hollow facing the box); the hinge stays put, and no part of the
//     lid comes in front of the hinge's vertical plane on the way. Two hinge barrels (sub-mesh 1,
//     radius MOULD_BOX_HINGE_RADIUS, at x = +-0.7) sit on the axis, and a grip tab sticks out 0.07
//     past the free edge (to lid-local z = 1.83) from the middle of the rim's band.
//     The game scene mounts the lid through a half-turned `lidHinge` on the far (+z) wall instead
//     (mould_scene.cpp), so that the open lid stands behind the tray, away from the camera.
//   - `libModel`: under the lid at local position MouldBoxLidPlateOffset() = (0,
//     -MOULD_BOX_WALL_HEIGHT, MOULD_BOX_OUTER_HALF_WIDTH), rotation 0. Its origin then coincides
//     with the box root's origin while the lid is shut, so the lid plate ("ModelBPrefab/", made
//     by MakeMouldLidPlate in mould coordinates with MouldLidPlateThickness()) lies on the tray.
//
// Lolly stick: MakeStick in lolly_meshes.hpp.

#include "engine/core/math.hpp"
#include "engine/core/mesh.hpp"

namespace content {

inline constexpr float MOULD_BOX_INNER_HALF_LENGTH = 1.1f;
inline constexpr float MOULD_BOX_INNER_HALF_WIDTH = 0.8f;
inline constexpr float MOULD_BOX_WALL = 0.08f;
inline constexpr float MOULD_BOX_FLOOR = 0.08f;
inline constexpr float MOULD_BOX_WALL_HEIGHT = 0.46f;
inline constexpr float MOULD_BOX_OUTER_HALF_LENGTH = MOULD_BOX_INNER_HALF_LENGTH + MOULD_BOX_WALL;
inline constexpr float MOULD_BOX_OUTER_HALF_WIDTH = MOULD_BOX_INNER_HALF_WIDTH + MOULD_BOX_WALL;
/// The lid's cover: how high its top stands over the wall tops at the edge of the top (the top's
/// middle rises by MOULD_BOX_LID_CROWN more), how thick its shell is, and how far in from the
/// outline its rounded shoulder reaches the top.
inline constexpr float MOULD_BOX_LID_HEIGHT = 0.44f;
inline constexpr float MOULD_BOX_LID_CROWN = 0.02f;
inline constexpr float MOULD_BOX_LID_SHELL = 0.045f;
inline constexpr float MOULD_BOX_LID_SHOULDER = 0.2f;
/// The height over the box's inner floor (box-root y) that the shut lid's hollow clears over the
/// whole tray: above the highest resting topping piece (about 0.78) and a heaped pour.
inline constexpr float MOULD_BOX_LID_CLEARANCE = 0.8f;
inline constexpr float MOULD_BOX_HINGE_RADIUS = 0.035f;

engine::Mesh MakeMouldBoxBottom();
engine::Mesh MakeMouldBoxLid();
engine::Vector3 MouldBoxLidHinge();
engine::Vector3 MouldBoxLidPlateOffset();
/// The lid plate's thickness that fills the gap between the tray's top and the shut lid.
float MouldLidPlateThickness();

/// The shop counter: a slab with gently rounded edges, `width` along x, `depth` along z, `height`
/// tall, its top face at y = 0 (origin at the top's centre), bevel 0.04.
engine::Mesh MakeCounter(float width = 6.0f, float depth = 2.4f, float height = 0.25f);

/// The table cloth: a thin slab with softly rounded edges in the x-y plane, `width` along x and
/// `length` along y, centred on the origin, with its face at z = -thickness facing -z and its back
/// at z = 0. Meant to be turned by Euler (90, 0, 0), which lays it on a surface at the origin:
/// the face looks up, the length runs away along +z and the cloth's thickness rises above y = 0;
/// scaling its local y then stretches it into the distance. UVs 0..1 over the face.
engine::Mesh MakeTableCloth(float width = 3.2f, float length = 2.2f, float thickness = 0.012f);

/// The chocolate bucket: a tapered pail about the y axis, origin at the centre of its underside,
/// outer radius BUCKET_BOTTOM_RADIUS at the foot widening to BUCKET_TOP_RADIUS at the rim (height
/// BUCKET_HEIGHT), walls BUCKET_WALL thick, a rounded bead round the rim, the inner floor at
/// y = BUCKET_WALL. UVs: u round, v along the profile.
inline constexpr float BUCKET_BOTTOM_RADIUS = 0.5f;
inline constexpr float BUCKET_TOP_RADIUS = 0.64f;
inline constexpr float BUCKET_HEIGHT = 0.75f;
inline constexpr float BUCKET_WALL = 0.04f;
engine::Mesh MakeBucket();
/// The bucket's inner radius at height y (0 <= y <= BUCKET_HEIGHT).
float BucketInnerRadiusAt(float y);
/// The chocolate's surface in the bucket: a thin round puck, top face at y = 0 (slightly domed,
/// by 0.01 at the centre), bottom at y = -0.02, of the given radius (use BucketInnerRadiusAt of
/// the fill height). UVs planar over the disc.
engine::Mesh MakeChocolateSurface(float radius);

/// The squeeze bottle: about the y axis, nozzle pointing down with its tip at the origin; a
/// conical nozzle and a screw cap (sub-mesh 1, plastic) under a round-shouldered body
/// (sub-mesh 0, for the flavour's bottle texture; u round, v 0..1 up the body) of radius 0.16, up
/// to y = BOTTLE_HEIGHT. The emitter belongs at the origin.
inline constexpr float BOTTLE_HEIGHT = 0.95f;
engine::Mesh MakeBottle();

/// The topping shaker: about the y axis, held cap down; the centre of the cap's end at the origin,
/// a domed cap (sub-mesh 1) up to y = 0.1 and a jar of radius 0.13 (sub-mesh 0) up to y = 0.55.
engine::Mesh MakeShaker();

}  // namespace content
