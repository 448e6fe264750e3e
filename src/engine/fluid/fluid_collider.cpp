/*
 * Computes signed distances from a point to simple shapes or a baked mesh grid, first in shape
 * space and then in the world. FluidCollider::SignedDistance moves the point into shape space,
 * calls FluidColliderShape::Distance, and scales, flips and rotates the result back. Distance and
 * LocalBounds do no checking of their own, so a shape should pass Validate first; a mesh shape
 * without a grid would be dereferenced as null.
 */
#include "engine/fluid/fluid_collider.hpp"

#include <cmath>

namespace engine {

namespace {
bool PositiveFinite(float v) {
    // The isfinite test is needed for infinity, which would pass the comparison.
    return std::isfinite(v) && v > 0.0f;
}
}  // namespace

FluidColliderShape FluidColliderShape::Box(Vector3 halfExtents) {
    FluidColliderShape s;
    s.type = Type::Box;
    s.halfExtents = halfExtents;
    return s;
}

FluidColliderShape FluidColliderShape::Sphere(float radius) {
    FluidColliderShape s;
    s.type = Type::Sphere;
    s.radius = radius;
    return s;
}

FluidColliderShape FluidColliderShape::Capsule(float radius, float height) {
    FluidColliderShape s;
    s.type = Type::Capsule;
    s.radius = radius;
    s.height = height;
    return s;
}

FluidColliderShape FluidColliderShape::Mesh(std::shared_ptr<const MeshSdf> grid) {
    FluidColliderShape s;
    s.type = Type::Mesh;
    s.mesh = std::move(grid);
    return s;
}

std::string FluidColliderShape::Validate() const {
    switch (type) {
        case Type::Box:
            if (!PositiveFinite(halfExtents.x) || !PositiveFinite(halfExtents.y) ||
                !PositiveFinite(halfExtents.z))
                return "box half extents must be positive numbers";
            return {};
        case Type::Sphere:
            if (!PositiveFinite(radius)) return "sphere radius must be a positive number";
            return {};
        case Type::Capsule:
            if (!PositiveFinite(radius)) return "capsule radius must be a positive number";
            // Height may be less than twice the radius, even 0: Distance and LocalBounds then
            // treat the capsule as a sphere.
            if (!std::isfinite(height) || height < 0.0f)
                return "capsule height must be a number of at least 0";
            return {};
        case Type::Mesh:
            if (!mesh) return "mesh shape has no baked distance grid";
            return {};
    }
    return "unknown shape type";
}

float FluidColliderShape::Distance(Vector3 p, Vector3* normal) const {
    switch (type) {
        case Type::Sphere: {
            float m = p.Magnitude();
            // The centre has no outward direction, so a fixed one is returned to keep the normal
            // at unit length.
            if (normal) *normal = m > 1e-12f ? p / m : Vector3::up();
            return m - radius;
        }
        case Type::Box: {
            // Per-axis distance past the faces, negative within them. With half extents 0.5, the
            // point (0.8, 0.9, 0) gives q = (0.3, 0.4, -0.5): outside is 0.5 and inside is 0. The
            // point (0.4, 0, 0) gives -0.1, the distance to the nearest face.
            Vector3 q{std::fabs(p.x) - halfExtents.x, std::fabs(p.y) - halfExtents.y,
                      std::fabs(p.z) - halfExtents.z};
            Vector3 out = Vector3::Max(q, Vector3::zero());
            float outside = out.Magnitude();
            float inside = std::min(std::max({q.x, q.y, q.z}), 0.0f);
            if (normal) {
                // The absolute values above folded the point into one octant; these signs unfold
                // the normal again.
                Vector3 sign{p.x < 0 ? -1.0f : 1.0f, p.y < 0 ? -1.0f : 1.0f, p.z < 0 ? -1.0f : 1.0f};
                if (outside > 0.0f) {
                    *normal = Vector3::Scale(out / outside, sign);
                } else if (q.x >= q.y && q.x >= q.z) {
                    *normal = {sign.x, 0, 0};
                } else if (q.y >= q.z) {
                    *normal = {0, sign.y, 0};
                } else {
                    *normal = {0, 0, sign.z};
                }
            }
            return outside + inside;
        }
        case Type::Capsule: {
            // Half the length of the core segment between the cap centres: height 2 and radius 0.5
            // give 0.5. The distance is then that of a sphere around the nearest segment point.
            float half = std::max(0.0f, height * 0.5f - radius);
            Vector3 axis{0, Mathf::Clamp(p.y, -half, half), 0};
            Vector3 d = p - axis;
            float m = d.Magnitude();
            if (normal) *normal = m > 1e-12f ? d / m : Vector3::right();
            return m - radius;
        }
        case Type::Mesh:
            return mesh->Sample(p, normal);
    }
    return 0.0f;
}

Bounds FluidColliderShape::LocalBounds() const {
    switch (type) {
        case Type::Box:
            return {-halfExtents, halfExtents};
        case Type::Sphere:
            return {Vector3::one() * -radius, Vector3::one() * radius};
        case Type::Capsule: {
            // At least the radius, to match the sphere that Distance makes of a short capsule.
            float half = std::max(height * 0.5f, radius);
            return {{-radius, -half, -radius}, {radius, half, radius}};
        }
        case Type::Mesh:
            return mesh->gridBounds();
    }
    return {};
}

FluidPose FluidPose::Lerp(const FluidPose& a, const FluidPose& b, float t) {
    // Returns b itself so that the end pose is exact, free of rounding. Values of t below 0
    // extrapolate.
    if (t >= 1.0f) return b;
    return {Vector3::LerpUnclamped(a.position, b.position, t),
            Quaternion::SlerpUnclamped(a.rotation, b.rotation, t), a.scale + (b.scale - a.scale) * t};
}

float FluidCollider::SignedDistance(Vector3 world, Vector3* normal) const {
    Vector3 localNormal;
    float d =
        desc_.shape.Distance(desc_.pose.ToLocal(world), normal ? &localNormal : nullptr) * desc_.pose.scale;
    if (desc_.inverted) {
        d = -d;
        localNormal = -localNormal;
    }
    // Rotation alone is enough, as uniform scale does not tilt normals.
    if (normal) *normal = desc_.pose.rotation * localNormal;
    return d;
}

}  // namespace engine
