#pragma once
// The silent backend: it plays nothing and records every request, so that tests can check what
// would have been heard and when.
//
// The recording is bounded, since the headless host plays for as long as it is asked to (the
// built-in player runs thousands of levels): it holds at most RECORD_LIMIT events, and when full
// it drops its older half, so the latest RECORD_LIMIT / 2 events are always there.

#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace engine {

enum class AudioEventKind { Play, OneShot, Pause, Resume, Stop, Volume };

struct AudioEvent {
    AudioEventKind kind;
    std::string source;  // the source's object name
    std::string clip;    // the clip's name
    float volume = 0;    // the voice's volume after the event
    bool loop = false;
    double offset = 0;  // Play/OneShot: seconds into the clip where it starts
    double time = 0;    // unscaled runtime seconds when it happened
};

const char* AudioEventKindName(AudioEventKind kind);

class AudioRecorder final : public AudioBackend {
  public:
    static constexpr size_t RECORD_LIMIT = 4096;

    const char* name() const override { return "recorder"; }
    VoiceId Start(const VoiceStart& start) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void Release(VoiceId voice) override;
    void StopAll() override;

    /// The latest events, oldest first (see RECORD_LIMIT).
    const std::vector<AudioEvent>& events() const { return events_; }
    void Clear() { events_.clear(); }
    /// Voices started and not yet stopped or released.
    size_t liveVoices() const { return voices_.size(); }

  private:
    struct Voice {
        std::string source;
        std::string clip;
        float volume;
        bool loop;
    };
    void Record(AudioEventKind kind, const Voice& v, double offset = 0);
    std::map<VoiceId, Voice> voices_;
    std::vector<AudioEvent> events_;
    VoiceId next_ = 1;
};

}  // namespace engine
