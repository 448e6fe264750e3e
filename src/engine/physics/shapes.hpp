#pragma once
// Collision shapes in world space and the exact overlap tests between them.
//
// Colliders turn their local description (centre, size, radius, height) into one of these shapes
// with their object's world pose; the tests below then work on plain values, so they are easy to
// check against hand-worked cases. Every test counts touching (distance exactly zero) as overlap.
//
// All tests are exact for the shapes as given:
//   sphere–sphere, sphere–box, sphere–capsule   closest point on the one to the centre of the other
//   capsule–capsule                             closest distance between the two core segments
//   box–box                                     separating axis test over the 15 candidate axes
//   capsule–box                                 the core segment crosses the box, or its distance
//                                               to the box (ends against the box, segment against
//                                               the 12 edges) is at most the radius
// A box with a zero extent (a flat quad) works in all of them.

#include <variant>

#include "engine/core/math.hpp"

namespace engine {

struct SphereShape {
    Vector3 center{};
    float radius = 0;
};

/// An oriented box: centre, three orthonormal axes, and half the edge length along each.
struct BoxShape {
    Vector3 center{};
    Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    Vector3 halfExtents{};

    /// The point of the box nearest to p (p itself when inside).
    Vector3 ClosestPoint(Vector3 p) const;
    bool Contains(Vector3 p) const;
};

/// The points within `radius` of the segment from `a` to `b` (a sphere when a == b).
struct CapsuleShape {
    Vector3 a{}, b{};
    float radius = 0;
};

using Shape = std::variant<SphereShape, BoxShape, CapsuleShape>;

/// The smallest axis-aligned box around a shape.
Bounds ShapeBounds(const Shape& shape);
bool BoundsOverlap(const Bounds& a, const Bounds& b);

bool Overlap(const SphereShape& a, const SphereShape& b);
bool Overlap(const SphereShape& a, const BoxShape& b);
bool Overlap(const SphereShape& a, const CapsuleShape& b);
bool Overlap(const BoxShape& a, const BoxShape& b);
bool Overlap(const CapsuleShape& a, const CapsuleShape& b);
bool Overlap(const CapsuleShape& a, const BoxShape& b);
/// Any pair, in either order.
bool Overlap(const Shape& a, const Shape& b);

/// The point of segment [a, b] nearest to p.
Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b);
/// Squared distance between segments [p1, q1] and [p2, q2].
float SegmentSegmentDistanceSquared(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2);
/// True when segment [a, b] has a point inside (or on) the box.
bool SegmentIntersectsBox(Vector3 a, Vector3 b, const BoxShape& box);

}  // namespace engine
