#pragma once
// The physics world: overlap queries against the colliders of the loaded scenes, and the fixed
// step that sends trigger notifications.
//
// Queries read every collider's current pose when they run, so they see objects moved earlier in
// the same frame. They return the enabled colliders of active objects whose layer is in the mask
// and whose shape overlaps the query shape (touching counts), in the world's collider order.
//
// Layers are 0 to 31; a mask has bit n set for layer n (LayerBit). A collider whose object's
// layer lies outside that range is found by no mask.
//
// Trigger notifications (see TriggerListener) come from a fixed step of FIXED_STEP = 1/50 s of
// game time: each frame adds its scaled time (at most MAX_FRAME_TIME, so a long stall does not
// set off a burst of steps) and runs one step per whole FIXED_STEP gathered, so steps follow game
// time (slow motion slows them, a time scale of 0 stops them) and a 60 frames-per-second game runs
// five steps in every six frames. A step:
//   1. takes each listed collider's world shape and its bounding box;
//   2. finds the pairs whose boxes overlap by sort and sweep (SweepAndPrune);
//   3. keeps the pairs of two different objects, at least one of them a trigger, whose layers are
//      not set to ignore each other, and whose shapes overlap exactly;
//   4. compares them with the previous step's pairs and calls Exit for the pairs that ended, then
//      Enter (new pairs) and Stay (all current pairs), pair by pair in a fixed order.
// Install() puts the pass into the Update frame stage (after the behaviours' frame calls) and
// registers a reset hook; Step() runs one step at once (tests, tools).
//
// There are no rigid bodies: things that move are moved by code and tweens, and the world only
// tells what overlaps. Trigger notifications therefore need no body on either side.

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/shapes.hpp"

namespace engine {

using LayerMask = uint32_t;

/// The mask holding one layer (0 for a layer outside 0..31).
constexpr LayerMask LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? LayerMask{1} << layer : LayerMask{0};
}

/// Whether queries report trigger colliders too.
enum class QueryTriggers { Collide, Ignore };

class Physics {
  public:
    static constexpr float FIXED_STEP = 1.0f / 50.0f;
    static constexpr float MAX_FRAME_TIME = 1.0f / 3.0f;
    static constexpr LayerMask ALL_LAYERS = ~LayerMask{0};
    static constexpr int LAYER_COUNT = 32;

    // ---- Queries ----
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius,
                                                LayerMask layerMask = ALL_LAYERS,
                                                QueryTriggers triggers = QueryTriggers::Collide);
    static bool CheckSphere(Vector3 center, float radius, LayerMask layerMask = ALL_LAYERS,
                            QueryTriggers triggers = QueryTriggers::Collide);
    static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents,
                                             Quaternion orientation = Quaternion::identity(),
                                             LayerMask layerMask = ALL_LAYERS,
                                             QueryTriggers triggers = QueryTriggers::Collide);
    static bool CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation = Quaternion::identity(),
                         LayerMask layerMask = ALL_LAYERS, QueryTriggers triggers = QueryTriggers::Collide);
    /// A capsule between the centres of its two end caps.
    static std::vector<Collider*> OverlapCapsule(Vector3 point0, Vector3 point1, float radius,
                                                 LayerMask layerMask = ALL_LAYERS,
                                                 QueryTriggers triggers = QueryTriggers::Collide);
    /// Any shape. A shape with a negative or non-finite size is refused with a logged error and
    /// finds nothing.
    static std::vector<Collider*> OverlapShape(const Shape& shape, LayerMask layerMask = ALL_LAYERS,
                                               QueryTriggers triggers = QueryTriggers::Collide);

    // ---- Which layers meet in trigger notifications (all pairs by default) ----
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // ---- The fixed step ----
    /// Adds the physics pass to the Update frame stage and a reset hook. Calling it again is harmless.
    static void Install();
    /// Adds `scaledSeconds` of game time and runs the steps that are due.
    static void Advance(float scaledSeconds);
    /// Runs one step now.
    static void Step();
    /// Overlapping pairs found by the last step.
    static size_t touchingPairCount();
    /// Number of steps run since the last reset.
    static uint64_t stepCount();
    /// Forgets the pairs and the gathered time (Runtime::Reset calls this once installed). The
    /// layer settings stay.
    static void ResetState();
};

}  // namespace engine
