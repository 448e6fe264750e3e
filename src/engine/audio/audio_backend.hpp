#pragma once
// What plays the voices of audio sources. A voice is one clip sounding on behalf of a source: its
// main clip or one of its one-shots. Sources keep their own clock (positions, ends, delayed plays)
// so that what the game sees does not depend on the backend; a backend only renders (or records).
//
// Two backends: SdlMixerBackend (a real device, for the window) and AudioRecorder (silent; keeps a
// log of what would play, for tests and the headless host).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.hpp"

namespace engine {

/// 0 is never a voice.
using VoiceId = uint64_t;

struct VoiceStart {
    std::string sourceName;  // the source's object name, for logs and recordings
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;  // 0..1, mute already applied
    bool loop = false;
    double offset = 0;     // seconds into the clip
    bool oneShot = false;  // overlaps the source's main clip
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    /// Starts a voice; returns 0 when it cannot be played (the source then counts it as silent).
    virtual VoiceId Start(const VoiceStart& start) = 0;
    virtual void Pause(VoiceId voice) = 0;
    /// Goes on from where Pause left it.
    virtual void Resume(VoiceId voice) = 0;
    /// Silences the voice now.
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    /// The source's clock says the voice has reached its end: it may finish sounding by itself and
    /// is not controlled any more.
    virtual void Release(VoiceId voice) = 0;
    /// Silences every voice (backend switch, runtime reset).
    virtual void StopAll() = 0;
    /// Once a frame, for housekeeping (reclaiming finished channels).
    virtual void Update() {}
};

}  // namespace engine
