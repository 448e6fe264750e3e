#pragma once
// Plays voices through OpenAL (in the browser build: Emscripten's OpenAL, which renders with the
// page's Web Audio context). Each clip becomes one OpenAL buffer, made at its first play and kept;
// each voice gets a source of its own, taken from a pool of finished ones. Main thread only.
//
// Browsers keep a page's audio suspended until the player touches it: ResumeOutput is called from
// inside that first touch (and again when a hidden page shows), SuspendOutput when it hides.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace engine {

class OpenAlBackend final : public AudioBackend {
  public:
    /// Opens the default output. Returns nullptr and sets `error` when none opens.
    static std::unique_ptr<OpenAlBackend> Open(std::string* error);
    ~OpenAlBackend() override;

    const char* name() const override { return "openal"; }
    VoiceId Start(const VoiceStart& start) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void Release(VoiceId voice) override;
    void StopAll() override;
    void Update() override;

    void ResumeOutput();
    void SuspendOutput();
    size_t cachedClips() const { return buffers_.size(); }
    size_t voices() const { return voices_.size(); }

  private:
    OpenAlBackend() = default;
    struct Voice {
        unsigned source = 0;
        bool released = false;
    };
    unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);
    Voice* Find(VoiceId voice);
    void Forget(VoiceId voice);

    void* device_ = nullptr;
    void* context_ = nullptr;
    struct Buffer {
        std::shared_ptr<const AudioClip> clip;  // keeps the clip's id unique while cached
        unsigned buffer = 0;
    };
    std::map<uint64_t, Buffer> buffers_;  // by clip id
    std::map<VoiceId, Voice> voices_;
    std::vector<unsigned> idleSources_;
    VoiceId nextVoice_ = 1;
};

}  // namespace engine
