#pragma once
// A component that plays clips. It has a main clip (Play, Pause, UnPause, Stop, PlayDelayed) and
// any number of one-shots that overlap it (PlayOneShot).
//
// The source keeps its own clock in unscaled seconds, so positions, ends and delayed plays read
// the same whatever backend renders them:
//   - Play restarts the main clip from 0; on a paused source it resumes instead (as UnPause does).
//   - PlayDelayed(d) replaces whatever the main clip was doing or waiting for; the clip starts in
//     the first frame at least d seconds later.
//   - Pause holds the main clip, the one-shots and a pending delay where they stand; a new
//     one-shot on a paused source resumes it.
//   - Stop ends all of them; time goes back to 0.
//   - Setting a different clip stops the main clip (one-shots go on).
//   - Volume and mute apply at once to everything sounding (a one-shot at volume × its scale).
//   - loop is taken at each Play.
// A source stops when it is disabled or destroyed; playOnAwake plays it when it is enabled.
// Ends and delayed plays are handled by the audio frame system (see Audio::Install).

#include <memory>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"

namespace engine {

class AudioSource : public Behaviour {
  public:
    AudioSource();
    ~AudioSource() override;

    /// Scene data: play when the source is enabled (at creation or later).
    bool playOnAwake = false;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    /// Clamped to 0..1.
    void SetVolume(float volume);
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool mute() const { return mute_; }
    void SetMute(bool mute);

    void Play();
    void PlayDelayed(float delaySeconds);
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    void Pause();
    void UnPause();
    void Stop();

    /// The main clip is sounding, a delayed play is waiting, or a one-shot is sounding; not paused.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    /// A delayed play is waiting.
    bool isPending() const { return pending_; }
    /// Seconds into the main clip (0 when stopped).
    float time() const;
    /// Moves the main clip to `seconds` (clamped into the clip); a sounding clip goes on from there.
    void SetTime(float seconds);
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Audio frame system: starts due delayed plays and ends voices that have reached their end.
    void Advance(double now);
    /// After a backend switch: sounds again what was sounding, at the same position.
    void Rebind();

  private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<AudioClip> clip;
        float scale = 1;  // one-shots: the volume scale
        bool loop = false;
        double startedAt = 0;  // unscaled clock when the position was `offset`
        double offset = 0;
        bool active = false;
    };
    double Position(const Voice& v, double now) const;
    void StartMain(double offset);
    void StopVoice(Voice& v);
    void StopAll();
    float EffectiveVolume(float scale) const { return mute_ ? 0.0f : volume_ * scale; }
    void ApplyVolume();
    std::string SourceName() const;
    bool CanPlay(const char* what) const;

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    bool paused_ = false;
    bool pending_ = false;
    double pendingRemaining_ = 0;  // while paused
    double pendingDue_ = 0;
    double pausedAt_ = 0;
    Voice main_;
    std::vector<Voice> oneShots_;
};

}  // namespace engine
