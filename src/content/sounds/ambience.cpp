// The two ambient loops. Both are built as periodic signals: every swell, hum and clink has a
// period that divides the loop, and the noise filters and the reverb run round the loop twice
// and keep the second turn, so the last sample leads into the first like any other two.

#include "content/sounds/sound_makers.hpp"

#include <array>

namespace content::sounds {

using namespace synth;

namespace {
/// Cosine-shaped wave swell: a rise, a crest, a long wash back down (t wrapped into the loop).
double Swell(double t, double start, double rise, double wash, double loop) {
    double u = std::fmod(t - start + loop, loop);
    if (u < rise) return 0.5 - 0.5 * std::cos(PI * u / rise);
    return std::exp(-(u - rise) / wash);
}

/// Paul Kellet's economical pink-noise filter.
struct Pink {
    double b0 = 0, b1 = 0, b2 = 0;
    double Process(double w) {
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        return (b0 + b1 + b2 + w * 0.1848) * 0.2;
    }
};
}  // namespace

std::shared_ptr<engine::AudioClip> MakeGentleWave() {
    constexpr double LOOP = 24.0;
    const size_t frames = Frames(LOOP);
    // Three waves a loop, not evenly spaced; the right channel hears each a little later.
    const std::array<double, 3> starts = {0.4, 8.1, 16.3};
    Stereo out(frames);
    for (int ch = 0; ch < 2; ++ch) {
        Rng rng(101 + ch);
        Buffer noise(frames), hissNoise(frames);
        for (size_t i = 0; i < frames; ++i) {
            noise[i] = static_cast<float>(rng.Bipolar());
            hissNoise[i] = static_cast<float>(rng.Bipolar());
        }
        Pink pink;
        Biquad body = Biquad::Lowpass(400, 0.6);
        Biquad foam = Biquad::Bandpass(4500, 0.6);
        Buffer& dst = ch == 0 ? out.l : out.r;
        double lag = ch == 0 ? 0.0 : 0.45;
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < frames; ++i) {
                double t = static_cast<double>(i) / SR;
                double e = 0;
                for (double s : starts)
                    e += Swell(t, s + lag, 2.4, 1.9, LOOP);
                e = std::min(e, 1.2);
                body.SetLowpass(220 + 1900 * e * e, 0.6);
                float p = static_cast<float>(pink.Process(noise[i]));
                float b = body.Process(p) * static_cast<float>(0.25 + e);
                float f = foam.Process(hissNoise[i]) * static_cast<float>(0.35 * e * e * e);
                if (pass == 1) dst[i] = b + f;
            }
    }
    NormalizeTo(out, -4.0);
    return engine::AudioClip::Create("gentleWaveClip", 2, SR, out.Interleaved());
}

std::shared_ptr<engine::AudioClip> MakeAmbience() {
    constexpr double LOOP = 16.0;
    const size_t frames = Frames(LOOP);
    Stereo out(frames);
    // A warm bed of air, breathing twice a loop, with a faint hum of the freezer (100 Hz divides
    // the loop).
    for (int ch = 0; ch < 2; ++ch) {
        Rng rng(201 + ch);
        Buffer noise(frames);
        for (auto& v : noise)
            v = static_cast<float>(rng.Bipolar());
        Biquad lp1 = Biquad::Lowpass(520, 0.5), lp2 = Biquad::Lowpass(900, 0.7);
        Buffer& dst = ch == 0 ? out.l : out.r;
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < frames; ++i) {
                double t = static_cast<double>(i) / SR;
                double breathe = 0.8 + 0.2 * std::sin(TAU * t * 2 / LOOP + ch);
                float v = lp2.Process(lp1.Process(noise[i])) * static_cast<float>(breathe);
                double hum = 0.007 * std::sin(TAU * 100 * t) + 0.003 * std::sin(TAU * 200 * t + 0.5);
                if (pass == 1) dst[i] = v + static_cast<float>(hum);
            }
    }
    // Now and then a spoon touches a glass somewhere in the shop, heard through the room.
    struct Clink {
        double at, hz, pan;
    };
    const std::array<Clink, 5> clinks = {
        {{1.7, 2093, -0.5}, {5.2, 2637, 0.4}, {8.9, 3136, -0.2}, {11.3, 2349, 0.6}, {14.6, 2794, -0.6}}};
    Buffer sendL(frames, 0.0f), sendR(frames, 0.0f);
    for (const Clink& c : clinks) {
        Buffer tone(Frames(1.2), 0.0f);
        for (size_t i = 0; i < tone.size(); ++i) {
            double t = static_cast<double>(i) / SR;
            double s = std::sin(TAU * c.hz * t) * AttackDecay(t, 0.001, 0.35) +
                       0.5 * std::sin(TAU * c.hz * 2.76 * t) * AttackDecay(t, 0.001, 0.18) +
                       0.25 * std::sin(TAU * c.hz * 5.40 * t) * AttackDecay(t, 0.001, 0.08);
            tone[i] = static_cast<float>(s * std::min(1.0, (1.2 - t) / 0.2));
        }
        double a = (c.pan + 1) * PI / 4;
        MixInto(sendL, tone, Frames(c.at), static_cast<float>(std::cos(a)), true);
        MixInto(sendR, tone, Frames(c.at), static_cast<float>(std::sin(a)), true);
    }
    Reverb reverb(0.8, 0.3);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < frames; ++i) {
            float l, r;
            reverb.Process(0.5f * (sendL[i] + sendR[i]), l, r);
            if (pass == 1) {
                out.l[i] += 0.012f * sendL[i] + 0.05f * l;
                out.r[i] += 0.012f * sendR[i] + 0.05f * r;
            }
        }
    NormalizeTo(out, -6.0);
    return engine::AudioClip::Create("amibienceClip", 2, SR, out.Interleaved());
}

}  // namespace content::sounds
