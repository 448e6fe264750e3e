/*
 * Makes every sound of the content bank and measures its samples. One parameterised test runs once
 * for each name in content::SoundNames() and takes peak, level, offset and sample steps from
 * Measure for each channel. Loops are judged by the join from last frame to first, other clips by
 * silence at both ends. Two further tests check sharing, lookup by path and channel counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "content/sounds/sound_bank.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/wav_file.hpp"
#include "engine/core/resources.hpp"

using namespace engine;

namespace {
// Set FROSTMILL_SOUND_DUMP=<dir> to have every clip written there as a WAV file for listening
// and for checking with other tools.
void DumpIfAsked(const AudioClip& clip) {
    const char* dir = std::getenv("FROSTMILL_SOUND_DUMP");
    if (!dir || !*dir) return;
    std::filesystem::create_directories(dir);
    WriteWav(clip, std::filesystem::path(dir) / (clip.name() + ".wav"));
}

// Amplitude to decibels: 1.0 gives 0 and 0.01 gives -40. The floor of 1e-12 keeps silence at -240
// instead of minus infinity.
double Db(double x) {
    return 20 * std::log10(std::max(x, 1e-12));
}

struct Stats {
    double peak = 0, rms = 0, mean = 0;
    double stepRms = 0;  // RMS of sample-to-sample differences
};

// Takes one pass over the channel. There is one sample step fewer than there are frames, so the
// clip needs at least two.
Stats Measure(const AudioClip& clip, int channel) {
    Stats s;
    double sum = 0, sq = 0, stepSq = 0;
    for (int64_t i = 0; i < clip.frames(); ++i) {
        double v = clip.Sample(i, channel);
        s.peak = std::max(s.peak, std::fabs(v));
        sum += v;
        sq += v * v;
        if (i > 0) {
            double d = v - clip.Sample(i - 1, channel);
            stepSq += d * d;
        }
    }
    s.mean = sum / clip.frames();
    s.rms = std::sqrt(sq / clip.frames());
    s.stepRms = std::sqrt(stepSq / (clip.frames() - 1));
    return s;
}

class AudioClipsTest : public ::testing::TestWithParam<std::string> {};
}  // namespace

TEST_P(AudioClipsTest, IsCleanAudibleAndJoinsOrEndsWithoutAClick) {
    const std::string& name = GetParam();
    auto clip = content::MakeSound(name);
    ASSERT_TRUE(clip);
    DumpIfAsked(*clip);
    EXPECT_EQ(clip->name(), name);
    EXPECT_EQ(clip->frequency(), 44100);
    const bool loop = content::IsLoopSound(name);
    if (loop) {
        EXPECT_GE(clip->length(), 8.0) << "long enough not to sound repetitive";
    } else {
        EXPECT_LE(clip->length(), 3.0);
    }
    for (int ch = 0; ch < clip->channels(); ++ch) {
        Stats s = Measure(*clip, ch);
        EXPECT_LE(Db(s.peak), -1.0) << "peak of channel " << ch;
        EXPECT_GE(Db(s.rms), -40.0) << "audible";
        EXPECT_LT(std::fabs(s.mean), 0.01) << "no DC offset";
        // In a loop the last frame is followed by the first, so the two may differ about as much
        // as neighbours do: with a step RMS of 0.01, by up to 0.0401.
        float first = clip->Sample(0, ch), last = clip->Sample(clip->frames() - 1, ch);
        if (loop) {
            // The join is a step like any other inside the loop, not a jump.
            EXPECT_LE(std::fabs(last - first), 4 * s.stepRms + 1e-4)
                << "seam " << std::fabs(last - first) << " vs step rms " << s.stepRms;
        } else {
            EXPECT_LE(std::fabs(first), 1e-3) << "starts at silence";
            EXPECT_LE(std::fabs(last), 1e-3) << "ends at silence";
        }
    }
}

// gtest takes the sound name as the test's suffix, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EverySound, AudioClipsTest, ::testing::ValuesIn(content::SoundNames()),
                         [](const auto& info) { return info.param; });

TEST(AudioClipsBank, ServesEachClipOnceUnderItsPathAndRefusesUnknownNames) {
    content::RegisterSounds();
    auto a = Resources::Load<AudioClip>("Audio/buttonClick");
    ASSERT_TRUE(a);
    // Compares pointers: the bank hands out one shared clip per name, and it outlives the
    // unregistering below.
    EXPECT_EQ(a, content::MakeSound("buttonClick"));
    Resources::UnregisterAll();
    content::RegisterSounds();  // again: nothing is made anew
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/buttonClick"), a);
    // This count has to change whenever a sound is added or removed.
    EXPECT_EQ(content::SoundNames().size(), 19u);
    EXPECT_EQ(content::MakeSound("nope"), nullptr);
}

TEST(AudioClipsBank, LoopsAreStereoAndEffectsMono) {
    for (const auto& name : content::SoundNames())
        EXPECT_EQ(content::MakeSound(name)->channels(), content::IsLoopSound(name) ? 2 : 1) << name;
}
