#pragma once
// Position-based fluid solver (Macklin and Mueller, "Position Based Fluids", 2013): predicted
// positions, a density constraint solved by a few Jacobi iterations, XSPH viscosity, optional
// vorticity confinement and an artificial-pressure term against particle clumping. Colliders are
// signed distance functions; emitters stream particles in; once per Step the contacts between
// particles and colliders are handed to subscribers on the calling thread.
//
// Every call is for one (the main) thread. Worker threads exist only inside Step, in the solver's
// own task arena, and are done before Step raises its contact event; below a few thousand
// particles Step keeps all its work on the calling thread, where handing it out would cost more
// than it saves. Results do not depend on the number of threads: parallel loops write only their
// own particle's slot, and no float sum runs across threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/mesh.hpp"
#include "engine/fluid/aligned_vector.hpp"
#include "engine/fluid/fluid_collider.hpp"
#include "engine/fluid/fluid_solver_params.hpp"
#include "engine/fluid/mesh_sdf.hpp"

namespace engine {

namespace parallel {
class Arena;
}

class FluidEmitter;

/// One particle near one collider at the end of a Step.
struct FluidContact {
    int particle = 0;    // index into the solver's particles, valid until they next change
    int colliderId = 0;  // FluidCollider::id()
    float distance = 0;  // from the particle's surface to the collider's; negative when overlapping
    Vector3 normal{};    // the collider's outward normal at the particle
};

class FluidSolver {
  public:
    explicit FluidSolver(const FluidSolverParams& params = {});
    ~FluidSolver();
    FluidSolver(const FluidSolver&) = delete;
    FluidSolver& operator=(const FluidSolver&) = delete;

    /// Unusable fields are logged and replaced by their defaults; particles are kept.
    void SetParams(const FluidSolverParams& params);
    const FluidSolverParams& params() const { return params_; }
    /// Runs the parallel work on at most `threads` threads (0: every core).
    void SetMaxThreads(int threads);

    /// Advances by dt seconds: runs as many fixed sub-steps as fit (carrying the remainder to the
    /// next call, at most maxSubSteps), then raises the contact event if any sub-step ran.
    /// Returns the number of sub-steps run. Negative or non-finite dt is refused.
    int Step(float dt);

    // ---- particles (read by renderers and tests) ----
    size_t ParticleCount() const { return x_.size(); }
    Vector3 ParticlePosition(size_t i) const { return {x_[i], y_[i], z_[i]}; }
    Vector3 ParticleVelocity(size_t i) const { return {vx_[i], vy_[i], vz_[i]}; }
    /// Density of the particle at its last constraint solve, in restDensity's units.
    float ParticleDensity(size_t i) const { return density_[i]; }
    /// The emitter that emitted the particle, or nullptr for particles added directly.
    const FluidEmitter* ParticleEmitter(size_t i) const;
    void CopyPositions(std::vector<Vector3>& out) const;
    /// Appends the positions of `emitter`'s particles.
    void GatherEmitterPositions(const FluidEmitter& emitter, std::vector<Vector3>& out) const;
    int EmitterParticleCount(const FluidEmitter& emitter) const;
    /// Adds a particle that belongs to no emitter. Non-finite input is refused.
    bool AddParticle(Vector3 position, Vector3 velocity = {});
    /// Removes every particle (emitters keep their emitted counts).
    void ClearParticles();
    float restSpacing() const { return spacing_; }
    float kernelRadius() const { return h_; }

    // ---- colliders ----
    /// Returns the new collider's id (1, 2, ... never reused), or 0 when the shape or pose is
    /// unusable (logged).
    int AddCollider(const FluidColliderDesc& desc);
    /// Bakes (or finds in the shared cache) the distance grid of `mesh` and adds it as the shape
    /// of `desc`. Returns 0 when the mesh cannot be baked (logged).
    int AddMeshCollider(const Mesh& mesh, FluidColliderDesc desc, const MeshSdfOptions& options = {});
    bool RemoveCollider(int id);
    /// Moves a collider; during the next Step it travels there smoothly across the sub-steps.
    bool SetColliderPose(int id, const FluidPose& pose);
    /// The collider with this id, nullptr when there is none (removed, or never added).
    const FluidCollider* FindCollider(int id) const;
    size_t ColliderCount() const { return colliders_.size(); }

    // ---- contact event ----
    using ContactHandler =
        std::function<void(const FluidSolver& sender, const std::vector<FluidContact>& contacts)>;
    /// Called at the end of every Step that ran a sub-step, on Step's thread. Returns a token.
    int SubscribeContacts(ContactHandler handler);
    void UnsubscribeContacts(int token);
    /// The contacts of the last Step that ran a sub-step.
    const std::vector<FluidContact>& contacts() const { return contacts_; }

    /// The solver's rules, or "" when all hold (between Steps): every per-particle array has one
    /// entry a particle; positions and velocities are finite; each particle's emitter slot names
    /// an attached emitter (or none) and the per-emitter counts match. While the grid of the last
    /// sub-step still describes the particles (none added or removed since): the cells' ranges
    /// of the sorted order cover every particle exactly once, in its own cell; the sub-step's
    /// arrays match the count; each neighbour list holds particles in range, ascending, without
    /// the particle itself, no more than the cap, padded with the particle to whole vectors.
    /// Checked builds run it after every Step.
    std::string Validate() const;

  private:
    friend class FluidEmitter;
    friend struct FluidSolverTestAccess;  // tests: breaks the solver's rules on purpose
    struct ColliderFrame;
    // A block's neighbour lists (see BLOCK in the source), in buffers of its own so that blocks
    // fill them in parallel without sharing.
    struct NeighbourBlock {
        std::vector<uint32_t> begin;  // BLOCK + 1 offsets into the lists below
        std::vector<uint32_t> index;  // neighbour particle indices, ascending per particle (lists end
                                      // at begin.back(); what follows is room for the next one)
        // spiky gradient factor per pair (gradient = grad * (p_i - p_j)), and the artificial-pressure
        // term times grad, per pair; read a whole vector (16 bytes) at a time
        AlignedVector<float, 16> grad, tensile;
    };

    void AttachEmitter(FluidEmitter& emitter);
    void DetachEmitter(FluidEmitter& emitter);

    void UpdateConstants();
    void SubStep(float h);
    void Emit(float h);
    void EmitLayer(FluidEmitter& emitter, float offset, int count);
    void PrepareColliderFrames(float fromT, float toT);
    void Predict(float h);
    void CollideParticle(size_t i, bool withFriction);
    void SortByCell();
    void BuildNeighbours();
    void SolveDensity(bool lastIteration);
    void UpdateVelocities(float h);
    void ApplyViscosity();
    void ApplyVorticity(float h);
    void DropLostParticles();
    void CollectContacts();
    void CompactParticles(const std::vector<uint8_t>& keep);
    void PushParticle(Vector3 p, Vector3 v, int32_t emitterSlot);
    // Parts of Validate for a current grid.
    std::string GridProblem() const;
    std::string NeighbourListProblem() const;
    template <typename Fn>
    void ForEachParticle(Fn&& fn);
    template <typename Fn>
    void ForEachBlock(Fn&& fn);

    FluidSolverParams params_;
    std::unique_ptr<parallel::Arena> arena_;

    // Derived constants.
    float spacing_ = 0, h_ = 0, h2_ = 0;
    float poly6_ = 0;          // poly6 normalisation times the particle mass
    float gradScale_ = 0;      // spiky gradient normalisation times mass / rest density
    float selfWeight_ = 0;     // unnormalised poly6 at r = 0
    float restWeightSum_ = 0;  // unnormalised poly6 summed over a particle's neighbours at rest
    float epsilon_ = 0;        // constraint softening
    float tensileRef_ = 0;     // unnormalised poly6 at the tensile reference distance
    float tensileScale_ = 0;   // artificial-pressure strength in multiplier units
    float accumulator_ = 0;

    // Particle storage, structure of arrays. The solver's inner loops (prediction, the neighbour
    // search, the constraint iterations, the velocity passes) touch only the hot arrays below, and
    // each loop streams just the attributes it needs: a neighbour loop gathers x, y and z of its
    // neighbours, which sit next to each other because particles are re-sorted by grid cell every
    // sub-step. Cold data (which emitter made a particle) lives apart, in its own array, so that it
    // never takes space in the cache lines the inner loops pull in; it moves only when particles
    // are re-sorted or removed.
    std::vector<float> x_, y_, z_;     // positions at the start of the sub-step
    std::vector<float> px_, py_, pz_;  // predicted positions
    std::vector<float> vx_, vy_, vz_;  // velocities
    std::vector<float> lambda_;        // constraint multipliers
    std::vector<float> density_;       // last density, restDensity units
    std::vector<float> dx_, dy_, dz_;  // per-pass scratch: position corrections, new velocities
    std::vector<float> wx_, wy_, wz_;  // vorticity (only when vorticity confinement is on)
    std::vector<float> nx_, ny_, nz_;  // contact normal of the last collision, 0 when none
    std::vector<float> impactSpeed_;   // normal speed into the collider before the sub-step
    std::vector<float> clearance_;     // lower bound of the gap to every collider (see CollideParticle)
    std::vector<uint32_t> cell_;       // grid cell of the predicted position (sorted order)
    // The same predicted positions packed four floats a particle (x, y, z and, between the two
    // passes of a constraint iteration, the multiplier), and the velocities likewise for the
    // viscosity pass: a neighbour loop gathers one record per neighbour instead of one float per
    // attribute and neighbour.
    // Aligned to a whole vector: they are read with aligned vector loads.
    AlignedVector<float, 16> pos4_, vel4_;
    // Cold data.
    std::vector<int32_t> emitterSlot_;  // -1: no emitter

    // Neighbour grid (counting sort by cell) and lists, rebuilt every sub-step; buffers keep their
    // capacity so that a steady simulation allocates nothing per step.
    Vector3 gridOrigin_{};
    float gridCell_ = 1;
    int gridDim_[3] = {1, 1, 1};
    std::vector<uint32_t> cellStart_, order_;
    std::vector<float> scratchFloat_;
    std::vector<uint32_t> scratchIndex_;
    std::vector<int32_t> scratchSlot_;
    std::vector<NeighbourBlock> blocks_;
    std::vector<uint8_t> keep_;
    bool gridCurrent_ = false;  // the grid and the lists describe the particles as they stand

    // Colliders and emitters.
    std::vector<FluidCollider> colliders_;
    std::vector<ColliderFrame> frames_;
    int nextColliderId_ = 1;
    std::vector<FluidEmitter*> emitters_;  // by slot; nullptr for a free slot
    std::vector<int> emitterCounts_;       // live particles per slot

    // Contacts.
    std::vector<FluidContact> contacts_;
    std::vector<std::vector<FluidContact>> blockContacts_;
    std::vector<std::pair<int, ContactHandler>> handlers_;
    int nextHandlerToken_ = 1;
    bool stepping_ = false;
    bool warnedNonFinite_ = false;
    bool warnedNeighbours_ = false;
    bool warnedSubSteps_ = false;
};

}  // namespace engine
