/*
 * Turns calls on a handle into edits of the pooled record it names. A call first looks the record
 * up by slot and generation and does nothing, or returns a neutral value, when it is gone. Simple
 * settings go straight into the record's flags and fields, while direction changes, kills and
 * sequence placement are passed to the Pool. Settings already used up by the start or by placement
 * in a sequence are refused with a logged error.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/tween/tween_pool.hpp"

namespace engine {

using tween_internal::Extra;
using tween_internal::Kind;
using tween_internal::Pool;
using tween_internal::Record;
namespace flag = tween_internal;

namespace {
// The pointer goes into the pool's record array, which creating a tween can move, so look it up
// again after any game callback instead of keeping it.
Record* Live(uint32_t slot, uint32_t generation) {
    return Pool::Get().Find(slot, generation);
}

bool IsBoundToObject(Kind kind) {
    return kind != Kind::MaterialColor && kind != Kind::ColorAccessor && kind != Kind::FloatAccessor &&
           kind != Kind::Sequence;
}

// Playback of a tween inside a sequence belongs to the sequence.
bool Controllable(Record& r, const char* what) {
    if (!(r.flags & flag::IN_SEQUENCE)) return true;
    Log::Error(Str("Tween::", what, ": a tween inside a sequence is played by its sequence"));
    return false;
}
}  // namespace

bool TweenHandle::IsAlive() const {
    return Live(slot_, generation_) != nullptr;
}

bool TweenHandle::IsPlaying() const {
    Record* r = Live(slot_, generation_);
    return r && (r->flags & flag::PLAYING);
}

bool TweenHandle::IsComplete() const {
    Record* r = Live(slot_, generation_);
    return r && (r->flags & flag::COMPLETE);
}

bool TweenHandle::IsBackwards() const {
    Record* r = Live(slot_, generation_);
    return r && (r->flags & flag::BACKWARDS);
}

bool TweenHandle::HasStarted() const {
    Record* r = Live(slot_, generation_);
    return r && (r->flags & flag::STARTED);
}

float TweenHandle::Elapsed() const {
    Record* r = Live(slot_, generation_);
    // The pool uses a position of -1 as a marker while a sequence starts a child; the clamp keeps
    // it from reading as negative time.
    return r ? std::max(r->position, 0.0f) : 0.0f;
}

float TweenHandle::Duration() const {
    Record* r = Live(slot_, generation_);
    return r ? r->duration : 0.0f;
}

std::string TweenHandle::Id() const {
    Record* r = Live(slot_, generation_);
    return r && r->extra ? r->extra->id : std::string();
}

void TweenHandle::PlayBackwards() {
    if (Record* r = Live(slot_, generation_))
        if (Controllable(*r, "PlayBackwards")) Pool::Get().PlayBackwards(*r);
}

void TweenHandle::PlayForward() {
    if (Record* r = Live(slot_, generation_))
        if (Controllable(*r, "PlayForward")) Pool::Get().PlayForward(*r);
}

void TweenHandle::Pause() {
    if (Record* r = Live(slot_, generation_))
        if (Controllable(*r, "Pause")) r->flags &= ~flag::PLAYING;
}

void TweenHandle::Play() {
    Record* r = Live(slot_, generation_);
    if (!r || !Controllable(*r, "Play")) return;
    // Backwards there is somewhere to go until the playhead is back at 0, forwards until the tween
    // is complete: one rewound to 0 stays stopped here and needs PlayForward.
    bool somewhereToGo = (r->flags & flag::BACKWARDS) ? (r->flags & flag::STARTED) && r->position > 0.0f
                                                      : !(r->flags & flag::COMPLETE);
    if (somewhereToGo) r->flags |= flag::PLAYING;
}

// Not guarded by Controllable: a tween inside a sequence can be killed on its own, and the
// sequence then passes over its step.
void TweenHandle::Kill() {
    if (Record* r = Live(slot_, generation_)) Pool::Get().Kill(*r);
}

void TweenHandle::SetIdImpl(std::string_view id) {
    if (Record* r = Live(slot_, generation_)) Pool::Get().ExtraOf(*r).id = std::string(id);
}

void TweenHandle::SetDelayImpl(float seconds) {
    Record* r = Live(slot_, generation_);
    if (!r) return;
    // Written as a negated >= so that NaN, which fails that comparison, is refused too; infinity
    // needs the second test.
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
        Log::Error(
            Str("Tween::SetDelay: the delay must be a finite number of seconds, 0 or more, not ", seconds));
        return;
    }
    // By then the delay has been used: Step has counted delayLeft down, or AddToSequence has added
    // the delay to the step's start time.
    if (r->flags & (flag::STARTED | flag::IN_SEQUENCE)) {
        Log::Error("Tween::SetDelay: give the delay before the tween starts or is added to a sequence");
        return;
    }
    r->delay = r->delayLeft = seconds;
}

void TweenHandle::SetLoopsImpl(int count, LoopType type) {
    Record* r = Live(slot_, generation_);
    if (!r) return;
    if (count < -1) {
        Log::Error(
            Str("Tween::SetLoops: ", count, " is not a loop count (use -1 for endless); playing once"));
        count = 1;
    }
    // The sequence's length was worked out from the loop count at placement, so a later change
    // would no longer fit it.
    if (r->flags & flag::IN_SEQUENCE) {
        Log::Error("Tween::SetLoops: give the loops before the tween is added to a sequence");
        return;
    }
    r->loops = count == 0 ? 1 : count;
    r->loopType = type;
}

void TweenHandle::SetAutoKillImpl(bool autoKill) {
    Record* r = Live(slot_, generation_);
    if (!r) return;
    if (autoKill) {
        // Pool::Finish reads this flag at the moment of completion, so setting it on a tween
        // already standing complete does not remove it.
        r->flags |= flag::AUTO_KILL;
    } else {
        r->flags &= ~flag::AUTO_KILL;
    }
}

void TweenHandle::SetIgnoreTimeScaleImpl(bool ignore) {
    Record* r = Live(slot_, generation_);
    if (!r) return;
    if (ignore) {
        r->flags |= flag::IGNORE_TIME_SCALE;
    } else {
        r->flags &= ~flag::IGNORE_TIME_SCALE;
    }
}

void TweenHandle::SetTargetImpl(const Object* target) {
    Record* r = Live(slot_, generation_);
    if (!r) return;
    if (IsBoundToObject(r->kind)) {
        // The transform pointer is only safe while its own object lives.
        Log::Error("Tween::SetTarget: a transform tween's target is its object and cannot change");
        return;
    }
    r->target = target ? target->objectId() : ObjectId{};
}

void TweenHandle::OnCompleteImpl(std::function<void()> callback) {
    if (Record* r = Live(slot_, generation_)) Pool::Get().ExtraOf(*r).onComplete = std::move(callback);
}

void TweenHandle::OnUpdateImpl(std::function<void()> callback) {
    Record* r = Live(slot_, generation_);
    if (!r) return;
    // The flag spares the pool a callback lookup on tweens without an update; it must be set
    // before the move below empties `callback`.
    if (callback) {
        r->flags |= flag::HAS_UPDATE;
    } else {
        r->flags &= ~flag::HAS_UPDATE;
    }
    Pool::Get().ExtraOf(*r).onUpdate = std::move(callback);
}

void TweenHandle::OnRewindImpl(std::function<void()> callback) {
    if (Record* r = Live(slot_, generation_)) Pool::Get().ExtraOf(*r).onRewind = std::move(callback);
}

void TweenHandle::SetEaseImpl(Ease ease) {
    // The curve is read whenever a value is applied, so a change in mid-play can make the value
    // jump.
    if (Record* r = Live(slot_, generation_)) r->ease = ease;
}

void TweenHandle::SetRelativeImpl(bool relative) {
    Record* r = Live(slot_, generation_);
    if (!r) return;
    // Start adds the starting value to the end value once, so the flag means nothing afterwards.
    if (r->flags & flag::STARTED) {
        Log::Error("Tween::SetRelative: the tween has started; its values are fixed");
        return;
    }
    if (relative) {
        r->flags |= flag::RELATIVE;
    } else {
        r->flags &= ~flag::RELATIVE;
    }
}

// The current length is the end of everything placed so far. On a 2 second sequence, a 1 second
// tween with a 0.5 second delay starts at 2.5 and the length becomes 3.5.
Sequence& Sequence::Append(const TweenHandle& tween) {
    if (Record* r = Live(slot_, generation_))
        Pool::Get().AddToSequence(*r, tween.slot_, tween.generation_, r->duration, "Append");
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    if (Record* r = Live(slot_, generation_)) {
        // lastPlacedAt is the time asked for, before the earlier tween's own delay; intervals and
        // callbacks do not change it.
        float at = r->extra ? r->extra->lastPlacedAt : 0.0f;
        Pool::Get().AddToSequence(*r, tween.slot_, tween.generation_, at, "Join");
    }
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const TweenHandle& tween) {
    if (Record* r = Live(slot_, generation_))
        Pool::Get().AddToSequence(*r, tween.slot_, tween.generation_, atSeconds, "Insert");
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    Record* r = Live(slot_, generation_);
    if (!r) return *this;
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
        Log::Error(
            Str("Sequence::AppendInterval: the pause must be a finite number of seconds, not ", seconds));
        return *this;
    }
    if (r->flags & flag::STARTED) {
        Log::Error("Sequence::AppendInterval: the sequence has already started");
        return *this;
    }
    r->duration += seconds;
    r->invDuration = r->duration > 0.0f ? 1.0f / r->duration : 0.0f;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (Record* r = Live(slot_, generation_)) InsertCallback(r->duration, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    Record* r = Live(slot_, generation_);
    if (!r) return *this;
    if (!(atSeconds >= 0.0f) || !std::isfinite(atSeconds)) {
        Log::Error(
            Str("Sequence::InsertCallback: the time must be a finite number of seconds, not ", atSeconds));
        return *this;
    }
    if (r->flags & flag::STARTED) {
        Log::Error("Sequence::InsertCallback: the sequence has already started");
        return *this;
    }
    Extra& x = Pool::Get().ExtraOf(*r);
    // No slot is set, because the pool takes a step with slot 0 for a callback.
    tween_internal::SequenceStep step;
    step.at = atSeconds;
    step.callback = std::move(callback);
    // Steps stay sorted by time, and upper_bound puts a newcomer behind those with an equal time,
    // so calls placed at the same moment run in the order they were added.
    auto pos = std::upper_bound(x.steps.begin(), x.steps.end(), atSeconds,
                                [](float t, const tween_internal::SequenceStep& s) { return t < s.at; });
    x.steps.insert(pos, std::move(step));
    r->duration = std::max(r->duration, atSeconds);
    r->invDuration = r->duration > 0.0f ? 1.0f / r->duration : 0.0f;
    return *this;
}

}  // namespace engine
