#pragma once
// A small toolkit for making the game's sounds in code: a seeded noise generator, envelopes,
// biquad filters, a plate-like reverb, and the finishing steps every clip goes through (DC
// removal, peak normalisation, edge fades, seamless loop folding).

#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::synth {

constexpr int SR = 44100;
constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2 * PI;

using Buffer = std::vector<float>;

struct Stereo {
    Buffer l, r;
    explicit Stereo(size_t frames = 0) : l(frames, 0.0f), r(frames, 0.0f) {}
    size_t frames() const { return l.size(); }
    /// Interleaved L R L R …
    std::vector<float> Interleaved() const;
};

inline size_t Frames(double seconds) {
    return static_cast<size_t>(std::llround(seconds * SR));
}
inline double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}
inline double DbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

/// A deterministic generator (xorshift64*), so that every run makes the same sounds and the
/// game's own random stream is never touched.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next();
    /// Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double a, double b) { return a + (b - a) * Uniform(); }
    /// Uniform in [-1, 1).
    double Bipolar() { return 2.0 * Uniform() - 1.0; }

  private:
    uint64_t state_;
};

// Envelopes (t in seconds since the note began).
/// A smooth rise over `attack` (half a cosine), then an exponential decay with time constant tau.
double AttackDecay(double t, double attack, double tau);
/// Attack, decay to sustain, hold until `length`, then a release of `release` to silence.
double Adsr(double t, double attack, double decay, double sustain, double length, double release);
/// 0 → 1 → 0 along a half sine over [0, length]; 0 outside.
double Bell(double t, double length);

/// A biquad (transposed direct form II) with the cookbook designs.
class Biquad {
  public:
    static Biquad Lowpass(double hz, double q);
    static Biquad Highpass(double hz, double q);
    static Biquad Bandpass(double hz, double q);  // unity gain at the centre
    /// Re-designs in place, keeping the state (for swept filters).
    void SetLowpass(double hz, double q) { Design(Kind::Low, hz, q); }
    void SetBandpass(double hz, double q) { Design(Kind::Band, hz, q); }
    float Process(float x) {
        double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return static_cast<float>(y);
    }

  private:
    enum class Kind { Low, High, Band };
    void Design(Kind kind, double hz, double q);
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

/// A Schroeder–Moorer reverb (eight damped combs and four allpasses per channel, the right
/// channel's lines a little longer for width).
class Reverb {
  public:
    Reverb(double roomSize, double damping);
    void Process(float in, float& outL, float& outR);

  private:
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float store = 0;
    };
    struct Allpass {
        std::vector<float> line;
        size_t pos = 0;
    };
    float RunChannel(float in, std::vector<Comb>& combs, std::vector<Allpass>& allpasses);
    std::vector<Comb> combsL_, combsR_;
    std::vector<Allpass> allL_, allR_;
    float feedback_, damp_;
};

/// Adds `src` × gain into `dst` from frame `at`; samples beyond the end are dropped, or, when
/// `wrap`, go round to the start (for loops).
void MixInto(Buffer& dst, const Buffer& src, size_t at, float gain = 1.0f, bool wrap = false);
float Peak(const Buffer& b);
float Peak(const Stereo& s);
void Scale(Buffer& b, float gain);
/// Scales so that the peak sits at `peakDb` dBFS (silence stays silence).
void NormalizeTo(Buffer& b, double peakDb);
void NormalizeTo(Stereo& s, double peakDb);
/// Removes DC and sub-audio rumble with a gentle high-pass (one pass; for one-shot sounds).
void RemoveDc(Buffer& b, double hz = 25);
/// Half-cosine fades over the first and last seconds given: the ends reach zero exactly.
void FadeEdges(Buffer& b, double fadeIn, double fadeOut);
/// Mono sound with a reverb tail mixed in (returns a longer buffer when `tail` > 0).
Buffer WithReverb(const Buffer& dry, double wet, double roomSize, double damping, double tail);

/// For loops: runs `process` over the periodic signal twice and keeps the second period, so that
/// filters and reverbs with memory reach their steady state and the loop joins without a seam.
template <typename Process>
Buffer Circular(const Buffer& period, Process process) {
    Buffer out(period.size());
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < period.size(); ++i) {
            float y = process(period[i]);
            if (pass == 1) out[i] = y;
        }
    return out;
}

}  // namespace engine::synth
