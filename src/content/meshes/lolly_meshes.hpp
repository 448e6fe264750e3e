#pragma once
// The lolly's own meshes: the body, the chocolate coat and the stick.
//
// All three are modelled in lolly coordinates (see lolly_shapes.hpp): x to the right, y up the
// lolly (the stick end at y = 0, the top at the outline's highest point), z through the lolly's
// thickness with the front face (the one a camera looking along +z sees) at z = -depth / 2 and the
// back face at z = +depth / 2. The origin is the point where the stick enters, at the bottom centre
// of the outline and mid-way through the thickness. Placing body, coat and stick at one transform
// puts them together; a mesh splitter's piece (placed at the lolly's origin) lands on the body.
//
// Texture coordinates are planar in x-y: the outline's bounding box maps onto 0..1, u to the
// right and v up, on every vertex (faces and sides alike), so a region map made by MakeRegionMap
// for the same outline lies exactly on the front face (and mirrored on the back). The coat uses
// the same mapping (slightly beyond 0..1 where it is grown). The renderer's planar projection
// ("_TextureScale" > 0) projects object x-z and does not suit these meshes: leave
// PopsicleSetting's TextureScale at 0 (and ZScale 1) so that the meshes' own coordinates are used.

#include "content/meshes/lolly_shapes.hpp"
#include "engine/core/mesh.hpp"

namespace content {

/// Default sizes of the lolly, in lolly units.
inline constexpr float LOLLY_DEPTH = 0.22f;
inline constexpr float LOLLY_BEVEL_RADIUS = 0.05f;
inline constexpr int LOLLY_BEVEL_STEPS = 5;
inline constexpr float COAT_THICKNESS = 0.03f;
/// The stick: 0.15 wide, 0.05 thick, from y = STICK_BOTTOM to y = STICK_TOP (inside the body).
inline constexpr float STICK_WIDTH = 0.15f;
inline constexpr float STICK_THICKNESS = 0.05f;
inline constexpr float STICK_BOTTOM = -0.9f;
inline constexpr float STICK_TOP = 0.45f;

/// A closed solid with rounded edges made from a counter-clockwise outline in x-y: the faces at
/// z = -depth/2 and +depth/2 are the outline inset by bevelRadius (flat normals), joined round
/// the outline's edge by quarter circles of bevelRadius (bevelSteps segments each) and a straight
/// side (smooth normals). Vertices are shared throughout (the bevel meets the faces tangentially),
/// so the solid is watertight by index. UVs planar in x-y over the outline's bounding box.
/// Throws std::invalid_argument for an outline that is not simple and counter-clockwise, for
/// depth <= 0, a radius outside (0, depth/2], steps < 1, or a radius the outline cannot be inset by.
engine::Mesh ExtrudeWithBevel(const Outline& outline, float depth, float bevelRadius, int bevelSteps);

/// The lolly body of a shape: ExtrudeWithBevel with the default sizes; named "Popsicle" + name.
engine::Mesh MakeLollyBody(LollyShapeId shape);

/// The chocolate coat of a shape: an even shell `thickness` outside the lolly body (the same
/// outline, depth and bevel, grown outward), watertight by index, with one ring of vertices per
/// bevel step and the side split into `sideRings` bands, so that a cut across y passes through
/// many small faces. Named "Sauce" + name. Throws for a thickness <= 0 or one the outline cannot
/// be grown by.
engine::Mesh MakeChocolateCoat(LollyShapeId shape, float thickness = COAT_THICKNESS, int sideRings = 4);

/// The lolly stick in lolly coordinates: a flat bar with round ends, STICK_WIDTH wide, centred on
/// x = 0 and z = 0, from y = STICK_BOTTOM to STICK_TOP, bevelled. Its upper part lies inside the
/// body; 0.9 shows below it.
engine::Mesh MakeStick();

}  // namespace content
