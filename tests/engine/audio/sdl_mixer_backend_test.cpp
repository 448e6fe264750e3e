/*
 * Runs the SDL mixer backend without sound hardware: once on SDL's dummy driver, calling the
 * backend directly, and once with a driver name that cannot open, to see Audio fall back to the
 * recorder. SDL takes the driver from an environment variable, so each test sets it just before
 * opening and clears it right after.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "audio_test_support.hpp"
#include "engine/audio/sdl_mixer_backend.hpp"
#include "engine/core/log.hpp"

using namespace engine;
using namespace audio_test;

namespace {
class AudioSdlMixerTest : public AudioFixture {};
}  // namespace

// SDL's dummy driver stands for a device in CI: the mixer code runs, nothing is heard.
TEST_F(AudioSdlMixerTest, PlaysOnTheDummyDeviceCachesChunksAndGrowsChannels) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto mixer = SdlMixerBackend::Open(&error);
    unsetenv("SDL_AUDIODRIVER");
    if (!mixer) GTEST_SKIP() << "no dummy audio driver: " << error;
    auto clip = Tone("tone", 1.0);
    std::vector<VoiceId> voices;
    for (int i = 0; i < 40; ++i)
        voices.push_back(mixer->Start({"src", clip, 0.5f, true, 0.25, false}));
    for (VoiceId v : voices)
        EXPECT_NE(v, 0u);
    // Forty voices of one clip share one cached chunk, but each needs a channel of its own.
    EXPECT_EQ(mixer->cachedClips(), 1u);
    EXPECT_GE(mixer->channelCount(), 40);
    mixer->SetVolume(voices[0], 0.2f);
    mixer->Pause(voices[1]);
    mixer->Resume(voices[1]);
    for (VoiceId v : voices)
        mixer->Stop(v);
    mixer->Stop(voices[0]);  // twice is harmless
    auto stereo = AudioClip::Create("stereo", 2, 22050, std::vector<int16_t>(22050 * 2, 1000));
    EXPECT_NE(mixer->Start({"src", stereo, 1.0f, false, 0, true}), 0u);
    // The stereo clip is one second long, so a start at 5.0 gets no voice, and id 0 says so.
    EXPECT_EQ(mixer->Start({"src", stereo, 1.0f, false, 5.0, true}), 0u) << "starts past its end";
    // The tone's chunk stays cached after its voices have stopped.
    EXPECT_EQ(mixer->cachedClips(), 2u);
    mixer->StopAll();
}

TEST_F(AudioSdlMixerTest, WithoutADeviceItWarnsOnceAndRecordsInstead) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    bool opened = Audio::UseSdlMixer();
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(opened);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warn);
    // Stops here on null, since Kinds() below reads the recorder.
    ASSERT_NE(Audio::recorder(), nullptr);
    auto* src = MakeSource("s");
    src->SetClip(Tone("a", 1.0));
    src->Play();
    EXPECT_EQ(Kinds(), "Play:a");
}
