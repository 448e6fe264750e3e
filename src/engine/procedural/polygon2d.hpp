#pragma once
// Plane geometry of closed outlines: area, orientation, offsets, clipping and triangulation.
//
// An outline is a closed polygon given by its corners in order, the last joined back to the first
// (no repeated first point). Counter-clockwise means positive signed area with x to the right and
// y up. The procedural meshes of the game are built from such outlines.

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

using Outline = std::vector<Vector2>;

struct Box2 {
    Vector2 min{}, max{};
    Vector2 size() const { return max - min; }
    Vector2 center() const { return (min + max) * 0.5f; }
};

float SignedArea(const Outline& outline);
float Perimeter(const Outline& outline);
Box2 BoundsOf(const Outline& outline);
Vector2 Centroid(const Outline& outline);

/// A rectangle about the origin with half extents (halfX, halfY) and round corners of `radius`
/// (cornerSteps segments each), counter-clockwise.
Outline RoundedRectangle(float halfX, float halfY, float radius, int cornerSteps);

/// True when no two edges cross or touch except neighbours at their shared corner, and no edge
/// has zero length.
bool IsSimple(const Outline& outline);
/// Even-odd test; points on the boundary may go either way.
bool Contains(const Outline& outline, Vector2 p);

/// Outward unit normal at every corner (the bisector of the neighbouring edge normals) of a
/// counter-clockwise outline.
std::vector<Vector2> CornerNormals(const Outline& outline);
/// Moves every corner along its normal so that each edge lies `distance` further out (negative:
/// in), using the mitre length at each corner. Valid while |distance| stays below the curvature
/// radius of the outline where it bends that way; `OffsetIsClean` tells.
Outline Offset(const Outline& outline, float distance);
/// Whether `Offset(outline, distance)` kept every edge's direction and stayed simple.
bool OffsetIsClean(const Outline& outline, float distance);

/// Triangulates a simple counter-clockwise outline by ear clipping (PolygonTriangulator). Indices
/// refer to the outline's corners; every triangle is counter-clockwise. Throws
/// std::invalid_argument for fewer than three corners.
std::vector<uint32_t> Triangulate(const Outline& outline);
/// Triangulates the region between a simple counter-clockwise `outer` outline and a simple
/// `hole` strictly inside it (either way round). Indices 0..outer.size()-1 are outer's corners and
/// the following ones the hole's. Every triangle is counter-clockwise. Throws
/// std::invalid_argument when either has fewer than three corners or the hole is not inside.
std::vector<uint32_t> TriangulateWithHole(const Outline& outer, const Outline& hole);

/// A convex polygon clipped to the half-plane where dot(p, normal) <= limit (Sutherland-Hodgman).
std::vector<Vector2> ClipConvex(const std::vector<Vector2>& polygon, Vector2 normal, float limit);

/// The triangles of a triangulated outline cut down to the band lo <= y <= hi, as a triangle list
/// of positions (every three points a counter-clockwise triangle).
std::vector<Vector2> ClipTrianglesToBandY(const Outline& outline, const std::vector<uint32_t>& triangles,
                                          float lo, float hi);
/// Area of a triangle list of positions (as made by ClipTrianglesToBandY).
float TriangleListArea(const std::vector<Vector2>& triangleList);

/// Where the line x = const crosses the outline, sorted by y (pairs of entries bound the inside).
std::vector<float> CrossingsAtX(const Outline& outline, float x);
/// Where the line y = const crosses the outline, sorted by x.
std::vector<float> CrossingsAtY(const Outline& outline, float y);

}  // namespace engine
