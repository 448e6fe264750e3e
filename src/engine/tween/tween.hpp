#pragma once
// Handles to live tweens and sequences, and their fluent settings.
//
// A handle is a slot index and a generation, like the object handles of the core: it is cheap to
// copy and safe to keep. Once its tween is killed (by id, by target, by auto-kill on completion,
// by its target's destruction or a scene unload) the handle reads as dead and every call on it
// does nothing.
//
// Settings are meant to be given in the statement that creates the tween, before it first
// advances (tweens advance in the Tweens frame stage):
//
//     Tweens::LocalRotate(lid, {-120, 0, 0}, 0.8f).SetRelative().SetId("Open").SetAutoKill(false);
//
// Start values ("from where it is") are read when the tween starts, after its delay.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/object.hpp"
#include "engine/tween/ease.hpp"

namespace engine {

/// How a tween with several loops repeats: from the start each time, or back and forth.
enum class LoopType : uint8_t { Restart, Yoyo };

/// How a rotation tween turns. Shortest takes the shorter way between the two orientations;
/// Euler interpolates the Euler angles themselves, so (0, 0, 0) to (360, 0, 0) is one full turn
/// and (0, 0, 0) to (0, 0, 270) turns 270 degrees rather than -90.
enum class RotateMode : uint8_t { Shortest, Euler };

/// A handle to a live tween or sequence: state queries and playback controls.
class TweenHandle {
  public:
    TweenHandle() = default;

    /// False once the tween is gone (killed, auto-killed, target destroyed, scene unloaded).
    bool IsAlive() const;
    explicit operator bool() const { return IsAlive(); }
    /// Advancing now (not paused, not waiting finished at one end).
    bool IsPlaying() const;
    /// Reached its end playing forwards (a tween kept with auto-kill off stays complete).
    bool IsComplete() const;
    /// Playing (or last played) backwards.
    bool IsBackwards() const;
    /// The delay is over and the start values have been taken.
    bool HasStarted() const;
    /// Seconds into the tween after its delay, across loops (0 when dead).
    float Elapsed() const;
    /// Seconds of one loop (a sequence: its length); 0 when dead.
    float Duration() const;
    /// The id given with SetId ("" when none or dead).
    std::string Id() const;

    /// Plays from where it stands back to its start; a completed tween kept alive plays from its
    /// end. A tween still in its delay is already at its start and stays there.
    void PlayBackwards();
    /// Plays forwards from where it stands (after PlayBackwards or Pause).
    void PlayForward();
    void Pause();
    /// Resumes in the direction it was playing.
    void Play();
    /// Removes the tween where it stands, without running its completion callback.
    void Kill();

    bool operator==(const TweenHandle& o) const = default;

  protected:
    friend class Tweens;
    friend class Sequence;
    TweenHandle(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
    void SetIdImpl(std::string_view id);
    void SetDelayImpl(float seconds);
    void SetLoopsImpl(int count, LoopType type);
    void SetAutoKillImpl(bool autoKill);
    void SetIgnoreTimeScaleImpl(bool ignore);
    void SetTargetImpl(const Object* target);
    void OnCompleteImpl(std::function<void()> callback);
    void OnUpdateImpl(std::function<void()> callback);
    void OnRewindImpl(std::function<void()> callback);
    void SetEaseImpl(Ease ease);
    void SetRelativeImpl(bool relative);

    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

/// The settings shared by tweens and sequences; each returns the handle for chaining.
template <typename Self>
class TweenSettings : public TweenHandle {
  public:
    /// Names the tween for Tweens::PlayBackwards, Tweens::PlayForward and Tweens::Kill.
    Self& SetId(std::string_view id) {
        SetIdImpl(id);
        return self();
    }
    /// Seconds to wait before starting (once, not per loop).
    Self& SetDelay(float seconds) {
        SetDelayImpl(seconds);
        return self();
    }
    /// Number of loops (1 by default; -1 repeats without end; 0 counts as 1).
    Self& SetLoops(int count, LoopType type = LoopType::Restart) {
        SetLoopsImpl(count, type);
        return self();
    }
    /// On by default: the tween is removed when it completes. Off: it stays, complete, so that
    /// it can be played backwards later; it then lasts until killed or its scene unloads.
    Self& SetAutoKill(bool autoKill = true) {
        SetAutoKillImpl(autoKill);
        return self();
    }
    /// Advances by real (unscaled) frame time, for interface motion under slow motion.
    Self& SetIgnoreTimeScale(bool ignore = true) {
        SetIgnoreTimeScaleImpl(ignore);
        return self();
    }
    /// The object whose destruction ends the tween quietly. Transform and material tweens take
    /// their object at creation; a target-less tween ends when the scene it was made in unloads.
    Self& SetTarget(const Object* target) {
        SetTargetImpl(target);
        return self();
    }
    /// Runs each time it reaches its end playing forwards (not when killed, never for a tween
    /// whose target has gone).
    Self& OnComplete(std::function<void()> callback) {
        OnCompleteImpl(std::move(callback));
        return self();
    }
    /// Runs every frame in which it moves, after the new value has been applied.
    Self& OnUpdate(std::function<void()> callback) {
        OnUpdateImpl(std::move(callback));
        return self();
    }
    /// Runs when playing backwards brings it back to its start.
    Self& OnRewind(std::function<void()> callback) {
        OnRewindImpl(std::move(callback));
        return self();
    }

  protected:
    TweenSettings() = default;
    TweenSettings(uint32_t slot, uint32_t generation) : TweenHandle(slot, generation) {}
    Self& self() { return static_cast<Self&>(*this); }
};

/// One value moving over time.
class Tween final : public TweenSettings<Tween> {
  public:
    Tween() = default;
    /// The easing curve (DEFAULT_EASE, out-quad, when none is given).
    Tween& SetEase(Ease ease) {
        SetEaseImpl(ease);
        return *this;
    }
    /// The given value is an amount added to the value the tween starts from.
    Tween& SetRelative(bool relative = true) {
        SetRelativeImpl(relative);
        return *this;
    }

  private:
    friend class Tweens;
    friend class TweenHandle;
    Tween(uint32_t slot, uint32_t generation) : TweenSettings<Tween>(slot, generation) {}
};

/// A timeline of tweens, pauses and callbacks, played, looped, reversed and killed as one.
/// Steps are placed when they are added; configure a tween before adding it. A tween added to a
/// sequence is played by the sequence only (its id, auto-kill and own controls no longer apply).
class Sequence final : public TweenSettings<Sequence> {
  public:
    Sequence() = default;
    /// Adds a tween (or sequence) at the end of the timeline.
    Sequence& Append(const TweenHandle& tween);
    /// Adds a tween starting at the same time as the one appended or joined last.
    Sequence& Join(const TweenHandle& tween);
    /// Adds a tween starting `atSeconds` after the sequence's start; the timeline lengthens if
    /// needed but later Appends still go after everything.
    Sequence& Insert(float atSeconds, const TweenHandle& tween);
    /// Adds a pause at the end.
    Sequence& AppendInterval(float seconds);
    /// Adds a call at the end; it runs each time the timeline passes it playing forwards.
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

  private:
    friend class Tweens;
    Sequence(uint32_t slot, uint32_t generation) : TweenSettings<Sequence>(slot, generation) {}
};

}  // namespace engine
