#pragma once
// Fluid colliders: shapes given as signed distance functions, posed in the world from outside.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/fluid/mesh_sdf.hpp"

namespace engine {

/// A collider's shape in its own space. Boxes are centred on the origin; capsules and their
/// height run along the local y axis; mesh shapes use the mesh's own coordinates.
struct FluidColliderShape {
    enum class Type { Box, Sphere, Capsule, Mesh };
    Type type = Type::Sphere;
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};  // Box
    float radius = 0.5f;                    // Sphere, Capsule
    float height = 2.0f;                    // Capsule: end to end, caps included
    std::shared_ptr<const MeshSdf> mesh;    // Mesh

    static FluidColliderShape Box(Vector3 halfExtents);
    static FluidColliderShape Sphere(float radius);
    static FluidColliderShape Capsule(float radius, float height);
    static FluidColliderShape Mesh(std::shared_ptr<const MeshSdf> grid);

    /// Empty when the shape can be used, else what is wrong with it.
    std::string Validate() const;
    /// Signed distance in shape space (negative inside) with the outward unit normal.
    float Distance(Vector3 p, Vector3* normal) const;
    /// Box of shape space that holds the whole surface.
    Bounds LocalBounds() const;
};

/// Where a collider is: position, rotation and a uniform scale (the distance scales with it).
struct FluidPose {
    Vector3 position{};
    Quaternion rotation{};
    float scale = 1.0f;

    Vector3 ToLocal(Vector3 world) const { return (rotation.Inverse() * (world - position)) / scale; }
    Vector3 ToWorld(Vector3 local) const { return position + rotation * (local * scale); }
    static FluidPose Lerp(const FluidPose& a, const FluidPose& b, float t);
};

/// What a collider is made of and how it is set up when added to a solver.
struct FluidColliderDesc {
    FluidColliderShape shape;
    FluidPose pose;
    /// Inverted: the fluid is kept inside the shape instead of outside (a closed container such
    /// as a tank or a bucket modelled as the volume of its contents).
    bool inverted = false;
    /// 0: particles slide freely along the surface; 1: they stick to it.
    float friction = 0.05f;
    /// 0: no bounce; 1: the normal speed is kept on impact.
    float restitution = 0.0f;
    /// Free for the owner (a component layer keeps its object handle here).
    uint64_t userData = 0;
};

/// A collider as a solver holds it. Read-only to everyone but the solver.
class FluidCollider {
  public:
    int id() const { return id_; }
    const FluidColliderShape& shape() const { return desc_.shape; }
    const FluidPose& pose() const { return desc_.pose; }
    bool inverted() const { return desc_.inverted; }
    float friction() const { return desc_.friction; }
    float restitution() const { return desc_.restitution; }
    uint64_t userData() const { return desc_.userData; }

    /// Signed distance from a world point to the surface (negative in the solid part, that is
    /// inside the shape, or outside it when inverted) with the outward normal.
    float SignedDistance(Vector3 world, Vector3* normal = nullptr) const;

  private:
    friend class FluidSolver;
    int id_ = 0;
    FluidColliderDesc desc_;
    FluidPose previousPose_;  // the pose at the end of the previous solver step
};

}  // namespace engine
