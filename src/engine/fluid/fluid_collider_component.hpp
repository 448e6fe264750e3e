#pragma once
// Makes its object a fluid collider: add the component to start, destroy it
// (GameObject::Destroy(component)) to stop. The collider is in the solver while the component is
// enabled on an active object, and gets a new id each time it (re-)enters.
//
// Shape: `shape` (box, sphere, capsule, in the object's own space, offset by `center`), or a mesh:
// when `shape` is a mesh shape without a baked grid, the mesh is `mesh` if set, else the one of
// the object's MeshRenderer; it is baked once per content (MeshSdfCache). The default shape is
// that mesh, so `body->AddComponent<FluidColliderComponent>()` makes a body's own mesh a collider.
//
// Pose: from the object's transform; a moving collider (the default) follows it before every
// solver step, a static one takes it once when it enters. The scale is uniform: the transform's
// lossy scale when all three axes agree, else the largest one (with one warning).
//
// Solver: `solver` (scene data), else the nearest FluidSolverComponent on the parents, else the
// only active one in the scene; while there is none the collider waits and joins the first solver
// that steps.
//
// Fields read when the collider enters the solver; after changing them on a live collider call
// Rebuild(). Game code that adds the component at run time passes the shape to the constructor:
//     go->AddComponent<FluidColliderComponent>(FluidColliderShape::Box({0.5f, 0.1f, 0.5f}));

#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/mesh.hpp"
#include "engine/core/object.hpp"
#include "engine/fluid/fluid_collider.hpp"

namespace engine {

class FluidSolver;
class FluidSolverComponent;

class FluidColliderComponent : public Behaviour {
  public:
    // ---- scene data ----
    FluidColliderShape shape = MeshOfObject();
    /// The mesh of a mesh shape; nullptr: the object's MeshRenderer's.
    std::shared_ptr<const Mesh> mesh;
    MeshSdfOptions meshOptions;
    /// Offset of the shape in the object's own space.
    Vector3 center{};
    /// Takes the object's pose once instead of following it.
    bool isStatic = false;
    bool inverted = false;
    float friction = 0.05f;
    float restitution = 0.0f;
    Handle<FluidSolverComponent> solver;

    FluidColliderComponent() = default;
    explicit FluidColliderComponent(FluidColliderShape colliderShape) : shape(std::move(colliderShape)) {}
    ~FluidColliderComponent() override;

    /// A mesh shape with no grid: bake the mesh given by `mesh` or the MeshRenderer.
    static FluidColliderShape MeshOfObject();

    /// The collider's id in its solver, 0 while it is not in one.
    int colliderId() const { return id_; }
    FluidSolverComponent* joinedSolver() const;
    /// Takes the fields in again (a new id) when the collider is in a solver.
    void Rebuild();
    /// The pose the collider has from its object's transform now.
    FluidPose WorldPose();

    /// The component behind a collider id of `solver`, nullptr when there is none.
    static FluidColliderComponent* FromId(const FluidSolver& solver, int colliderId);

    void OnEnable() override;
    void OnDisable() override;

    /// Runtime only: binds colliders waiting for a solver (called before each frame's steps).
    static void BindPending();
    static void ForgetPending();

  private:
    friend class FluidSolverComponent;
    void Enter();
    void Leave();
    FluidSolverComponent* FindSolver() const;
    void SyncPose();

    int id_ = 0;
    Handle<FluidSolverComponent> joined_;
    bool warnedScale_ = false;
};

}  // namespace engine
