/*
 * Answers overlap queries on demand and runs the fixed step that turns overlaps between colliders
 * into Enter, Stay and Exit calls. Both read the live list from Collider::All(), but queries keep
 * no state, while the step works through the buffers of the single gWorld. Advance banks game time
 * and calls Step, which gathers entries, finds contacts, compares them with the previous step's
 * and dispatches the resulting events. Listeners run in that last stage, after the new contacts
 * are stored, and may destroy objects, so contacts and events hold handles instead of raw
 * pointers.
 */
#include "engine/physics/physics.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/sweep_and_prune.hpp"
#include "engine/physics/trigger_listener.hpp"

namespace engine {

namespace {

// ---- Layer settings ----
// ignoreMask[a] has bit b set when layers a and b do not meet (kept symmetric).
LayerMask gIgnoreMask[Physics::LAYER_COUNT] = {};

// A layer outside 0 to 31 meets every layer, and the range test also keeps the array index in
// bounds. A collider on such a layer can therefore still send trigger notifications, although no
// query mask finds it.
bool LayersMeet(int a, int b) {
    if (a < 0 || a >= Physics::LAYER_COUNT || b < 0 || b >= Physics::LAYER_COUNT) return true;
    return (gIgnoreMask[a] & LayerBit(b)) == 0;
}

// ---- Queries ----
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A size of 0 passes, so a sphere of radius 0 works as a point probe. Negative radii must be
// stopped here because the overlap tests square them, which would lose the sign.
bool ValidShape(const Shape& shape) {
    struct Visitor {
        bool operator()(const SphereShape& s) const {
            return Finite(s.center) && std::isfinite(s.radius) && s.radius >= 0;
        }
        bool operator()(const BoxShape& b) const {
            return Finite(b.center) && Finite(b.halfExtents) && b.halfExtents.x >= 0 &&
                   b.halfExtents.y >= 0 && b.halfExtents.z >= 0 && Finite(b.axes[0]) && Finite(b.axes[1]) &&
                   Finite(b.axes[2]);
        }
        bool operator()(const CapsuleShape& c) const {
            return Finite(c.a) && Finite(c.b) && std::isfinite(c.radius) && c.radius >= 0;
        }
    };
    return std::visit(Visitor{}, shape);
}

bool Accepts(const Collider& c, LayerMask mask, QueryTriggers triggers) {
    if ((LayerBit(c.layer()) & mask) == 0) return false;
    return !(c.isTrigger && triggers == QueryTriggers::Ignore);
}

/// Calls `found` for each collider hit; stops when it returns false.
template <typename Found>
void Query(const Shape& shape, LayerMask mask, QueryTriggers triggers, Found found) {
    if (!ValidShape(shape)) {
        Log::Error("physics query refused: a query shape needs a finite position and a size of at least 0");
        return;
    }
    Bounds box = ShapeBounds(shape);
    // This walks the live collider list, so `found` must not enable, disable or destroy colliders.
    // The callbacks in this file just record the hit.
    for (Collider* c : Collider::All()) {
        if (!Accepts(*c, mask, triggers)) continue;
        Shape other = c->WorldShape();
        // The box comparison is a cheap rejection that spares most distant colliders the exact
        // shape test.
        if (!BoundsOverlap(box, ShapeBounds(other)) || !Overlap(shape, other)) continue;
        if (!found(c)) return;
    }
}

BoxShape OrientedBox(Vector3 center, Vector3 halfExtents, Quaternion orientation) {
    // The box tests use dot products with the axes as distances, which holds for unit axes, so the
    // rotation is normalised before the axes are taken from it.
    Quaternion q = orientation.Normalized();
    BoxShape box;
    box.center = center;
    box.axes[0] = q * Vector3::right();
    box.axes[1] = q * Vector3::up();
    box.axes[2] = q * Vector3::forward();
    box.halfExtents = halfExtents;
    return box;
}

// ---- The step ----
uint64_t KeyOf(const Collider* c) {
    ObjectId id = c->objectId();
    return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

// A snapshot of one collider for the current step. Its raw pointers are used before any listener
// runs; what must outlive that goes into a Contact as a handle.
struct Entry {
    Collider* collider;
    GameObject* object;
    Shape shape;
    int layer;
    bool trigger;
};

/// A touching pair, its two colliders ordered by their keys so that a pair has one spelling.
struct Contact {
    uint64_t keyA, keyB;
    Handle<Collider> a, b;
    bool operator<(const Contact& o) const { return keyA < o.keyA || (keyA == o.keyA && keyB < o.keyB); }
    bool SamePair(const Contact& o) const { return keyA == o.keyA && keyB == o.keyB; }
};

enum class Notice { Enter, Stay, Exit };

struct Event {
    Notice notice;
    Handle<Collider> a, b;
};

// The vectors are members so that their capacity carries over between steps. `entries` and `boxes`
// run in parallel: the same index means the same collider in both, and the broad phase's index
// pairs rely on that.
struct World {
    double gathered = 0;
    uint64_t steps = 0;
    bool stepping = false;
    std::vector<Entry> entries;
    std::vector<Bounds> boxes;
    std::vector<IndexPair> candidates;
    std::vector<Contact> contacts;  // sorted; the pairs of the last step
    std::vector<Contact> next;
    std::vector<Event> events;
    SweepAndPrune broadPhase;
};
World gWorld;

/// Tells the listeners on `self`'s object about `other`.
void Notify(Notice notice, Collider* self, Collider* other) {
    // Handles are taken before the first call because a listener may destroy either side, after
    // which `self` and `other` must not be touched.
    Handle<GameObject> object(self->gameObject());
    Handle<Collider> otherHandle(other);
    // Index loop re-reading the size: a listener may add components; a handle check before each
    // call: a listener may destroy things at once.
    for (size_t i = 0; object && otherHandle && i < object->components().size(); ++i) {
        Component* component = object->components()[i].get();
        auto* listener = dynamic_cast<TriggerListener*>(component);
        if (!listener) continue;
        auto* behaviour = dynamic_cast<Behaviour*>(component);
        // A listener that is also a Behaviour must be active and enabled itself; any other
        // listener just needs its object to be active in the hierarchy.
        if (behaviour ? !behaviour->isActiveAndEnabled() : !object->activeInHierarchy()) continue;
        switch (notice) {
            case Notice::Enter:
                listener->OnTriggerEnter(*other);
                break;
            case Notice::Stay:
                listener->OnTriggerStay(*other);
                break;
            case Notice::Exit:
                listener->OnTriggerExit(*other);
                break;
        }
    }
}

void Dispatch(const Event& e) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    // If either collider is gone, the whole event is dropped, so the surviving side gets no Exit
    // for a destroyed partner.
    if (!a || !b) return;
    Notify(e.notice, a, b);
    // Both handles are resolved again because the listeners just called on the first side may have
    // destroyed either collider.
    if (e.a && e.b) Notify(e.notice, e.b.Get(), e.a.Get());
}

void GatherEntries(World& w) {
    w.entries.clear();
    w.boxes.clear();
    for (Collider* c : Collider::All()) {
        Shape shape = c->WorldShape();
        w.boxes.push_back(ShapeBounds(shape));
        w.entries.push_back({c, c->gameObject(), shape, c->layer(), c->isTrigger});
    }
}

void FindContacts(World& w) {
    w.broadPhase.FindPairs(w.boxes, w.candidates);
    w.next.clear();
    for (IndexPair p : w.candidates) {
        const Entry& x = w.entries[p.first];
        const Entry& y = w.entries[p.second];
        // The cheap filters come before the exact shape test. Since they are applied afresh each
        // step, a touching pair that stops qualifying, say because its layers now ignore each
        // other, is missing from `next` and gets an Exit.
        if (!x.trigger && !y.trigger) continue;  // two solids report nothing
        if (x.object == y.object) continue;      // an object does not touch itself
        if (!LayersMeet(x.layer, y.layer)) continue;
        if (!Overlap(x.shape, y.shape)) continue;
        uint64_t kx = KeyOf(x.collider), ky = KeyOf(y.collider);
        if (kx < ky)
            w.next.push_back({kx, ky, Handle<Collider>(x.collider), Handle<Collider>(y.collider)});
        else
            w.next.push_back({ky, kx, Handle<Collider>(y.collider), Handle<Collider>(x.collider)});
    }
    // CollectEvents merges this list with the previous one and needs both in key order. Sorting
    // also makes the event order independent of the order in which the broad phase reports pairs.
    std::sort(w.next.begin(), w.next.end());
}

/// Exits for the pairs that ended, then Enter and Stay for the current ones, both in key order.
void CollectEvents(World& w) {
    w.events.clear();
    const auto& before = w.contacts;
    const auto& now = w.next;
    size_t i = 0;
    // Both lists are sorted, so each index just moves forward and the comparison is linear. With
    // before = {1-2, 1-3} and now = {1-3, 2-4}, this loop emits Exit 1-2, and the next one emits
    // Stay 1-3, Enter 2-4, Stay 2-4.
    for (const Contact& old : before) {
        while (i < now.size() && now[i] < old)
            ++i;
        bool goesOn = i < now.size() && now[i].SamePair(old);
        if (!goesOn) w.events.push_back({Notice::Exit, old.a, old.b});
    }
    size_t j = 0;
    for (const Contact& c : now) {
        while (j < before.size() && before[j] < c)
            ++j;
        bool isNew = !(j < before.size() && before[j].SamePair(c));
        if (isNew) w.events.push_back({Notice::Enter, c.a, c.b});
        // A new pair gets its Stay in the same step as its Enter.
        w.events.push_back({Notice::Stay, c.a, c.b});
    }
}

}  // namespace

std::vector<Collider*> Physics::OverlapShape(const Shape& shape, LayerMask layerMask,
                                             QueryTriggers triggers) {
    std::vector<Collider*> hits;
    Query(shape, layerMask, triggers, [&](Collider* c) {
        hits.push_back(c);
        return true;
    });
    return hits;
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, LayerMask layerMask,
                                              QueryTriggers triggers) {
    return OverlapShape(SphereShape{center, radius}, layerMask, triggers);
}

bool Physics::CheckSphere(Vector3 center, float radius, LayerMask layerMask, QueryTriggers triggers) {
    bool any = false;
    Query(SphereShape{center, radius}, layerMask, triggers, [&](Collider*) {
        any = true;
        // Returning false ends the query at the first hit, since one is enough for the answer.
        return false;
    });
    return any;
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                           LayerMask layerMask, QueryTriggers triggers) {
    return OverlapShape(OrientedBox(center, halfExtents, orientation), layerMask, triggers);
}

bool Physics::CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, LayerMask layerMask,
                       QueryTriggers triggers) {
    bool any = false;
    Query(OrientedBox(center, halfExtents, orientation), layerMask, triggers, [&](Collider*) {
        any = true;
        return false;
    });
    return any;
}

std::vector<Collider*> Physics::OverlapCapsule(Vector3 point0, Vector3 point1, float radius,
                                               LayerMask layerMask, QueryTriggers triggers) {
    return OverlapShape(CapsuleShape{point0, point1, radius}, layerMask, triggers);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 >= LAYER_COUNT || layer2 < 0 || layer2 >= LAYER_COUNT) {
        Log::Error(Str("IgnoreLayerCollision: layers are 0 to ", LAYER_COUNT - 1, ", not ", layer1, " and ",
                       layer2));
        return;
    }
    // Both directions are written to keep the table symmetric: ignoring 3 and 5 sets bit 5 in
    // entry 3 and bit 3 in entry 5. Giving the same layer twice makes it ignore itself. Queries do
    // not consult this table.
    if (ignore) {
        gIgnoreMask[layer1] |= LayerBit(layer2);
        gIgnoreMask[layer2] |= LayerBit(layer1);
    } else {
        gIgnoreMask[layer1] &= ~LayerBit(layer2);
        gIgnoreMask[layer2] &= ~LayerBit(layer1);
    }
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return !LayersMeet(layer1, layer2);
}

void Physics::Install() {
    Runtime::AddSystem(FrameStage::Update, "physics", [] { Advance(Time::deltaTime()); });
    Runtime::AddResetHook("physics", [] { ResetState(); });
}

void Physics::Advance(float scaledSeconds) {
    if (!(scaledSeconds > 0)) return;  // also drops NaN
    // With the cap of 1/3 s, one call runs at most 17 steps: 16 whole steps fit into it, and time
    // left from earlier frames can complete one more.
    gWorld.gathered += std::min(scaledSeconds, MAX_FRAME_TIME);
    // A hair of tolerance so that float frame times adding up to a whole step count as one.
    constexpr double tolerance = 1e-7;
    while (gWorld.gathered + tolerance >= FIXED_STEP) {
        // The tolerance can admit a step when slightly less than FIXED_STEP is gathered, for
        // instance on the sixth frame of 1/60 s, so the remainder is held at 0 instead of going
        // negative.
        gWorld.gathered = std::max(0.0, gWorld.gathered - FIXED_STEP);
        Step();
    }
}

void Physics::Step() {
    World& w = gWorld;
    if (w.stepping) {
        Log::Error("Physics::Step called from a trigger notification; ignored");
        return;
    }
    w.stepping = true;
    ++w.steps;
    GatherEntries(w);
    FindContacts(w);
    CollectEvents(w);
    // The swap comes before dispatch, so a listener that asks for touchingPairCount sees this
    // step's pairs. The old list, now in `next`, is cleared by the next FindContacts.
    std::swap(w.contacts, w.next);
    // Events are copied out: a listener may query the world but not step it (guarded above).
    std::vector<Event> events;
    // Iterating over a local vector also keeps the loop valid if a listener calls ResetState,
    // which clears the world's own event list.
    events.swap(w.events);
    for (const Event& e : events)
        Dispatch(e);
    events.clear();
    w.events.swap(events);  // keep the capacity for the next step
    w.stepping = false;
}

size_t Physics::touchingPairCount() {
    return gWorld.contacts.size();
}

uint64_t Physics::stepCount() {
    return gWorld.steps;
}

void Physics::ResetState() {
    gWorld.gathered = 0;
    gWorld.steps = 0;
    // The pairs are dropped without Exit calls, so those still touching at the next step are
    // reported with Enter again.
    gWorld.contacts.clear();
    gWorld.next.clear();
    gWorld.events.clear();
}

}  // namespace engine
