/*
 * Plays one main clip, possibly after a delay, plus overlapping one-shots, and keeps their time
 * itself. A running voice stands at its offset plus the time since startedAt; a paused one stands
 * at its offset alone. One paused flag covers the main voice, the delay and the one-shots
 * together. Advance, called once a frame, starts due delays and drops ended voices, while the
 * backend is merely told what to sound. A pending delay and an active main voice do not occur
 * together.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {
double Now() {
    return Time::unscaledTime();
}
// Clock readings are sums of float frame steps; a hair of slack keeps "due at 0.5 s" from slipping
// a frame because of rounding.
constexpr double CLOCK_SLACK = 1e-6;
}  // namespace

AudioSource::AudioSource() {
    Audio::Track(this);
}

AudioSource::~AudioSource() {
    StopAll();
    Audio::Untrack(this);
}

std::string AudioSource::SourceName() const {
    return gameObject() ? gameObject()->name : std::string();
}

bool AudioSource::CanPlay(const char* what) const {
    if (!isActiveAndEnabled()) {
        Log::Warn(Str("audio source \"", SourceName(), "\": cannot ", what, " while disabled or inactive"));
        return false;
    }
    return true;
}

// The result is not wrapped for loops, so it can exceed the clip's length; time() and Rebind take
// the remainder themselves.
double AudioSource::Position(const Voice& v, double now) const {
    return paused_ ? v.offset : v.offset + std::max(0.0, now - v.startedAt);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    clip_ = std::move(clip);
    // A pending delay is kept and will start the new clip, as StartMain reads clip_ when it runs.
    StopVoice(main_);
    // With nothing left to hold, a paused flag left set would make the next Play merely resume and
    // start no sound.
    if (paused_ && !pending_ && oneShots_.empty()) paused_ = false;
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    ApplyVolume();
}

void AudioSource::ApplyVolume() {
    if (main_.active) Audio::backend().SetVolume(main_.id, EffectiveVolume(main_.scale));
    for (auto& v : oneShots_)
        Audio::backend().SetVolume(v.id, EffectiveVolume(v.scale));
}

// Overwrites main_ without stopping it, so callers must have stopped any earlier voice. The voice
// counts as active even if the backend returns 0, so a clip that cannot be heard still runs to its
// end on the source's clock.
void AudioSource::StartMain(double offset) {
    main_ = Voice{};
    if (!clip_) return;
    main_.clip = clip_;
    main_.loop = loop_;
    main_.offset = offset;
    main_.startedAt = Now();
    main_.active = true;
    main_.id = Audio::backend().Start({SourceName(), clip_, EffectiveVolume(1), loop_, offset, false});
}

void AudioSource::StopVoice(Voice& v) {
    if (v.active && v.id) Audio::backend().Stop(v.id);
    v = Voice{};
}

void AudioSource::StopAll() {
    pending_ = false;
    paused_ = false;
    StopVoice(main_);
    for (auto& v : oneShots_)
        StopVoice(v);
    oneShots_.clear();
}

void AudioSource::Play() {
    if (!CanPlay("play")) return;
    // On a paused source Play resumes everything held, including the rest of a delay, instead of
    // starting from the beginning.
    if (paused_) {
        UnPause();
        return;
    }
    pending_ = false;
    StopVoice(main_);
    StartMain(0);
}

void AudioSource::PlayDelayed(float delaySeconds) {
    if (!CanPlay("play")) return;
    // Advance does nothing while paused, so a new delay would not come due without this.
    if (paused_) UnPause();
    StopVoice(main_);
    pending_ = false;
    if (delaySeconds <= 0) {
        StartMain(0);
        return;
    }
    pending_ = true;
    pendingDue_ = Now() + delaySeconds;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip) {
        Log::Warn(Str("audio source \"", SourceName(), "\": PlayOneShot without a clip"));
        return;
    }
    if (!CanPlay("play a one-shot")) return;
    UnPause();  // a one-shot is meant to be heard: what was held goes on with it
    Voice v;
    v.clip = clip;
    v.scale = std::max(0.0f, volumeScale);
    v.startedAt = Now();
    v.active = true;
    v.id = Audio::backend().Start({SourceName(), clip, EffectiveVolume(v.scale), false, 0, true});
    oneShots_.push_back(std::move(v));
}

// Positions are stored before the flag is set, because Position ignores elapsed time once paused_
// is true. A voice started at 10.0 and paused at 11.2 keeps offset 1.2; resumed at 20.0, it stands
// at 1.7 when the clock reads 20.5.
void AudioSource::Pause() {
    if (paused_) return;
    if (!main_.active && !pending_ && oneShots_.empty()) return;  // nothing to hold
    double now = Now();
    if (main_.active) {
        main_.offset = Position(main_, now);
        Audio::backend().Pause(main_.id);
    }
    for (auto& v : oneShots_) {
        v.offset = Position(v, now);
        Audio::backend().Pause(v.id);
    }
    // The delay is held as time left: due at 15.0 and paused at 14.2, it keeps 0.8 s, which
    // UnPause adds to the clock at that moment.
    if (pending_) pendingRemaining_ = std::max(0.0, pendingDue_ - now);
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    double now = Now();
    if (main_.active) {
        main_.startedAt = now;
        Audio::backend().Resume(main_.id);
    }
    for (auto& v : oneShots_) {
        v.startedAt = now;
        Audio::backend().Resume(v.id);
    }
    if (pending_) pendingDue_ = now + pendingRemaining_;
}

void AudioSource::Stop() {
    StopAll();
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    // A delay still waiting counts as playing although nothing sounds yet.
    return main_.active || pending_ || !oneShots_.empty();
}

float AudioSource::time() const {
    if (!main_.active || !main_.clip) return 0;
    double pos = Position(main_, Now());
    double length = main_.clip->length();
    // A looping voice at 7.25 s in a 3 s clip reports 1.25. Other voices are capped at the length
    // below, since one may be past its end until the next Advance.
    if (main_.loop) pos = std::fmod(pos, length);
    return static_cast<float>(std::min(pos, length));
}

// Seeks by stopping the main voice and starting a new one at the offset, as a backend has no seek
// call. If the source was paused, the new voice is paused at once; one-shots are left as they are.
void AudioSource::SetTime(float seconds) {
    if (!main_.active || !main_.clip) return;
    double length = main_.clip->length();
    double offset = std::clamp(static_cast<double>(seconds), 0.0, length);
    bool wasPaused = paused_;
    Audio::backend().Stop(main_.id);
    paused_ = false;
    StartMain(offset);
    if (wasPaused) {
        main_.offset = offset;
        Audio::backend().Pause(main_.id);
        paused_ = true;
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    StopAll();
}

void AudioSource::OnDestroy() {
    StopAll();
}

void AudioSource::Advance(double now) {
    // Returning here keeps held delays and voices from running out during a pause.
    if (paused_) return;
    if (pending_ && now + CLOCK_SLACK >= pendingDue_) {
        pending_ = false;
        StartMain(0);
    }
    auto ended = [&](const Voice& v) {
        return v.active && !v.loop && Position(v, now) + CLOCK_SLACK >= v.clip->length();
    };
    if (ended(main_)) {
        // Release, unlike Stop, lets the backend finish the sound by itself, so the slack in the
        // test does not cut off its tail.
        Audio::backend().Release(main_.id);
        main_ = Voice{};
    }
    std::erase_if(oneShots_, [&](const Voice& v) {
        if (!ended(v)) return false;
        Audio::backend().Release(v.id);
        return true;
    });
}

// Ids from the previous backend mean nothing to the new one, so each active voice is started again
// at its present position and gets a new id. A pending delay has no voice yet and needs no work.
void AudioSource::Rebind() {
    double now = Now();
    auto restart = [&](Voice& v, bool oneShot) {
        if (!v.active) return;
        double pos = Position(v, now);
        v.offset = pos;
        v.startedAt = now;
        v.id = Audio::backend().Start({SourceName(), v.clip, EffectiveVolume(v.scale), v.loop,
                                       v.loop ? std::fmod(pos, v.clip->length()) : pos, oneShot});
        // Start begins sounding, so a held voice must be paused again straight away.
        if (paused_) Audio::backend().Pause(v.id);
    };
    restart(main_, false);
    for (auto& v : oneShots_)
        restart(v, true);
}

}  // namespace engine
