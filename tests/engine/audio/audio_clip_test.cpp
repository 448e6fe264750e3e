/*
 * Checks that an AudioClip reads float and 16-bit samples on one scale, that Create gives null and
 * logs an error for input it cannot use, and that WriteWav stores a clip as a 16-bit WAV file or
 * reports that it could not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/wav_file.hpp"
#include "engine/core/log.hpp"

using namespace engine;

TEST(AudioClip, KeepsItsShapeAndReadsBothFormats) {
    // The sample count covers both channels: 88200 values / 2 channels = 44100 frames, one second
    // at 44100 Hz.
    auto f = AudioClip::Create("f", 2, 44100, std::vector<float>(44100 * 2, 0.25f));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->frames(), 44100);
    EXPECT_DOUBLE_EQ(f->length(), 1.0);
    EXPECT_FLOAT_EQ(f->Sample(10, 1), 0.25f);
    auto i = AudioClip::Create("i", 1, 22050, std::vector<int16_t>{0, 16384, -32768});
    ASSERT_TRUE(i);
    // 16-bit samples are read as parts of 32768, so 16384 gives 0.5 and -32768 exactly -1.
    EXPECT_FLOAT_EQ(i->Sample(1, 0), 0.5f);
    EXPECT_FLOAT_EQ(i->Sample(2, 0), -1.0f);
    EXPECT_NE(f->id(), i->id());
    // The way back clamps to -1..1 and scales by 32767: -2.0 gives -32767, and 0.5 gives 16383.5,
    // which rounds to 16384.
    auto pcm = AudioClip::Create("c", 1, 44100, std::vector<float>{2.0f, -2.0f, 0.5f})->ToInt16();
    EXPECT_EQ(pcm, (std::vector<int16_t>{32767, -32767, 16384}));
}

TEST(AudioClip, RefusesBadShapesWithAnErrorNamingTheClip) {
    struct Case {
        int channels;
        int frequency;
        std::vector<float> samples;
        // A piece of the expected error text, also printed to tell which case failed.
        const char* why;
    };
    const Case cases[] = {
        {0, 44100, {0.f}, "channels"},
        {3, 44100, {0.f, 0.f, 0.f}, "channels"},
        {1, 0, {0.f}, "sample rate"},
        {1, 44100, {}, "no samples"},
        {2, 44100, {0.f, 0.f, 0.f}, "whole number"},
        {1, 44100, {0.f, std::numeric_limits<float>::quiet_NaN()}, "finite"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so an earlier error cannot satisfy a later check.
        LogCapture log;
        EXPECT_EQ(AudioClip::Create("bad", c.channels, c.frequency, c.samples), nullptr) << c.why;
        EXPECT_TRUE(log.Contains("\"bad\"", LogLevel::Error)) << c.why;
        EXPECT_TRUE(log.Contains(c.why, LogLevel::Error)) << c.why;
    }
}

TEST(AudioClip, WritesAPlayableWavFile) {
    auto clip = AudioClip::Create("w", 2, 44100, std::vector<float>(200, 0.5f));
    auto path = std::filesystem::temp_directory_path() / "frostmill_audio_clip_test.wav";
    ASSERT_TRUE(WriteWav(*clip, path));
    // 44 header bytes and 200 samples of 2 bytes: 444 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 200u * 2u);
    std::ifstream in(path, std::ios::binary);
    char head[12];
    in.read(head, 12);
    EXPECT_EQ(std::string(head, 4), "RIFF");
    EXPECT_EQ(std::string(head + 8, 4), "WAVE");
    std::filesystem::remove(path);
    LogCapture log;
    EXPECT_FALSE(WriteWav(*clip, "/nonexistent-dir/x.wav"));
    EXPECT_TRUE(log.Contains("cannot write", LogLevel::Error));
}
