// The one-shot effects. Each starts and ends at silence (an attack and a release on every part,
// then edge fades that reach exactly zero), has no DC, and peaks a little under full scale.

#include <algorithm>
#include <array>

#include "content/sounds/sound_makers.hpp"

namespace content::sounds {

using namespace synth;

namespace {
double T(size_t i) {
    return static_cast<double>(i) / SR;
}

/// A damped sine: a struck mode of a solid body.
void AddMode(Buffer& b, size_t at, double hz, double amp, double tau, double attack = 0.0005) {
    for (size_t i = 0; at + i < b.size(); ++i) {
        double t = T(i);
        if (t > tau * 12) break;
        b[at + i] += static_cast<float>(amp * std::sin(TAU * hz * t) * AttackDecay(t, attack, tau));
    }
}

/// A burst of noise through a band-pass: the hard, gritty part of a hit.
void AddNoiseBurst(Buffer& b, size_t at, Rng& rng, double hz, double q, double amp, double tau,
                   double attack = 0.0005) {
    Biquad bp = Biquad::Bandpass(hz, q);
    for (size_t i = 0; at + i < b.size(); ++i) {
        double t = T(i);
        if (t > tau * 12 + 0.01) break;
        b[at + i] += bp.Process(static_cast<float>(amp * rng.Bipolar() * AttackDecay(t, attack, tau)));
    }
}

/// A little glassy bell (three inharmonic partials).
void AddSparkle(Buffer& b, size_t at, double hz, double amp, double tau) {
    AddMode(b, at, hz, amp, tau, 0.002);
    AddMode(b, at, hz * 2.76, amp * 0.35, tau * 0.5, 0.002);
    AddMode(b, at, hz * 5.4, amp * 0.12, tau * 0.25, 0.002);
}
}  // namespace

std::shared_ptr<engine::AudioClip> FinishEffect(const char* name, Buffer sound, double peakDb,
                                                double fadeOut) {
    RemoveDc(sound);
    NormalizeTo(sound, peakDb);
    FadeEdges(sound, 0.001, fadeOut);
    return engine::AudioClip::Create(name, 1, SR, std::move(sound));
}

// A short round pop: a sine that drops from 1100 to 380 Hz in a few milliseconds.
std::shared_ptr<engine::AudioClip> MakeButtonClick() {
    Buffer b(Frames(0.09), 0.0f);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double hz = 380 + 720 * std::exp(-t / 0.008);
        phase += TAU * hz / SR;
        double env = AttackDecay(t, 0.0015, 0.016);
        b[i] = static_cast<float>(env * (std::sin(phase) + 0.2 * std::sin(2 * phase)));
    }
    return FinishEffect("buttonClick", std::move(b), -2.0);
}

// A plastic lid: a bright clack of a few stiff modes and a grain of noise, and a smaller bounce.
std::shared_ptr<engine::AudioClip> MakeCloseBox() {
    Buffer b(Frames(0.38), 0.0f);
    Rng rng(11);
    auto hit = [&](double at, double amp) {
        size_t i = Frames(at);
        AddNoiseBurst(b, i, rng, 2600, 1.2, 1.6 * amp, 0.004);
        const std::array<std::array<double, 3>, 4> modes = {
            {{640, 1.0, 0.028}, {1130, 0.6, 0.02}, {1870, 0.45, 0.013}, {2950, 0.3, 0.008}}};
        for (auto& m : modes)
            AddMode(b, i, m[0], m[1] * amp, m[2]);
        AddMode(b, i, 170, 0.7 * amp, 0.025, 0.002);
    };
    hit(0.002, 1.0);
    hit(0.058, 0.35);
    return FinishEffect("closeBox", std::move(b), -1.5);
}

// Toppings in a shaker: three strokes, each a shower of tiny hard grains.
std::shared_ptr<engine::AudioClip> MakeShakeNut() {
    Buffer b(Frames(0.85), 0.0f);
    Rng rng(21);
    const std::array<double, 3> strokes = {0.02, 0.29, 0.56};
    for (double stroke : strokes)
        for (int g = 0; g < 16; ++g) {
            // Grains bunch up where the stroke stops (its middle) and thin out either side.
            double spread = (rng.Uniform() + rng.Uniform() + rng.Uniform() - 1.5) * 0.07;
            double at = stroke + 0.08 + spread;
            double amp = rng.Range(0.25, 1.0);
            AddNoiseBurst(b, Frames(at), rng, rng.Range(2500, 7000), 6, amp * 3.0, 0.0018, 0.0002);
            AddMode(b, Frames(at), rng.Range(1800, 3200), amp * 0.25, 0.004, 0.0002);
        }
    for (double stroke : strokes)
        AddMode(b, Frames(stroke + 0.08), 900, 0.12, 0.03, 0.004);
    return FinishEffect("shakeNut", std::move(b), -2.0);
}

// A soft squelch: wet noise through a swept, narrow band, trembling irregularly, over a small
// rising blurp.
std::shared_ptr<engine::AudioClip> MakeSqueeze(int variant) {
    struct Shape {
        double length, from, to, wobble, blurp;
    };
    const std::array<Shape, 5> shapes = {{{0.45, 380, 1300, 23, 150},
                                          {0.55, 300, 1000, 18, 120},
                                          {0.40, 450, 1600, 27, 170},
                                          {0.60, 260, 900, 16, 110},
                                          {0.50, 350, 1200, 21, 140}}};
    const Shape& s = shapes[static_cast<size_t>(std::clamp(variant, 1, 5) - 1)];
    Buffer b(Frames(s.length), 0.0f);
    Rng rng(30 + static_cast<uint64_t>(variant));
    Biquad band = Biquad::Bandpass(s.from, 4);
    Biquad soft = Biquad::Lowpass(3200, 0.7);
    double blurpPhase = 0, wobblePhase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double u = t / s.length;
        double env = Adsr(t, 0.04, 0.2, 0.7, s.length - 0.16, 0.15);
        band.SetBandpass(s.from * std::pow(s.to / s.from, u), 4);
        wobblePhase += TAU * s.wobble * (1 + 0.3 * std::sin(TAU * 3.1 * t)) / SR;
        double wet = 0.55 + 0.45 * std::sin(wobblePhase) * (0.6 + 0.4 * rng.Uniform());
        float squish = band.Process(static_cast<float>(rng.Bipolar() * 3.0));
        blurpPhase += TAU * s.blurp * (1 + 0.6 * u) / SR;
        double blurp = 0.35 * std::sin(blurpPhase + 0.8 * std::sin(blurpPhase * 0.5)) * Bell(t, s.length);
        b[i] = soft.Process(static_cast<float>(env * (squish * wet + blurp)));
    }
    const char* names[] = {"squeeze1", "squeeze2", "squeeze3", "squeeze4", "squeeze5"};
    return FinishEffect(names[std::clamp(variant, 1, 5) - 1], std::move(b), -4.5);
}

// Ice forming: sparse crackles that thicken and thin, over a trembling glassy shimmer and an
// airy breath.
std::shared_ptr<engine::AudioClip> MakeFreezing(int variant) {
    variant = std::clamp(variant, 1, 3);
    const double length = std::array<double, 3>{1.4, 1.7, 1.2}[static_cast<size_t>(variant - 1)];
    Buffer b(Frames(length), 0.0f);
    Rng rng(40 + static_cast<uint64_t>(variant));
    // Crackles: a Poisson stream whose rate swells to ~70 a second in the middle.
    for (double t = 0.01; t < length - 0.1;) {
        double rate = 8 + 62 * Bell(t, length);
        t += -std::log(1 - rng.Uniform()) / rate;
        if (t >= length - 0.1) break;
        double amp = rng.Uniform() < 0.12 ? rng.Range(0.8, 1.2) : rng.Range(0.15, 0.5);
        AddNoiseBurst(b, Frames(t), rng, rng.Range(3500, 9000), 8, amp * 4.0, 0.0015, 0.0001);
    }
    // Shimmer: high partials of an E major chord, each fading in and trembling at its own rate.
    const std::array<double, 5> partials = {2637.0, 3322.4, 3951.1, 5274.0, 6644.9};
    for (size_t k = 0; k < partials.size(); ++k) {
        double hz = partials[k] * (variant == 2 ? 0.94387 : variant == 3 ? 1.05946 : 1.0);
        double rate = rng.Range(5, 11), phase = rng.Range(0, TAU);
        for (size_t i = 0; i < b.size(); ++i) {
            double t = T(i);
            double env = Adsr(t, 0.25 + 0.05 * k, 0.6, 0.5, length - 0.45, 0.4);
            double trem = 0.6 + 0.4 * std::sin(TAU * rate * t + phase);
            b[i] += static_cast<float>(0.1 / (1 + 0.4 * k) * env * trem * std::sin(TAU * hz * t + phase));
        }
    }
    Biquad air = Biquad::Bandpass(7000, 0.8);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        b[i] += air.Process(static_cast<float>(0.07 * rng.Bipolar() * Bell(t, length)));
    }
    Buffer wet = WithReverb(b, 0.5, 0.4, 0.5, 0.6);
    const char* names[] = {"freezing1", "freezing2", "freezing3"};
    return FinishEffect(names[variant - 1], std::move(wet), -3.0, 0.3);
}

// Steam: a bright noise hiss that bursts out, flutters and dies away; the second take puffs twice.
std::shared_ptr<engine::AudioClip> MakeSteam(int variant) {
    variant = std::clamp(variant, 1, 2);
    const double length = variant == 1 ? 1.6 : 2.1;
    Buffer b(Frames(length), 0.0f);
    Rng rng(50 + static_cast<uint64_t>(variant));
    Biquad hp = Biquad::Highpass(1800, 0.7);
    Biquad lp = Biquad::Lowpass(9000, 0.7);
    Biquad flutterLp = Biquad::Lowpass(12, 0.7);
    auto puff = [&](double t, double start, double len) {
        double u = t - start;
        if (u < 0) return 0.0;
        return Adsr(u, 0.06, 0.25, 0.55, len, std::max(0.05, length - start - len - 0.01));
    };
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double env = variant == 1 ? puff(t, 0, 0.6) : std::max(puff(t, 0, 0.35), 0.85 * puff(t, 0.6, 0.55));
        double flutter = 0.8 + 2.0 * flutterLp.Process(static_cast<float>(rng.Bipolar()));
        lp.SetLowpass(5000 + 4000 * env, 0.7);
        b[i] = lp.Process(hp.Process(static_cast<float>(rng.Bipolar() * env * flutter)));
    }
    return FinishEffect(variant == 1 ? "steam1" : "steam2", std::move(b), -3.0);
}

// Chocolate dip: thick, slow bubbles (rising sine blips, as real bubbles ring) over a dark gloop.
std::shared_ptr<engine::AudioClip> MakeZhanjiang() {
    const double length = 1.1;
    Buffer b(Frames(length), 0.0f);
    Rng rng(60);
    const std::array<std::array<double, 3>, 7> bubbles = {{{0.02, 210, 1.0},
                                                           {0.17, 330, 0.6},
                                                           {0.31, 180, 0.9},
                                                           {0.46, 260, 0.55},
                                                           {0.58, 400, 0.4},
                                                           {0.72, 230, 0.7},
                                                           {0.86, 300, 0.35}}};
    for (auto& bub : bubbles) {
        size_t at = Frames(bub[0]);
        double phase = 0;
        for (size_t i = 0; at + i < b.size(); ++i) {
            double t = T(i);
            if (t > 0.25) break;
            phase += TAU * bub[1] * (1 + 2.2 * t) / SR;
            b[at + i] += static_cast<float>(bub[2] * std::sin(phase) * AttackDecay(t, 0.008, 0.05));
        }
    }
    Biquad dark = Biquad::Lowpass(260, 0.9);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        b[i] += dark.Process(
            static_cast<float>(1.4 * rng.Bipolar() * Adsr(t, 0.08, 0.3, 0.6, length - 0.4, 0.35)));
    }
    return FinishEffect("zhanjiang", std::move(b), -2.0);
}

// A bright little fanfare: brassy FM notes ta-ta-ta-taa, ta-taaa over a held C major chord, with
// sparkles at the end.
std::shared_ptr<engine::AudioClip> MakeVictory() {
    const double length = 2.2;
    Buffer b(Frames(length), 0.0f);
    auto brass = [&](double at, double held, int midi, double amp) {
        double hz = MidiToHz(midi);
        size_t start = Frames(at);
        for (size_t i = 0; start + i < b.size(); ++i) {
            double t = T(i);
            double env = Adsr(t, 0.025, 0.15, 0.75, held, 0.25);
            if (t > held + 0.25) break;
            double ph = TAU * hz * t;
            double vibrato = 0.004 * std::sin(TAU * 5.5 * t) * std::min(1.0, t / 0.3);
            b[start + i] +=
                static_cast<float>(amp * env * std::sin(ph * (1 + vibrato) + 2.2 * env * std::sin(ph)));
        }
    };
    brass(0.00, 0.09, 67, 0.7);
    brass(0.12, 0.09, 72, 0.7);
    brass(0.24, 0.09, 76, 0.7);
    brass(0.36, 0.30, 79, 0.9);
    brass(0.72, 0.10, 76, 0.7);
    brass(0.86, 0.95, 84, 0.9);
    for (int midi : {60, 64, 67, 72})
        brass(0.86, 0.95, midi, 0.22);
    const std::array<double, 6> sparkles = {4186, 5274, 6272, 5274, 7040, 8372};
    for (size_t k = 0; k < sparkles.size(); ++k)
        AddSparkle(b, Frames(0.95 + 0.1 * k), sparkles[k], 0.12, 0.12);
    Buffer wet = WithReverb(b, 0.6, 0.5, 0.4, 0.6);
    return FinishEffect("victory", std::move(wet), -1.5, 0.4);
}

// A mould appears: a whoosh sweeping upwards with a run of sparkles climbing a pentatonic scale.
std::shared_ptr<engine::AudioClip> MakeShowModel() {
    const double length = 0.95;
    Buffer b(Frames(length), 0.0f);
    Rng rng(70);
    Biquad band = Biquad::Bandpass(500, 1.5);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double u = std::min(1.0, t / 0.6);
        band.SetBandpass(500 * std::pow(12.0, u), 1.5);
        double env = Adsr(t, 0.3, 0.15, 0.5, 0.4, 0.5);
        b[i] = band.Process(static_cast<float>(rng.Bipolar() * env * 1.5));
    }
    const std::array<double, 8> run = {2093, 2349, 2637, 3136, 3520, 4186, 4699, 5274};
    for (size_t k = 0; k < run.size(); ++k)
        AddSparkle(b, Frames(0.15 + 0.07 * k + rng.Range(0, 0.015)), run[k], 0.22, 0.1);
    Buffer wet = WithReverb(b, 0.5, 0.35, 0.5, 0.5);
    return FinishEffect("showModel", std::move(wet), -2.0, 0.3);
}

}  // namespace content::sounds
