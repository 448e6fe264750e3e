/*
 * Keeps tweens and sequences as records in a dense array and advances the playing ones. A slot
 * gives a record a stable number and a generation that Kill raises, so old handles stop matching.
 * Advance calls Step, which starts a tween once its delay is over; SetPlayhead then turns the
 * position into a value through LoopTime and Apply, while a sequence moves a timeline cursor and
 * drives its children. Callbacks can create or kill tweens, so the code checks Alive and fetches
 * records again after them. Killed records stay in place until Compact removes them outside a
 * pass.
 */
#include "engine/tween/tween_pool.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.hpp"
#include "engine/core/invariants.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"

namespace engine::tween_internal {

namespace {
// A sequence crossing more loop ends than this in one frame (a tiny timeline under a long frame)
// jumps to the final loop instead of replaying each one.
constexpr int MAX_LOOP_WRAPS_PER_STEP = 1000;

Vector3 V3(const float* v) {
    return {v[0], v[1], v[2]};
}
void Put(float* v, Vector3 x) {
    v[0] = x.x;
    v[1] = x.y;
    v[2] = x.z;
}
Quaternion Q(const float* v) {
    return {v[0], v[1], v[2], v[3]};
}
void Put(float* v, Quaternion q) {
    v[0] = q.x;
    v[1] = q.y;
    v[2] = q.z;
    v[3] = q.w;
}
Color C(const float* v) {
    return {v[0], v[1], v[2], v[3]};
}
void Put(float* v, Color c) {
    v[0] = c.r;
    v[1] = c.g;
    v[2] = c.b;
    v[3] = c.a;
}

// u is the normalised time, e the eased fraction. The ends are written exactly, so a tween that
// finishes, or is played back to its start, lands on the very value it was given or started from.
float LerpF(float a, float b, float u, float e) {
    if (u <= 0.0f) return a;
    if (u >= 1.0f) return b;
    return a + (b - a) * e;
}
Vector3 LerpV3(const float* a, const float* b, float u, float e) {
    return {LerpF(a[0], b[0], u, e), LerpF(a[1], b[1], u, e), LerpF(a[2], b[2], u, e)};
}
Color LerpC(const float* a, const float* b, float u, float e) {
    return {LerpF(a[0], b[0], u, e), LerpF(a[1], b[1], u, e), LerpF(a[2], b[2], u, e),
            LerpF(a[3], b[3], u, e)};
}

Transform* TransformOf(const Record& r) {
    return static_cast<Transform*>(r.object);
}

// In Euler mode a and b hold the start and end angles. Otherwise a and b are the start and end
// quaternions, c the end angles with theta in c[3], and d the start angles with 1/sin(theta) in
// d[3], all filled by StartRotation.
void ApplyRotation(Record& r, float u, float e) {
    Transform* tr = TransformOf(r);
    bool local = r.kind == Kind::LocalRotation;
    if (r.flags & EULER_MODE) {
        Vector3 v = LerpV3(r.a, r.b, u, e);
        if (local) {
            tr->SetLocalEulerAngles(v);
        } else {
            tr->SetRotation(Quaternion::Euler(v));
        }
        return;
    }
    if (u <= 0.0f) {
        if (!local) {
            tr->SetRotation(Q(r.a));
        } else if (r.flags & START_EULER_EXACT) {
            tr->SetLocalEulerAngles(V3(r.d));  // same quaternion, and the Euler angles read back as before
        } else {
            tr->SetLocalRotation(Q(r.a));
        }
        return;
    }
    if (u >= 1.0f) {
        if (local) {
            // The end is written from the Euler angles that were asked for, not from b, whose sign
            // StartRotation may have flipped.
            tr->SetLocalEulerAngles(V3(r.c));
        } else {
            tr->SetRotation(Quaternion::Euler(V3(r.c)));
        }
        return;
    }
    Quaternion q;
    // A zero here is StartRotation's mark for orientations too close for slerp; the blend is then
    // linear and Normalized below brings it back to unit length.
    if (r.d[3] == 0.0f) {
        q = {r.a[0] + (r.b[0] - r.a[0]) * e, r.a[1] + (r.b[1] - r.a[1]) * e, r.a[2] + (r.b[2] - r.a[2]) * e,
             r.a[3] + (r.b[3] - r.a[3]) * e};
    } else {
        // Slerp weights. For a 90 degree turn theta is 0.785, half the turn, and at e = 0.5 both
        // weights are 0.383 * 1.414 = 0.541.
        float theta = r.c[3];
        float wa = std::sin((1.0f - e) * theta) * r.d[3];
        float wb = std::sin(e * theta) * r.d[3];
        q = {r.a[0] * wa + r.b[0] * wb, r.a[1] * wa + r.b[1] * wb, r.a[2] * wa + r.b[2] * wb,
             r.a[3] * wa + r.b[3] * wb};
    }
    q = q.Normalized();
    if (local) {
        tr->SetLocalRotation(q);
    } else {
        tr->SetRotation(q);
    }
}

void StartRotation(Record& r) {
    Transform* tr = TransformOf(r);
    bool local = r.kind == Kind::LocalRotation;
    bool relative = r.flags & RELATIVE;
    Quaternion q = local ? tr->localRotation() : tr->rotation();
    Vector3 e = local ? tr->localEulerAngles() : q.eulerAngles();
    if (r.flags & EULER_MODE) {
        Vector3 end = relative ? e + V3(r.b) : V3(r.b);
        Put(r.a, e);
        Put(r.b, end);
        return;
    }
    Vector3 endEuler = relative ? e + V3(r.c) : V3(r.c);
    Quaternion endQ = Quaternion::Euler(endEuler);
    float dot = Quaternion::Dot(q, endQ);
    // A quaternion and its negative are the same orientation, but a negative dot means the blend
    // would go the long way round; flipping the end takes the short way.
    if (dot < 0.0f) {
        endQ = {-endQ.x, -endQ.y, -endQ.z, -endQ.w};
        dot = -dot;
    }
    Put(r.a, q);
    Put(r.b, endQ);
    Put(r.c, endEuler);
    Put(r.d, e);
    // Rounding can bring the dot of two unit quaternions slightly above 1, where acos gives NaN.
    float theta = std::acos(std::min(dot, 1.0f));
    r.c[3] = theta;
    // Close orientations: slerp's 1/sin blows up, a normalised lerp is exact enough there.
    r.d[3] = dot > 0.9995f ? 0.0f : 1.0f / std::sin(theta);
    // The start angles may serve for the rewind only if they rebuild the very same quaternion;
    // otherwise ApplyRotation writes the quaternion itself.
    if (local && Quaternion::Euler(e) == q) r.flags |= START_EULER_EXACT;
}
}  // namespace

// Maps playhead p, in seconds across loops, to normalised time within the current loop. With a
// duration of 2 and three yoyo loops, p = 2.5 gives q = 1.25, so k = 1, u = 0.25, and the
// returning loop yields 0.75.
float LoopTime(const Record& r, float p, bool reachedEnd) {
    const bool yoyo = r.loopType == LoopType::Yoyo;
    // There is no length to divide by, so the tween is either at its start or done; an even number
    // of yoyo loops ends back at the start.
    if (r.duration <= 0.0f) {
        if (!reachedEnd) return 0.0f;
        return (yoyo && r.loops > 0 && r.loops % 2 == 0) ? 0.0f : 1.0f;
    }
    if (r.loops == 1) return reachedEnd ? 1.0f : std::clamp(p * r.invDuration, 0.0f, 1.0f);
    int k;
    float u;
    // At the exact end p / duration is a whole number: with three loops, 3 would floor to a fourth
    // loop at u = 0, so the last loop is chosen at its end instead.
    if (reachedEnd && r.loops > 0) {
        k = r.loops - 1;
        u = 1.0f;
    } else {
        float q = p * r.invDuration;
        float whole = std::floor(q);
        k = static_cast<int>(whole);
        u = q - whole;
        if (r.loops > 0 && k >= r.loops) {
            k = r.loops - 1;
            u = 1.0f;
        }
    }
    u = std::clamp(u, 0.0f, 1.0f);
    return (yoyo && (k & 1)) ? 1.0f - u : u;
}

Pool& Pool::Get() {
    static Pool pool;
    return pool;
}

float Pool::FullLength(const Record& r) {
    if (r.loops < 0) return std::numeric_limits<float>::infinity();
    return r.duration * static_cast<float>(std::max(r.loops, 1));
}

uint32_t Pool::Create(Kind kind, float duration, const Object* target, void* object) {
    if (!installed) {
        static bool warned = false;
        if (!warned) Log::Warn("tweens do not advance: engine::Tweens::Install() has not been called");
        warned = true;
    }
    if (!(duration >= 0.0f) || !std::isfinite(duration)) {
        Log::Error(Str("a tween's duration must be a finite number of seconds, not ", duration, "; using 0"));
        duration = 0.0f;
    }
    uint32_t slot;
    // A reused slot keeps its generation, which Kill or Clear raised, so handles to its former
    // tween stay dead.
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    // Must come before emplace_back, while the size is still the index the new record will get.
    slots_[slot].dense = static_cast<uint32_t>(records_.size());
    Record& r = records_.emplace_back();
    r.kind = kind;
    r.slot = slot;
    r.target = target ? target->objectId() : ObjectId{};
    r.object = object;
    r.scene = SceneManager::targetScene();
    r.duration = duration;
    r.invDuration = duration > 0.0f ? 1.0f / duration : 0.0f;
    return slot;
}

Record* Pool::Find(uint32_t slot, uint32_t generation) {
    return Alive(slot, generation) ? &At(slot) : nullptr;
}

// A separate heap block made on first need, so its address holds when records_ grows or its record
// is moved; the code that runs callbacks depends on that.
Extra& Pool::ExtraOf(Record& r) {
    if (!r.extra) r.extra = std::make_unique<Extra>();
    return *r.extra;
}

void Pool::Advance(float deltaTime, float unscaledDeltaTime) {
    // While this is above 0, killed records are not removed, which keeps the indexes of the loop
    // below valid; being a count, it also covers a pass started inside another.
    ++advancing_;
    // Index loop over the count at the start: tweens made by callbacks start next frame.
    const size_t count = records_.size();
    for (size_t i = 0; i < count; ++i) {
        Record& r = records_[i];
        if ((r.flags & (KILLED | IN_SEQUENCE | PLAYING)) != PLAYING) continue;
        if (r.target.index != 0 && !Object::Resolve(r.target)) {
            Kill(r);  // the target is gone: end quietly
            continue;
        }
        // Passes the slot, not r: a callback may grow records_ and leave r dangling.
        Step(r.slot, (r.flags & IGNORE_TIME_SCALE) ? unscaledDeltaTime : deltaTime);
    }
    --advancing_;
    if (advancing_ == 0 && killed_ > 0) Compact();
}

void Pool::Step(uint32_t slot, float dt) {
    const uint32_t generation = slots_[slot].generation;
    Record* r = &At(slot);
    if (!(r->flags & BACKWARDS)) {
        if (!(r->flags & STARTED)) {
            // The frame that ends the delay spends its remainder on the tween: with 0.1 left and a
            // dt of 0.2, the tween starts and moves on by 0.1.
            if (r->delayLeft > dt) {
                r->delayLeft -= dt;
                return;
            }
            dt -= r->delayLeft;
            r->delayLeft = 0.0f;
            Start(slot);
            // Start may run a game getter, which can kill this tween or move the records.
            if (!Alive(slot, generation)) return;
            r = &At(slot);
        }
        float p = r->position + dt;
        // Time past the end is dropped, and `end` is passed on separately because p alone cannot
        // tell a finished loop from the start of the next.
        const bool end = r->loops >= 0 && p >= FullLength(*r);
        if (end) p = FullLength(*r);
        SetPlayhead(slot, p, end, true);
        if (!Alive(slot, generation)) return;
        if (At(slot).flags & HAS_UPDATE) CallUpdate(slot);
        if (end && Alive(slot, generation)) Finish(slot);
        return;
    }
    if (!(r->flags & STARTED)) {
        r->flags &= ~PLAYING;  // still in its delay: already at its start
        return;
    }
    const float p = std::max(0.0f, r->position - dt);
    SetPlayhead(slot, p, false, true);
    if (!Alive(slot, generation)) return;
    if (At(slot).flags & HAS_UPDATE) CallUpdate(slot);
    if (!Alive(slot, generation)) return;
    if (p <= 0.0f) {
        At(slot).flags &= ~PLAYING;
        RunCallback(slot, &Extra::onRewind);
    }
}

void Pool::Start(uint32_t slot) {
    Record& r = At(slot);
    const bool relative = r.flags & RELATIVE;
    r.position = 0.0f;
    r.flags |= STARTED;
    switch (r.kind) {
        case Kind::Position:
        case Kind::LocalPosition:
        case Kind::LocalScale: {
            Transform* tr = TransformOf(r);
            Vector3 from = r.kind == Kind::Position        ? tr->position()
                           : r.kind == Kind::LocalPosition ? tr->localPosition()
                                                           : tr->localScale();
            Put(r.a, from);
            if (relative) Put(r.b, from + V3(r.b));
            break;
        }
        case Kind::PositionAxis:
        case Kind::LocalPositionAxis: {
            Transform* tr = TransformOf(r);
            Vector3 p = r.kind == Kind::PositionAxis ? tr->position() : tr->localPosition();
            // One axis is stored, and Apply reads the other two afresh, so tweens on different
            // axes of one object can run together.
            r.a[0] = p[r.axis];
            if (relative) r.b[0] += r.a[0];
            break;
        }
        case Kind::Rotation:
        case Kind::LocalRotation:
            StartRotation(r);
            break;
        case Kind::MaterialColor: {
            Color from = static_cast<Material*>(r.object)->GetColor(r.extra->property);
            Put(r.a, from);
            if (relative) Put(r.b, from + C(r.b));
            break;
        }
        case Kind::ColorAccessor: {
            Color from = r.extra->getColor();  // game code: may create tweens and move the records
            Record& now = At(slot);
            Put(now.a, from);
            if (relative) Put(now.b, from + C(now.b));
            break;
        }
        case Kind::FloatAccessor: {
            float from = r.extra->getFloat();  // game code, as above
            Record& now = At(slot);
            now.a[0] = from;
            if (relative) now.b[0] += from;
            break;
        }
        case Kind::Sequence: {
            float length = 0.0f;
            if (r.extra) {
                for (const SequenceStep& st : r.extra->steps) {
                    // Step times already include the child's delay: a child at 1 second with two
                    // loops of 0.5 ends at 2. Taking the larger length below keeps a pause placed
                    // after the last step.
                    float end = st.at;
                    if (st.slot != 0)
                        if (Record* c = Find(st.slot, st.generation)) end += FullLength(*c);
                    length = std::max(length, end);
                }
            }
            r.duration = std::max(r.duration, length);
            r.invDuration = r.duration > 0.0f ? 1.0f / r.duration : 0.0f;
            // The cursor starts before the timeline, so steps at time 0 count as passed by the
            // first move to 0.
            r.a[0] = -1.0f;
            r.loopIndex = 0;
            if (r.loops < 0 && r.duration <= 0.0f) {
                Log::Error("an endless sequence needs a length above 0 seconds; it plays once");
                r.loops = 1;
            }
            break;
        }
    }
}

void Pool::SetPlayhead(uint32_t slot, float p, bool reachedEnd, bool fire) {
    Record& r = At(slot);
    if (r.kind == Kind::Sequence) {
        SequenceSetPlayhead(slot, p, reachedEnd, fire);
        return;
    }
    if (r.loops < 0 && r.duration > 0.0f) {
        // Endless: keep the playhead small (whole periods dropped) so float time stays exact.
        float period = r.loopType == LoopType::Yoyo ? 2.0f * r.duration : r.duration;
        // A yoyo's period is two loops, which keeps its direction: with a duration of 1, p = 5.25
        // becomes 1.25, still in a returning loop.
        if (p >= period) p -= period * std::floor(p / period);
    }
    // Stored before Apply, since a setter may move the records and leave r dangling.
    r.position = p;
    Apply(r, LoopTime(r, p, reachedEnd));
}

void Pool::Apply(Record& r, float u) {
    const float e = (u <= 0.0f || u >= 1.0f) ? u : Easing::Evaluate(r.ease, u);
    switch (r.kind) {
        case Kind::Position:
            TransformOf(r)->SetPosition(LerpV3(r.a, r.b, u, e));
            break;
        case Kind::LocalPosition:
            TransformOf(r)->SetLocalPosition(LerpV3(r.a, r.b, u, e));
            break;
        case Kind::LocalScale:
            TransformOf(r)->SetLocalScale(LerpV3(r.a, r.b, u, e));
            break;
        case Kind::PositionAxis: {
            Transform* tr = TransformOf(r);
            Vector3 p = tr->position();
            p[r.axis] = LerpF(r.a[0], r.b[0], u, e);
            tr->SetPosition(p);
            break;
        }
        case Kind::LocalPositionAxis: {
            Transform* tr = TransformOf(r);
            Vector3 p = tr->localPosition();
            p[r.axis] = LerpF(r.a[0], r.b[0], u, e);
            tr->SetLocalPosition(p);
            break;
        }
        case Kind::Rotation:
        case Kind::LocalRotation:
            ApplyRotation(r, u, e);
            break;
        case Kind::MaterialColor:
            static_cast<Material*>(r.object)->SetColor(r.extra->property, LerpC(r.a, r.b, u, e));
            break;
        case Kind::ColorAccessor:
            // The Extra does not move when records do, so the setter may create tweens.
            r.extra->setColor(LerpC(r.a, r.b, u, e));
            break;
        case Kind::FloatAccessor:
            r.extra->setFloat(LerpF(r.a[0], r.b[0], u, e));
            break;
        case Kind::Sequence:
            break;
    }
}

// Finds the loop that p falls in, plays out the loop ends between the last loop and that one, then
// moves the cursor to its place. With length 2 in Restart mode, going from 1.5 to 4.5 visits 2,
// jumps to -1, visits 2, jumps to -1 and stops at 0.5, so the steps of the loop in between still
// run.
void Pool::SequenceSetPlayhead(uint32_t slot, float p, bool reachedEnd, bool fire) {
    const uint32_t generation = slots_[slot].generation;
    Record* r = &At(slot);
    r->position = p;
    const float length = r->duration;
    const bool yoyo = r->loopType == LoopType::Yoyo;
    if (length <= 0.0f) {
        // An instant timeline: "before" (-1) and "done" (0). Each loop replays it.
        if (!reachedEnd) {
            SequenceGoTo(slot, -1.0f, fire);
            return;
        }
        int loops = std::max(r->loops, 1);
        for (int k = 0; k < loops && Alive(slot, generation); ++k) {
            if (k > 0) SequenceGoTo(slot, -1.0f, false);
            SequenceGoTo(slot, 0.0f, fire);
        }
        return;
    }
    int target;
    float local;
    if (reachedEnd && r->loops > 0) {
        target = r->loops - 1;
        local = length;
    } else {
        float whole = std::floor(p / length);
        target = static_cast<int>(whole);
        local = p - whole * length;
        if (r->loops > 0 && target >= r->loops) {
            target = r->loops - 1;
            local = length;
        }
    }
    local = std::clamp(local, 0.0f, length);
    // Odd yoyo loops run the timeline in reverse: with a length of 4, p = 5 is loop 1 at local 1,
    // so the cursor goes to 3.
    const float s = (yoyo && (target & 1)) ? length - local : local;

    int k = r->loopIndex;
    int wraps = 0;
    while (k < target) {  // forwards over loop ends
        SequenceGoTo(slot, (yoyo && (k & 1)) ? 0.0f : length, fire);
        if (!Alive(slot, generation)) return;
        ++k;
        // To -1 and not 0, so that steps at time 0 are passed again even if the next move is to 0
        // exactly.
        if (!yoyo) SequenceGoTo(slot, -1.0f, false);  // restart: back to the beginning, quietly
        At(slot).loopIndex = k;
        if (++wraps > MAX_LOOP_WRAPS_PER_STEP) k = At(slot).loopIndex = target;
    }
    while (k > target) {  // backwards over loop starts
        SequenceGoTo(slot, (yoyo && (k & 1)) ? length : 0.0f, fire);
        if (!Alive(slot, generation)) return;
        --k;
        if (!yoyo) SequenceGoTo(slot, length, false);  // to the end of the loop before, quietly
        At(slot).loopIndex = k;
        if (++wraps > MAX_LOOP_WRAPS_PER_STEP) k = At(slot).loopIndex = target;
    }
    SequenceGoTo(slot, s, fire);
    if (!Alive(slot, generation)) return;
    r = &At(slot);
    if (r->loops < 0 && r->loopIndex >= 2) {
        // Endless: drop whole pairs of loops (the parity decides a yoyo's direction).
        int drop = r->loopIndex & ~1;
        // Index and position drop by the same number of loops, or the next call would see a false
        // loop crossing: index 5 becomes 1 and the position loses 4 lengths.
        r->loopIndex -= drop;
        r->position -= static_cast<float>(drop) * length;
    }
}

// Moves the timeline cursor from a[0] to s and brings the steps in line with it. With `fire` false
// the children's values still move, but step callbacks, updates and completions stay silent.
void Pool::SequenceGoTo(uint32_t slot, float s, bool fire) {
    const uint32_t generation = slots_[slot].generation;
    Record& seq = At(slot);
    const float last = seq.a[0];
    if (s == last) return;
    const bool forwards = s > last;
    seq.a[0] = s;
    // The Extra stays put while the pass runs (compaction waits for its end) and a started
    // sequence takes no new steps, so `steps` is stable across the calls below.
    Extra* x = seq.extra.get();
    if (!x) return;
    const size_t n = x->steps.size();
    for (size_t j = 0; j < n; ++j) {
        // Backwards goes last step first, so where two tweens move the same value the earlier one
        // is applied last and wins.
        SequenceStep& st = x->steps[forwards ? j : n - 1 - j];
        if (st.slot == 0) {
            // `fired` is set even on a silent move, so a callback passed quietly does not run
            // later in the same loop; moving back over its time arms it again.
            if (forwards && !st.fired && st.at <= s) {
                st.fired = true;
                if (fire && st.callback) {
                    st.callback();
                    if (!Alive(slot, generation)) return;
                }
            } else if (!forwards && st.fired && st.at >= s) {
                st.fired = false;
            }
            continue;
        }
        Record* c = Find(st.slot, st.generation);
        if (!c) continue;
        if (c->target.index != 0 && !Object::Resolve(c->target)) {
            Kill(*c);  // its object is gone; the rest of the sequence plays on
            continue;
        }
        const float total = FullLength(*c);
        const bool reached = s >= st.at + total;
        const float local = std::clamp(s - st.at, 0.0f, total);
        if (!(c->flags & STARTED)) {
            // A child not yet started has nothing to undo, and waits until the cursor reaches its
            // time; its start values are thus read after earlier steps have moved.
            if (!forwards || s < st.at) continue;
            Start(st.slot);
            if (!Alive(slot, generation)) return;
            if (!Alive(st.slot, st.generation)) continue;
            c = &At(st.slot);
            c->position = -1.0f;  // force the first apply
        }
        const bool wasComplete = c->flags & COMPLETE;
        // Skips children that stand still. The second test matters for a child of zero length,
        // whose local time is 0 both before and after it is reached.
        if (local == c->position && reached == wasComplete) continue;
        if (reached) {
            c->flags |= COMPLETE;
        } else {
            c->flags &= ~COMPLETE;
        }
        SetPlayhead(st.slot, local, reached, fire);
        if (!Alive(slot, generation)) return;
        if (!Alive(st.slot, st.generation) || !fire) continue;
        if (At(st.slot).flags & HAS_UPDATE) CallUpdate(st.slot);
        if (reached && !wasComplete && Alive(st.slot, st.generation))
            RunCallback(st.slot, &Extra::onComplete);
        if (!Alive(slot, generation)) return;
    }
}

void Pool::Finish(uint32_t slot) {
    Record& r = At(slot);
    r.flags |= COMPLETE;
    r.flags &= ~PLAYING;
    // Killed before its callback runs, so the callback may start a tween of the same id without
    // this one being caught by PlayBackwards or Kill. Its Extra lives until the pass ends.
    if (r.flags & AUTO_KILL) Kill(r);
    RunCallback(slot, &Extra::onComplete);
}

void Pool::CallUpdate(uint32_t slot) {
    RunCallback(slot, &Extra::onUpdate);
}

void Pool::RunCallback(uint32_t slot, std::function<void()> Extra::*which) {
    Extra* x = At(slot).extra.get();
    if (!x || !(x->*which)) return;
    // Run a moved-out copy: the callback may replace or clear its own slot.
    std::function<void()> fn = std::move(x->*which);
    x->*which = nullptr;
    fn();
    // Put back for the next loop or replay unless the callback installed another.
    if (!(x->*which)) x->*which = std::move(fn);
}

// Takes effect at once for handles, through the raised generation, while the record keeps its
// place so that a running pass is not disturbed. Calling it twice counts once, which keeps killed_
// exact.
void Pool::Kill(Record& r) {
    if (r.flags & KILLED) return;
    r.flags |= KILLED;
    r.flags &= ~PLAYING;
    ++slots_[r.slot].generation;
    ++killed_;
    if (r.kind == Kind::Sequence && r.extra) {
        for (const SequenceStep& st : r.extra->steps)
            if (st.slot != 0)
                if (Record* c = Find(st.slot, st.generation)) Kill(*c);
    }
}

void Pool::Clear() {
    if (advancing_ > 0) {
        // A pass is running over records_, so they are flagged here and Advance compacts at its
        // end.
        for (Record& r : records_)
            Kill(r);
        return;
    }
    // Slots are kept and generations raised, so handles from before the clear stay dead; killed
    // records had theirs raised already.
    for (Record& r : records_)
        if (!(r.flags & KILLED)) ++slots_[r.slot].generation;
    records_.clear();
    freeSlots_.clear();
    // Pushed from high to low because Create takes from the back: slot 1 is handed out first, and
    // slot 0 stays unused.
    for (uint32_t i = static_cast<uint32_t>(slots_.size()) - 1; i >= 1; --i)
        freeSlots_.push_back(i);
    killed_ = 0;
}

void Pool::OnSceneUnloaded(const Scene& scene) {
    for (Record& r : records_) {
        if (r.flags & KILLED) continue;
        // A targeted tween depends on its target and not on the scene, so one whose object
        // survives the unload plays on. This needs the scene's destroyed objects to have stopped
        // resolving by now.
        if (r.target.index != 0) {
            if (!Object::Resolve(r.target)) Kill(r);
        } else if (!(r.flags & IN_SEQUENCE) && r.scene == &scene) {
            Kill(r);
        }
    }
    if (advancing_ == 0 && killed_ > 0) Compact();
    FROSTMILL_EXPECT_VALID("tween pool", Validate());
}

void Pool::PlayBackwards(Record& r) {
    // Needed for a tween of zero duration, which completes at position 0 and would otherwise look
    // as if already at its start.
    const bool wasComplete = r.flags & COMPLETE;
    r.flags |= BACKWARDS;
    r.flags &= ~COMPLETE;
    if ((r.flags & STARTED) && (r.position > 0.0f || wasComplete)) {
        r.flags |= PLAYING;
    } else {
        r.flags &= ~PLAYING;  // at its start already
    }
}

void Pool::PlayForward(Record& r) {
    r.flags &= ~BACKWARDS;
    if (!(r.flags & COMPLETE)) r.flags |= PLAYING;
}

bool Pool::AddToSequence(Record& sequence, uint32_t childSlot, uint32_t childGeneration, float at,
                         const char* operation) {
    auto refuse = [&](const char* why) {
        Log::Error(Str("Sequence::", operation, ": ", why));
        return false;
    };
    if (sequence.flags & STARTED) return refuse("the sequence has already started");
    if (!(at >= 0.0f) || !std::isfinite(at))
        return refuse("the time must be a finite number of seconds, 0 or more");
    Record* child = Find(childSlot, childGeneration);
    if (!child) return refuse("the tween is no longer alive");
    if (child == &sequence) return refuse("a sequence cannot contain itself");
    if (child->flags & IN_SEQUENCE) return refuse("the tween is already in a sequence");
    if (child->flags & STARTED) return refuse("the tween has already started");
    // A sequence placed inside one of its own descendants would make a loop.
    for (Record* up = &sequence; up && up->extra && (up->flags & IN_SEQUENCE);
         up = Find(up->extra->parentSlot, up->extra->parentGeneration)) {
        // Walks up the parents. With C in B and B in A, adding A to C finds B's parent to be A and
        // is refused.
        if (up->extra->parentSlot == childSlot) return refuse("the sequence is inside that tween");
    }
    if (child->loops < 0) {
        Log::Error(Str("Sequence::", operation,
                       ": a tween inside a sequence cannot loop without end; it plays once"));
        child->loops = 1;
    }
    child->flags |= IN_SEQUENCE;
    child->flags &= ~PLAYING;
    Extra& cx = ExtraOf(*child);
    cx.parentSlot = sequence.slot;
    cx.parentGeneration = slots_[sequence.slot].generation;
    // The child's delay becomes part of its start time: at 1 with a 0.5 delay and two loops of 2
    // seconds, it runs from 1.5 to 5.5.
    const float start = at + child->delay;
    const float end = start + FullLength(*child);
    Extra& x = ExtraOf(sequence);
    SequenceStep step;
    step.at = start;
    step.slot = childSlot;
    step.generation = childGeneration;
    auto pos = std::upper_bound(x.steps.begin(), x.steps.end(), start,
                                [](float t, const SequenceStep& s) { return t < s.at; });
    x.steps.insert(pos, std::move(step));
    x.lastPlacedAt = at;
    sequence.duration = std::max(sequence.duration, end);
    sequence.invDuration = sequence.duration > 0.0f ? 1.0f / sequence.duration : 0.0f;
    return true;
}

// Closes the gaps left by killed records and frees their slots, keeping the others in order. It
// moves records and destroys Extras, so it must not run during a pass.
void Pool::Compact() {
    size_t w = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].flags & KILLED) {
            freeSlots_.push_back(records_[i].slot);
            continue;
        }
        if (w != i) records_[w] = std::move(records_[i]);
        slots_[records_[w].slot].dense = static_cast<uint32_t>(w);
        ++w;
    }
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(w), records_.end());
    killed_ = 0;
}

// Returns the first broken rule as text, or an empty string. Checks that slots and records point
// at one another, that a slot other than 0 is either owned or free exactly once, and that
// sequences and their live children name each other.
std::string Pool::Validate() const {
    if (slots_.empty()) return "slot 0 (never used) is missing";
    enum : uint8_t { UNSEEN, OWNED, FREE };
    std::vector<uint8_t> use(slots_.size(), UNSEEN);
    size_t killed = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (r.slot == 0 || r.slot >= slots_.size())
            return Str("record ", i, " has slot ", r.slot, ", outside 1..", slots_.size() - 1);
        if (use[r.slot] != UNSEEN) return Str("slot ", r.slot, " belongs to two records");
        use[r.slot] = OWNED;
        if (slots_[r.slot].dense != i)
            return Str("slot ", r.slot, " points at record ", slots_[r.slot].dense, ", not at its record ",
                       i);
        if (r.flags & KILLED) {
            ++killed;
            if (r.flags & PLAYING) return Str("the killed record of slot ", r.slot, " still plays");
        }
    }
    if (killed != killed_) return Str(killed, " records are flagged killed but the pool counts ", killed_);
    for (uint32_t s : freeSlots_) {
        if (s == 0 || s >= slots_.size())
            return Str("the free list holds slot ", s, ", outside 1..", slots_.size() - 1);
        if (use[s] == OWNED) return Str("slot ", s, " is in the free list and belongs to a record");
        if (use[s] == FREE) return Str("slot ", s, " is in the free list twice");
        use[s] = FREE;
    }
    for (size_t s = 1; s < slots_.size(); ++s)
        if (use[s] == UNSEEN) return Str("slot ", s, " belongs to no record and is not in the free list");
    // A handle reads as alive when its generation is its slot's; that must mean a live record.
    auto readsAlive = [&](uint32_t slot, uint32_t generation) {
        return slot < slots_.size() && slots_[slot].generation == generation;
    };
    auto liveRecord = [&](uint32_t slot) -> const Record* {
        if (slot >= slots_.size() || use[slot] != OWNED) return nullptr;
        const Record& r = records_[slots_[slot].dense];
        return (r.flags & KILLED) ? nullptr : &r;
    };
    for (const Record& r : records_) {
        if (r.flags & KILLED) continue;
        if ((r.flags & IN_SEQUENCE) && !r.extra)
            return Str("the tween in slot ", r.slot, " is in a sequence but does not name it");
        if (!r.extra) continue;
        for (const SequenceStep& st : r.extra->steps) {
            if (st.slot == 0 || !readsAlive(st.slot, st.generation)) continue;
            const Record* child = liveRecord(st.slot);
            if (!child)
                return Str("a step of the sequence in slot ", r.slot, " reads as alive on ",
                           use[st.slot] == FREE ? "freed" : "killed", " slot ", st.slot);
            if (!(child->flags & IN_SEQUENCE) || !child->extra || child->extra->parentSlot != r.slot)
                return Str("the tween in slot ", st.slot, " is a step of the sequence in slot ", r.slot,
                           " but does not name it as its sequence");
        }
        if (!(r.flags & IN_SEQUENCE)) continue;
        const uint32_t parent = r.extra->parentSlot;
        const Record* sequence = readsAlive(parent, r.extra->parentGeneration) ? liveRecord(parent) : nullptr;
        if (!sequence)
            return Str("the tween in slot ", r.slot, " is live but its sequence (slot ", parent, ") is gone");
        // The reverse of the check above: naming a parent is not enough, the parent must also hold
        // a step for this tween, or nothing would play it.
        const bool listed =
            sequence->extra && std::any_of(sequence->extra->steps.begin(), sequence->extra->steps.end(),
                                           [&](const SequenceStep& st) {
                                               return st.slot == r.slot && readsAlive(st.slot, st.generation);
                                           });
        if (!listed)
            return Str("the tween in slot ", r.slot, " names the sequence in slot ", parent,
                       ", which does not list it");
    }
    return {};
}

}  // namespace engine::tween_internal
