#pragma once
// Solids made by sweeping a cross-section profile around a plane outline.
//
// The sweep works in its own frame: the outline lies in x-y and the profile's height runs along
// +z. A profile point says how far out from the outline (offset, negative is inward) and at what
// height a ring of vertices lies, and which way the surface faces there (normalOut along the
// outline's outward normal, normalUp along +z). Callers move the result into place with
// TransformMesh.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/procedural/mesh_builder.hpp"
#include "engine/procedural/polygon2d.hpp"

namespace engine {

struct ProfilePoint {
    float offset = 0;
    float height = 0;
    float normalOut = 1;
    float normalUp = 0;
};

/// Texture coordinates from the x-y position: `origin` maps to (0, 0) and origin + size to (1, 1).
struct PlanarUv {
    Vector2 origin{0, 0};
    Vector2 size{1, 1};
    Vector2 operator()(Vector2 p) const { return {(p.x - origin.x) / size.x, (p.y - origin.y) / size.y}; }
    static PlanarUv Of(const Box2& box) { return {box.min, box.size()}; }
};

/// A ring of the sweep: the offset outline and the indices of its vertices.
struct SweepRing {
    Outline polygon;
    std::vector<uint32_t> vertices;
    float height = 0;
};

/// Sweeps `profile` around a counter-clockwise `outline`; consecutive rings are joined by quads
/// facing the way the profile's normals say. Returns every ring, in profile order.
std::vector<SweepRing> SweepProfile(MeshBuilder& builder, const Outline& outline,
                                    const std::vector<ProfilePoint>& profile, const PlanarUv& uv,
                                    int subMesh = 0);

/// Closes a ring with a flat face looking up (+z) or down, reusing the ring's vertices (their
/// normals must already face that way).
void CapRing(MeshBuilder& builder, const SweepRing& ring, bool facingUp, int subMesh = 0);
/// Closes a ring with a flat face of its own vertices (same positions, flat normals): a sharp edge.
void CapRingCreased(MeshBuilder& builder, const SweepRing& ring, bool facingUp, const PlanarUv& uv,
                    int subMesh = 0);
/// Fills the flat face between an outer ring and a hole ring at the same height, reusing both
/// rings' vertices.
void CapBetween(MeshBuilder& builder, const SweepRing& outer, const SweepRing& hole, bool facingUp,
                int subMesh = 0);

/// The profile of a slab between heights `bottom` and `top` whose edges are rounded by quarter
/// circles of the given radii (both > 0) (steps segments each), grown outward by `grow` everywhere (the
/// rounding keeps its centres, so a grown slab is an even shell around the ungrown one). Starts at
/// the bottom face (offset -bottomRadius) and ends at the top face (offset -topRadius).
std::vector<ProfilePoint> RoundedSlabProfile(float bottom, float top, float bottomRadius, float topRadius,
                                             int steps, float grow = 0);

/// Maps a mesh from the sweep frame (plan in x-y, height along +z) to a y-up frame (plan in x-z,
/// height along +y): (x, y, z) -> (x, z, y), keeping faces outward.
void SweepFrameToYUp(Mesh& mesh);

/// A block with a cavity opening in its top face, in a y-up frame (plan x-z, see
/// SweepFrameToYUp): the outer outline swept from y = 0 to `height` with a rounded foot and rim;
/// the top face between the rim and the cavity's lip; the cavity `cavityDepth` deep, its opening
/// rounded by `lipRadius` and its floor edge by `floorFillet`. Closed and watertight by index.
struct TrayDesc {
    Outline outer;
    Outline cavity;  // strictly inside outer, leaving room for the rim and the lip
    float height = 1;
    float cavityDepth = 0.5f;
    float footRadius = 0.02f;
    float rimRadius = 0.04f;
    float lipRadius = 0.02f;
    float floorFillet = 0.05f;
    int steps = 4;
};
Mesh MakeTraySolid(const TrayDesc& tray, const std::string& name);

}  // namespace engine
