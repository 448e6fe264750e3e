#pragma once
// Colliders: a simple shape on a scene object, placed by the object's transform.
//
// A collider takes part in queries and trigger notifications while it is enabled and its object
// is active in the hierarchy; it then sits in the world's list (All()), which it joins with its
// OnEnable (for a scene or prefab being built: when the build closes). Its layer and tag are its
// object's. `isTrigger` marks a volume that reports overlaps (see Physics and TriggerListener)
// rather than a solid; queries see both kinds unless asked to skip triggers.
//
// Shapes follow the object's world pose, read fresh each time they are asked for:
//   SphereCollider   radius × the largest absolute axis scale
//   BoxCollider      size × the absolute scale along each of its own axes, turned with the object
//   CapsuleCollider  height (end to end, caps included) × the scale along its axis, radius × the
//                    larger absolute scale of the other two axes; shorter than 2 × radius it is a
//                    sphere
// Scale is taken as the object's lossy scale, so a rotated parent with a non-uniform scale (a
// shear) is approximated by the nearest unsheared shape.

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/shapes.hpp"

namespace engine {

class Collider : public Behaviour {
  public:
    /// Centre of the shape in the object's own space.
    Vector3 center{};
    bool isTrigger = false;

    int layer() const;
    /// The shape in world space, from the object's current pose.
    virtual Shape WorldShape() const = 0;
    /// World axis-aligned box around the shape.
    Bounds bounds() const { return ShapeBounds(WorldShape()); }

    /// Enabled colliders of active objects, in the order they became so.
    static const std::vector<Collider*>& All();

    void OnEnable() final;
    void OnDisable() final;
    ~Collider() override;

  protected:
    Collider() = default;
    /// The world pose pieces every shape needs: centre, unit axes and absolute scale per axis.
    struct Frame {
        Vector3 center;
        Vector3 axes[3];
        Vector3 scale;
    };
    Frame WorldFrame() const;

  private:
    static constexpr size_t NOT_LISTED = SIZE_MAX;
    size_t listIndex_ = NOT_LISTED;
};

class SphereCollider final : public Collider {
  public:
    float radius = 0.5f;
    Shape WorldShape() const override;
};

class BoxCollider final : public Collider {
  public:
    /// Edge lengths in the object's own space.
    Vector3 size{1, 1, 1};
    Shape WorldShape() const override;
};

enum class CapsuleAxis { X = 0, Y = 1, Z = 2 };

class CapsuleCollider final : public Collider {
  public:
    float radius = 0.5f;
    /// End to end along the axis, the two caps included.
    float height = 2.0f;
    CapsuleAxis axis = CapsuleAxis::Y;
    Shape WorldShape() const override;
};

}  // namespace engine
