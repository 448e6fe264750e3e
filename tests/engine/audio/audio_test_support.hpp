/*
 * Lets audio tests run on a made-up clock and read back what the engine asked its backend to play.
 * AudioFixture puts the runtime and the recorder in place, Tone and MakeSource supply something to
 * play, RunFrames moves time on, and EventsOf and Kinds read the recording. Events exist only
 * while the recorder is the backend.
 */
#pragma once
// Shared set-up of the audio tests: a recorder backend, an empty scene, a steady 60 Hz clock.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"

namespace audio_test {

constexpr float STEP = 1.0f / 60.0f;

/// A mono sine clip `seconds` long.
inline std::shared_ptr<engine::AudioClip> Tone(const std::string& name, double seconds, float hz = 440) {
    // Cuts off a part of a frame. A length of 0 leaves no samples, which Create refuses with null.
    int frames = static_cast<int>(seconds * engine::AudioClip::DEFAULT_FREQUENCY);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] =
            0.5f * std::sin(6.2831853f * hz * i / engine::AudioClip::DEFAULT_FREQUENCY);
    return engine::AudioClip::Create(name, 1, engine::AudioClip::DEFAULT_FREQUENCY, std::move(samples));
}

inline void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        engine::Runtime::Frame(STEP);
}

// Returns copies in recorded order, which stay valid after the recording is cleared.
inline std::vector<engine::AudioEvent> EventsOf(engine::AudioEventKind kind) {
    std::vector<engine::AudioEvent> out;
    for (auto& e : engine::Audio::Recorded())
        if (e.kind == kind) out.push_back(e);
    return out;
}

// Joins the events into one text such as "Play:a Stop:a", so a single comparison checks kinds,
// clips and order.
inline std::string Kinds() {
    std::string out;
    for (auto& e : engine::Audio::Recorded()) {
        if (!out.empty()) out += ' ';
        out += std::string(engine::AudioEventKindName(e.kind)) + ":" + e.clip;
    }
    return out;
}

class AudioFixture : public ::testing::Test {
  protected:
    // The reset comes first, so nothing from an earlier test reaches the new recording.
    void SetUp() override {
        engine::Runtime::Reset();
        engine::Audio::Install();
        engine::Audio::UseRecorder();
        RunFrames(1);  // a clock that has started
    }
    void TearDown() override {
        engine::Runtime::Reset();
        // Puts the recorder back in case the test chose another backend.
        engine::Audio::UseRecorder();
    }
    engine::AudioSource* MakeSource(const std::string& objectName) {
        return engine::GameObject::Create(objectName)->AddComponent<engine::AudioSource>();
    }
};

}  // namespace audio_test
