#pragma once
// Plays voices on the audio device through SDL_mixer. Each clip is converted once to the device's
// format (rate, channels, sample type) and kept as a mixer chunk; voices get mixer channels, and
// more channels are allocated when all are busy. Main thread only (SDL_mixer locks its own thread).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"

struct Mix_Chunk;

namespace engine {

class SdlMixerBackend final : public AudioBackend {
  public:
    /// Opens the default audio device. Returns nullptr and sets `error` when none opens.
    static std::unique_ptr<SdlMixerBackend> Open(std::string* error);
    ~SdlMixerBackend() override;

    const char* name() const override { return "sdl_mixer"; }
    VoiceId Start(const VoiceStart& start) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void Release(VoiceId voice) override;
    void StopAll() override;
    void Update() override;

    int channelCount() const { return static_cast<int>(channelVoice_.size()); }
    size_t cachedClips() const { return chunks_.size(); }

  private:
    SdlMixerBackend() = default;
    struct ConvertedClip {
        std::shared_ptr<const AudioClip> clip;  // keeps the clip (and so its id) alive with its chunk
        std::vector<uint8_t> pcm;               // in the device's format
        Mix_Chunk* chunk = nullptr;             // points into pcm
    };
    struct Voice {
        int channel = -1;
        Mix_Chunk* ownChunk = nullptr;  // a view or rotated copy for a start inside the clip
        std::vector<uint8_t> ownPcm;
        bool released = false;
    };
    ConvertedClip* Convert(const std::shared_ptr<const AudioClip>& clip);
    Voice* Find(VoiceId voice);
    int PlayOnFreeChannel(Mix_Chunk* chunk, int loops);
    void Forget(VoiceId voice);
    static void FreeVoiceChunk(Voice& v);

    int frequency_ = 0;
    int channels_ = 0;
    int bytesPerFrame_ = 0;
    uint16_t format_ = 0;
    std::map<uint64_t, ConvertedClip> chunks_;  // by clip id
    std::map<VoiceId, Voice> voices_;
    std::vector<VoiceId> channelVoice_;  // which voice owns each mixer channel (0: none)
    VoiceId next_ = 1;
};

}  // namespace engine
