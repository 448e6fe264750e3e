// The sound toolkit's filters and finishing steps, measured on tones and noise.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/procedural/synth.hpp"

namespace engine::synth {
namespace {

// The sine has amplitude 1, so a peak measured after a filter reads directly as the filter's gain
// at that frequency.
Buffer Tone(double hz, double seconds) {
    Buffer b(Frames(seconds));
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = float(std::sin(TAU * hz * double(i) / SR));
    return b;
}

/// Peak of the last half, once the filter has settled.
float SettledPeak(const Buffer& b) {
    return Peak(Buffer(b.begin() + long(b.size() / 2), b.end()));
}

TEST(ProceduralSynth, FiltersPassTheirBandAndCutTheRest) {
    struct Case {
        const char* name;
        Biquad filter;
        double pass, stop;
    };
    for (Case c : {Case{"lowpass", Biquad::Lowpass(500, 0.707), 100, 5000},
                   Case{"highpass", Biquad::Highpass(2000, 0.707), 8000, 200},
                   Case{"bandpass", Biquad::Bandpass(1000, 2), 1000, 8000}}) {
        // Each tone runs through its own copy, as a biquad carries state from sample to sample and
        // the first tone would colour the second's result.
        Biquad passFilter = c.filter, stopFilter = c.filter;
        Buffer pass = Tone(c.pass, 0.5), stop = Tone(c.stop, 0.5);
        for (float& x : pass)
            x = passFilter.Process(x);
        for (float& x : stop)
            x = stopFilter.Process(x);
        EXPECT_GT(SettledPeak(pass), 0.85f) << c.name;
        EXPECT_LT(SettledPeak(stop), 0.1f) << c.name;
    }
}

TEST(ProceduralSynth, FinishingStepsSetThePeakAndEndAtSilence) {
    Rng rng(7);
    Buffer b(Frames(0.3));
    for (float& x : b)
        x = float(0.3 + 0.2 * rng.Bipolar());  // noise on a DC offset
    RemoveDc(b);
    double mean = 0;
    for (size_t i = b.size() / 2; i < b.size(); ++i)
        mean += b[i];
    EXPECT_NEAR(mean / double(b.size() / 2), 0, 0.02);
    NormalizeTo(b, -6);
    // Measured before the fades, which may lower the loudest sample if it lies near an edge.
    EXPECT_NEAR(Peak(b), DbToGain(-6), 1e-5);
    FadeEdges(b, 0.01, 0.05);
    EXPECT_EQ(b.front(), 0.0f);
    EXPECT_EQ(b.back(), 0.0f);

    // Silence has no gain that would bring it to -1 dB; it must stay zero rather than turn into
    // NaN from a division by its peak.
    Buffer silence(100, 0.0f);
    NormalizeTo(silence, -1);
    EXPECT_EQ(Peak(silence), 0.0f);
}

TEST(ProceduralSynth, TheSameSeedMakesTheSameNoiseAndMixingWrapsForLoops) {
    Rng a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        double x = a.Uniform();
        EXPECT_EQ(x, b.Uniform());
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        // One differing draw in the hundred is enough, since two seeds may agree on a single
        // value.
        differs |= x != c.Uniform();
    }
    EXPECT_TRUE(differs);

    Buffer loop(10, 0.0f), hit{1, 2, 3, 4};
    // At half gain the hit becomes 0.5, 1, 1.5, 2: the first two land on frames 8 and 9, the rest
    // wrap round to 0 and 1.
    MixInto(loop, hit, 8, 0.5f, true);
    EXPECT_EQ(loop, (Buffer{1.5f, 2, 0, 0, 0, 0, 0, 0, 0.5f, 1}));
    Buffer oneShot(10, 0.0f);
    // By default the gain is 1 and nothing wraps, so 3 and 4 fall past the end and are dropped.
    MixInto(oneShot, hit, 8);
    EXPECT_EQ(oneShot, (Buffer{0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));
}

}  // namespace
}  // namespace engine::synth
