/*
 * Holds the one backend in use and the list of live sources, and moves both along at the end of
 * each frame. Sources enter the list through Track and leave it through Untrack. Every change of
 * backend goes through Swap, so sources that are sounding carry over to the new one.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#ifndef FROSTMILL_NO_SDL_MIXER
#include "engine/audio/sdl_mixer_backend.hpp"
#endif
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {
struct AudioState {
    std::unique_ptr<AudioBackend> backend = std::make_unique<AudioRecorder>();
    std::vector<AudioSource*> sources;
    bool installed = false;
};
// Never destroyed: sources of scenes torn down at exit still reach it safely.
AudioState& S() {
    static AudioState* state = new AudioState();
    return *state;
}

// The new backend must be in place before the loop, because Rebind starts voices on whatever
// backend() returns by then. The loop walks a copy, so a change to the list during a Rebind cannot
// invalidate it.
void Swap(std::unique_ptr<AudioBackend> next) {
    auto& s = S();
    s.backend->StopAll();
    s.backend = std::move(next);
    for (AudioSource* source : std::vector<AudioSource*>(s.sources))
        source->Rebind();
}
}  // namespace

void Audio::Install() {
    auto& s = S();
    if (s.installed) return;
    s.installed = true;
    Runtime::AddSystem(FrameStage::EndOfFrame, "Audio", [] { Advance(Time::unscaledTime()); });
    // Stopping comes first: a recorder logs a Stop for each live voice, and clearing afterwards
    // drops those events too.
    Runtime::AddResetHook("Audio", [] {
        S().backend->StopAll();
        ClearRecorded();
    });
}

bool Audio::UseSdlMixer() {
    std::string error;
#ifdef FROSTMILL_NO_SDL_MIXER
    std::unique_ptr<AudioBackend> mixer;
    error = "this build has no SDL_mixer";
#else
    auto mixer = SdlMixerBackend::Open(&error);
#endif
    if (!mixer) {
        Log::Warn(Str("audio: no audio device (", error, "); sound is off for this run"));
        // This replaces a recorder already in use as well, so events recorded earlier are gone.
        Swap(std::make_unique<AudioRecorder>());
        return false;
    }
    Swap(std::move(mixer));
    return true;
}

void Audio::UseRecorder() {
    Swap(std::make_unique<AudioRecorder>());
}

void Audio::UseBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<AudioRecorder>();
    Swap(std::move(backend));
}

void Audio::Shutdown() {
    Swap(std::make_unique<AudioRecorder>());
}

AudioBackend& Audio::backend() {
    return *S().backend;
}

AudioRecorder* Audio::recorder() {
    return dynamic_cast<AudioRecorder*>(S().backend.get());
}

std::vector<AudioEvent> Audio::Recorded() {
    if (auto* r = recorder()) return r->events();
    return {};
}

void Audio::ClearRecorded() {
    if (auto* r = recorder()) r->Clear();
}

const std::vector<AudioSource*>& Audio::sources() {
    return S().sources;
}

// The live list is searched again before each call, so a source destroyed earlier in the pass is
// skipped.
void Audio::Advance(double now) {
    // Copy: a source's end may destroy another.
    for (AudioSource* source : std::vector<AudioSource*>(S().sources))
        if (std::find(S().sources.begin(), S().sources.end(), source) != S().sources.end())
            source->Advance(now);
    S().backend->Update();
}

void Audio::Track(AudioSource* source) {
    Install();
    S().sources.push_back(source);
}

void Audio::Untrack(AudioSource* source) {
    std::erase(S().sources, source);
}

}  // namespace engine
