#include "engine/physics/shapes.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float PARALLEL_EPSILON = 1e-6f;

float SqrDistance(Vector3 a, Vector3 b) {
    return (a - b).SqrMagnitude();
}

/// A point in the box's own frame (coordinates along its axes, from its centre).
Vector3 ToBoxFrame(const BoxShape& box, Vector3 p) {
    Vector3 d = p - box.center;
    return {Vector3::Dot(d, box.axes[0]), Vector3::Dot(d, box.axes[1]), Vector3::Dot(d, box.axes[2])};
}
}  // namespace

Vector3 BoxShape::ClosestPoint(Vector3 p) const {
    Vector3 local = ToBoxFrame(*this, p);
    Vector3 result = center;
    for (int i = 0; i < 3; ++i)
        result += axes[i] * Mathf::Clamp(local[i], -halfExtents[i], halfExtents[i]);
    return result;
}

bool BoxShape::Contains(Vector3 p) const {
    Vector3 local = ToBoxFrame(*this, p);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(local[i]) > halfExtents[i]) return false;
    return true;
}

Bounds ShapeBounds(const Shape& shape) {
    struct Visitor {
        Bounds operator()(const SphereShape& s) const {
            Vector3 r{s.radius, s.radius, s.radius};
            return {s.center - r, s.center + r};
        }
        Bounds operator()(const BoxShape& b) const {
            Vector3 extent{};
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < 3; ++i)
                    extent[k] += std::fabs(b.axes[i][k]) * b.halfExtents[i];
            return {b.center - extent, b.center + extent};
        }
        Bounds operator()(const CapsuleShape& c) const {
            Vector3 r{c.radius, c.radius, c.radius};
            return {Vector3::Min(c.a, c.b) - r, Vector3::Max(c.a, c.b) + r};
        }
    };
    return std::visit(Visitor{}, shape);
}

bool BoundsOverlap(const Bounds& a, const Bounds& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b) {
    Vector3 ab = b - a;
    float len2 = ab.SqrMagnitude();
    if (len2 <= PARALLEL_EPSILON * PARALLEL_EPSILON) return a;
    float t = Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2);
    return a + ab * t;
}

float SegmentSegmentDistanceSquared(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
    // Closest points of two segments, solving for the parameters s on the first and t on the
    // second and clamping each in turn (Ericson, Real-Time Collision Detection, 5.1.9).
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
    constexpr float eps = PARALLEL_EPSILON * PARALLEL_EPSILON;
    float s = 0, t = 0;
    if (a <= eps && e <= eps) return r.SqrMagnitude();
    if (a <= eps) {
        t = Mathf::Clamp01(f / e);
    } else {
        float c = Vector3::Dot(d1, r);
        if (e <= eps) {
            s = Mathf::Clamp01(-c / a);
        } else {
            float b = Vector3::Dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments: any s works; start from the first one's start.
            s = denom > eps * a * e ? Mathf::Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Mathf::Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Mathf::Clamp01((b - c) / a);
            }
        }
    }
    return SqrDistance(p1 + d1 * s, p2 + d2 * t);
}

bool SegmentIntersectsBox(Vector3 a, Vector3 b, const BoxShape& box) {
    // Clip the segment's parameter range against the three slabs of the box.
    Vector3 start = ToBoxFrame(box, a);
    Vector3 dir = ToBoxFrame(box, b) - start;
    float tMin = 0, tMax = 1;
    for (int i = 0; i < 3; ++i) {
        float h = box.halfExtents[i];
        if (std::fabs(dir[i]) < PARALLEL_EPSILON) {
            if (std::fabs(start[i]) > h) return false;
            continue;
        }
        float t1 = (-h - start[i]) / dir[i];
        float t2 = (h - start[i]) / dir[i];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    return true;
}

bool Overlap(const SphereShape& a, const SphereShape& b) {
    float r = a.radius + b.radius;
    return SqrDistance(a.center, b.center) <= r * r;
}

bool Overlap(const SphereShape& a, const BoxShape& b) {
    return SqrDistance(a.center, b.ClosestPoint(a.center)) <= a.radius * a.radius;
}

bool Overlap(const SphereShape& a, const CapsuleShape& b) {
    float r = a.radius + b.radius;
    return SqrDistance(a.center, ClosestPointOnSegment(a.center, b.a, b.b)) <= r * r;
}

bool Overlap(const CapsuleShape& a, const CapsuleShape& b) {
    float r = a.radius + b.radius;
    return SegmentSegmentDistanceSquared(a.a, a.b, b.a, b.b) <= r * r;
}

bool Overlap(const BoxShape& a, const BoxShape& b) {
    // Separating axis test (Gottschalk's OBB tree test): the three face normals of each box and
    // the nine cross products of their edges. The small epsilon added to |R| keeps the edge
    // cross products stable when two edges are almost parallel (their cross product is then
    // near zero and must not report a false separation).
    constexpr float eps = 1e-6f;
    float R[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Vector3::Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(R[i][j]) + eps;
        }
    Vector3 d = b.center - a.center;
    float t[3] = {Vector3::Dot(d, a.axes[0]), Vector3::Dot(d, a.axes[1]), Vector3::Dot(d, a.axes[2])};
    const Vector3& ea = a.halfExtents;
    const Vector3& eb = b.halfExtents;

    for (int i = 0; i < 3; ++i) {
        float ra = ea[i];
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        float rb = eb[j];
        float proj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(proj) > ra + rb) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Axis a.axes[i] x b.axes[j].
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float proj = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::fabs(proj) > ra + rb) return false;
        }
    }
    return true;
}

bool Overlap(const CapsuleShape& a, const BoxShape& b) {
    if (SegmentIntersectsBox(a.a, a.b, b)) return true;
    // Apart: the nearest pair has its box point on a face, an edge or a corner. A face point
    // pairs with an end of the segment, or (segment parallel to the face) the same distance is
    // reached where the segment's shadow leaves the face, over an edge. So the ends against the
    // box and the segment against the 12 edges give the exact distance.
    float r2 = a.radius * a.radius;
    if (SqrDistance(a.a, b.ClosestPoint(a.a)) <= r2) return true;
    if (SqrDistance(a.b, b.ClosestPoint(a.b)) <= r2) return true;
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3, k = (i + 2) % 3;
        Vector3 along = b.axes[i] * b.halfExtents[i];
        for (float sj : {-1.0f, 1.0f})
            for (float sk : {-1.0f, 1.0f}) {
                Vector3 mid =
                    b.center + b.axes[j] * (sj * b.halfExtents[j]) + b.axes[k] * (sk * b.halfExtents[k]);
                if (SegmentSegmentDistanceSquared(a.a, a.b, mid - along, mid + along) <= r2) return true;
            }
    }
    return false;
}

bool Overlap(const Shape& a, const Shape& b) {
    struct Visitor {
        bool operator()(const SphereShape& x, const SphereShape& y) const { return Overlap(x, y); }
        bool operator()(const SphereShape& x, const BoxShape& y) const { return Overlap(x, y); }
        bool operator()(const SphereShape& x, const CapsuleShape& y) const { return Overlap(x, y); }
        bool operator()(const BoxShape& x, const SphereShape& y) const { return Overlap(y, x); }
        bool operator()(const BoxShape& x, const BoxShape& y) const { return Overlap(x, y); }
        bool operator()(const BoxShape& x, const CapsuleShape& y) const { return Overlap(y, x); }
        bool operator()(const CapsuleShape& x, const SphereShape& y) const { return Overlap(y, x); }
        bool operator()(const CapsuleShape& x, const BoxShape& y) const { return Overlap(x, y); }
        bool operator()(const CapsuleShape& x, const CapsuleShape& y) const { return Overlap(x, y); }
    };
    return std::visit(Visitor{}, a, b);
}

}  // namespace engine
