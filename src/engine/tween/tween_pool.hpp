#pragma once
// The storage and stepping of live tweens. Internal to the tween module: game code uses
// engine/tween/tweens.hpp.
//
// Layout. Live tweens sit in one contiguous vector of Records, in creation order, so the frame's
// pass is a linear walk and tweens of one property apply in the order they were made (the last
// one made wins). A Record holds everything the per-frame step of the common kinds touches (the
// transform pointer, times, loop state, the start and end values) and nothing else; ids,
// callbacks, accessors and sequence steps live in an Extra that is allocated only for tweens that
// need one. The step dispatches on the kind with a switch, so transform tweens never go through a
// std::function.
//
// Handles. Slots map a handle's index to the Record's current place; the slot's generation is
// bumped when the tween is killed, so stale handles read as dead at once. Killed Records stay in
// place (flagged) until the end of the frame's pass, then one stable compaction removes them and
// frees their slots: callbacks may kill or create tweens freely while the pass runs. No Record
// reference is kept across a call into game code (callbacks, getters), since creating a tween may
// move the vector.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/material.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class Scene;
class Transform;
}  // namespace engine

namespace engine::tween_internal {

enum class Kind : uint8_t {
    Position,           // world position, a = from, b = to
    PositionAxis,       // one axis of the world position, a[0], b[0]
    LocalPosition,      // a = from, b = to
    LocalPositionAxis,  // a[0], b[0]
    Rotation,           // world rotation (see the rotation layout below)
    LocalRotation,      // local rotation
    LocalScale,         // a = from, b = to
    MaterialColor,      // a = from, b = to; material and property in the Extra
    ColorAccessor,      // a = from, b = to; getter and setter in the Extra
    FloatAccessor,      // a[0], b[0]; getter and setter in the Extra
    Sequence,           // a[0] = the sequence time last applied (-1 before the start)
};
// Rotation layout. Euler mode: a = start Euler angles, b = end Euler angles. Shortest mode:
// a = start quaternion, b = end quaternion (sign chosen for the short way), c.xyz = end Euler
// angles, c[3] = angle between the two (radians, half-angle space), d.xyz = start Euler angles,
// d[3] = 1 / sin(c[3]) (0 when the two are too close for slerp: normalised lerp instead).
// Before the start, b (or c for shortest rotations) holds the given end value or the relative
// amount.

enum Flag : uint32_t {
    RELATIVE = 1u << 0,
    AUTO_KILL = 1u << 1,
    BACKWARDS = 1u << 2,
    STARTED = 1u << 3,
    PLAYING = 1u << 4,
    COMPLETE = 1u << 5,
    KILLED = 1u << 6,
    IGNORE_TIME_SCALE = 1u << 7,
    EULER_MODE = 1u << 8,
    IN_SEQUENCE = 1u << 9,
    HAS_UPDATE = 1u << 10,
    START_EULER_EXACT = 1u << 11,  // local rotation read back exactly from Euler angles at start
};

struct SequenceStep {
    float at = 0;  // sequence time at which the step begins (a tween's own delay included)
    uint32_t slot = 0;
    uint32_t generation = 0;  // slot 0: a callback step
    std::function<void()> callback;
    bool fired = false;
};

struct Extra {
    std::string id;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;
    std::function<void()> onRewind;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Color()> getColor;
    std::function<void(Color)> setColor;
    std::shared_ptr<Material> material;
    std::string property;
    // Sequences.
    std::vector<SequenceStep> steps;  // sorted by `at` (stable)
    float lastPlacedAt = 0;           // where Join places the next tween
    // Tweens inside a sequence.
    uint32_t parentSlot = 0;
    uint32_t parentGeneration = 0;
};

struct Record {
    Kind kind = Kind::Position;
    Ease ease = DEFAULT_EASE;
    LoopType loopType = LoopType::Restart;
    uint8_t axis = 0;
    uint32_t flags = AUTO_KILL | PLAYING;
    ObjectId target;         // index 0: none
    void* object = nullptr;  // Transform* or Material*, per kind
    float delay = 0;         // as given
    float delayLeft = 0;     // still to wait before the start
    float duration = 0;      // one loop
    float invDuration = 0;   // 1 / duration, 0 for an instant tween
    float position = 0;      // seconds into the loops, 0 .. duration * loops
    int32_t loops = 1;       // -1: endless
    int32_t loopIndex = 0;   // sequences: the loop last applied
    uint32_t slot = 0;
    Scene* scene = nullptr;  // the scene it was made in (decides unload for target-less tweens)
    float a[4] = {0, 0, 0, 0};
    float b[4] = {0, 0, 0, 0};
    float c[4] = {0, 0, 0, 0};
    float d[4] = {0, 0, 0, 0};
    std::unique_ptr<Extra> extra;
};

class Pool {
  public:
    static Pool& Get();

    /// Makes a tween of `kind` (playing, auto-kill on) and returns its slot; the new Record is
    /// records.back().
    uint32_t Create(Kind kind, float duration, const Object* target, void* object);
    uint32_t GenerationOf(uint32_t slot) const { return slots_[slot].generation; }
    /// The live Record of a handle, or nullptr.
    Record* Find(uint32_t slot, uint32_t generation);
    Extra& ExtraOf(Record& r);

    /// One frame's pass over the top-level tweens.
    void Advance(float deltaTime, float unscaledDeltaTime);
    /// Kills (quietly) a record and, for a sequence, everything in it.
    void Kill(Record& r);
    /// Kills every tween at once (no callbacks). Safe inside a callback (marks, compacts later).
    void Clear();
    /// Ends tweens whose target is gone and target-less ones made in `scene`.
    void OnSceneUnloaded(const Scene& scene);

    void PlayBackwards(Record& r);
    void PlayForward(Record& r);

    /// Places a tween in a sequence; false (with a logged reason) when it cannot go there.
    bool AddToSequence(Record& sequence, uint32_t childSlot, uint32_t childGeneration, float at,
                       const char* operation);
    /// Seconds a tween takes in full (delay excluded; a sequence: its timeline), loops included.
    static float FullLength(const Record& r);

    std::vector<Record>& records() { return records_; }
    size_t LiveCount() const { return records_.size() - killed_; }
    bool installed = false;

    /// The pool's rules, or "" when all hold (outside a frame's pass): each record owns one slot
    /// (not 0) and that slot points back at it; every other slot is in the free list, once; the
    /// killed count matches the flagged records; and no handle the pool keeps itself (a
    /// sequence's steps, a tween's link to its sequence) reads as alive on a freed slot or a
    /// killed record, while a live tween in a sequence has a live sequence that lists it.
    std::string Validate() const;

  private:
    friend struct TweenPoolTestAccess;  // tests: breaks the pool's rules on purpose
    struct Slot {
        uint32_t dense = 0;
        uint32_t generation = 1;
    };
    void Step(uint32_t slot, float dt);
    void Start(uint32_t slot);
    /// Moves the playhead to `p` and applies the value; `reachedEnd` says the final state is
    /// wanted (it differs from p = 0 for instant tweens and yoyo ends).
    void SetPlayhead(uint32_t slot, float p, bool reachedEnd, bool fire);
    void SequenceSetPlayhead(uint32_t slot, float p, bool reachedEnd, bool fire);
    /// Moves a sequence's timeline to time `s` (-1: before its start), applying its tweens on
    /// the way and, when `fire`, running the callbacks passed moving forwards.
    void SequenceGoTo(uint32_t slot, float s, bool fire);
    void Apply(Record& r, float u);
    void Finish(uint32_t slot);
    void CallUpdate(uint32_t slot);
    void RunCallback(uint32_t slot, std::function<void()> Extra::*which);
    bool Alive(uint32_t slot, uint32_t generation) const {
        return slot < slots_.size() && slots_[slot].generation == generation;
    }
    Record& At(uint32_t slot) { return records_[slots_[slot].dense]; }
    void Compact();

    std::vector<Record> records_;
    std::vector<Slot> slots_ = std::vector<Slot>(1);  // slot 0 is never used: a default handle is dead
    std::vector<uint32_t> freeSlots_;
    size_t killed_ = 0;
    int advancing_ = 0;
};

/// Normalised time in [0, 1] within the current loop for playhead p (yoyo loops run back).
float LoopTime(const Record& r, float p, bool reachedEnd);

}  // namespace engine::tween_internal
