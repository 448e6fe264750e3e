#pragma once
// The audio module's front: which backend renders the sources, and the frame system that moves
// their clocks.
//
//     Audio::Install();                    // once, by the host (sources also make sure of it)
//     if (!Audio::UseSdlMixer()) { ... }   // window: the device, else silent recording
//     Audio::UseRecorder();                // headless and tests
//
// Until a host chooses, the recorder is in use, so nothing ever plays by accident in a test.
// Main thread only.

#include <memory>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_recorder.hpp"

namespace engine {

class AudioSource;

class Audio {
  public:
    /// Registers the frame system (EndOfFrame stage: due delayed plays start, ended voices are
    /// let go) and a reset hook (stops every voice and clears the recording). Idempotent.
    static void Install();

    /// Opens the audio device through SDL_mixer and makes it the backend. When no device opens
    /// (no sound server, a CI box, Xvfb) logs one warning and uses the recorder instead, so the
    /// game goes on silently; returns whether the device is in use.
    static bool UseSdlMixer();
    /// Makes a fresh recorder the backend.
    static void UseRecorder();
    /// Puts a backend of the caller's in use (sources sound again on it where they stood).
    static void UseBackend(std::unique_ptr<AudioBackend> backend);
    /// Closes the device (if any) and goes back to a silent recorder.
    static void Shutdown();

    static AudioBackend& backend();
    /// The recorder when it is the backend, else nullptr.
    static AudioRecorder* recorder();
    /// What the recorder has seen (empty when another backend is in use).
    static std::vector<AudioEvent> Recorded();
    static void ClearRecorded();

    /// Sources alive now, in creation order.
    static const std::vector<AudioSource*>& sources();

    /// The frame system's work: advances every live source to `now` (unscaled seconds).
    static void Advance(double now);

  private:
    friend class AudioSource;
    static void Track(AudioSource* source);
    static void Untrack(AudioSource* source);
};

}  // namespace engine
