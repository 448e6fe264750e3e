/*
 * Building blocks for synthesised sound: random numbers, envelopes, filters, a reverb and
 * operations on whole buffers. Envelopes depend only on their arguments, while the generator, the
 * filters and the reverb carry state from call to call, so samples must go through them in order,
 * with a separate object for each signal. Mixing, scaling and fading change a buffer in place;
 * WithReverb returns a new, longer one.
 */
#include "engine/procedural/synth.hpp"

#include <algorithm>

namespace engine::synth {

std::vector<float> Stereo::Interleaved() const {
    // The length comes from l, so r must hold at least as many samples.
    std::vector<float> out(l.size() * 2);
    for (size_t i = 0; i < l.size(); ++i) {
        out[2 * i] = l[i];
        out[2 * i + 1] = r[i];
    }
    return out;
}

uint64_t Rng::Next() {
    // A state of 0 would stay 0 through these shifts and give only zeros, so the seed state must
    // be nonzero.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
}

double AttackDecay(double t, double attack, double tau) {
    if (t < 0) return 0;
    // The raised cosine reaches 1 just where the exponential starts at 1, so the curve has no
    // jump; with attack 0 this division is never reached.
    if (t < attack) return 0.5 - 0.5 * std::cos(PI * t / attack);
    return std::exp(-(t - attack) / tau);
}

double Adsr(double t, double attack, double decay, double sustain, double length, double release) {
    if (t < 0) return 0;
    auto held = [&](double u) {
        if (u < attack) return 0.5 - 0.5 * std::cos(PI * u / attack);
        return sustain + (1 - sustain) * std::exp(-(u - attack) / decay);
    };
    if (t < length) return held(t);
    double r = t - length;
    if (r >= release) return 0;
    // Release starts from the level reached at length, even in mid-attack: a note ending halfway
    // through its attack fades from 0.5, not from 1.
    return held(length) * (0.5 + 0.5 * std::cos(PI * r / release));
}

double Bell(double t, double length) {
    if (t <= 0 || t >= length) return 0;
    return std::sin(PI * t / length);
}

void Biquad::Design(Kind kind, double hz, double q) {
    // Staying below half the sample rate keeps sin(w) positive, and with it alpha for a positive
    // q, which the filter needs to be stable. Only coefficients are set here.
    hz = std::clamp(hz, 10.0, SR * 0.45);
    double w = TAU * hz / SR;
    double cw = std::cos(w), sw = std::sin(w);
    double alpha = sw / (2 * q);
    double a0 = 1 + alpha;
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
        case Kind::Low:
            b0 = (1 - cw) / 2;
            b1 = 1 - cw;
            b2 = (1 - cw) / 2;
            break;
        case Kind::High:
            b0 = (1 + cw) / 2;
            b1 = -(1 + cw);
            b2 = (1 + cw) / 2;
            break;
        case Kind::Band:
            b0 = alpha;
            b1 = 0;
            b2 = -alpha;
            break;
    }
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2 * cw / a0;
    a2_ = (1 - alpha) / a0;
}

Biquad Biquad::Lowpass(double hz, double q) {
    Biquad f;
    f.Design(Kind::Low, hz, q);
    return f;
}
Biquad Biquad::Highpass(double hz, double q) {
    Biquad f;
    f.Design(Kind::High, hz, q);
    return f;
}
Biquad Biquad::Bandpass(double hz, double q) {
    Biquad f;
    f.Design(Kind::Band, hz, q);
    return f;
}

Reverb::Reverb(double roomSize, double damping)
    : feedback_(static_cast<float>(0.7 + 0.28 * roomSize)), damp_(static_cast<float>(damping)) {
    static const int COMBS[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int ALLPASSES[] = {556, 441, 341, 225};
    // The right channel's longer delay lines make its echoes fall at other times than the left's,
    // which gives width from a mono input.
    constexpr int SPREAD = 23;
    for (int n : COMBS) {
        combsL_.push_back({std::vector<float>(static_cast<size_t>(n), 0.0f)});
        combsR_.push_back({std::vector<float>(static_cast<size_t>(n + SPREAD), 0.0f)});
    }
    for (int n : ALLPASSES) {
        allL_.push_back({std::vector<float>(static_cast<size_t>(n), 0.0f)});
        allR_.push_back({std::vector<float>(static_cast<size_t>(n + SPREAD), 0.0f)});
    }
}

float Reverb::RunChannel(float in, std::vector<Comb>& combs, std::vector<Allpass>& allpasses) {
    float sum = 0;
    for (auto& c : combs) {
        // Reading before writing makes the delay one full line. The combs run in parallel on the
        // same input, each low-passing its feedback through store; damp_ 0 leaves the echoes
        // undulled.
        float y = c.line[c.pos];
        c.store = y * (1 - damp_) + c.store * damp_;
        c.line[c.pos] = in + c.store * feedback_;
        if (++c.pos == c.line.size()) c.pos = 0;
        sum += y;
    }
    for (auto& a : allpasses) {
        float b = a.line[a.pos];
        // The allpasses run in series, each taking the previous one's output through sum.
        float y = -sum + b;
        a.line[a.pos] = sum + b * 0.5f;
        if (++a.pos == a.line.size()) a.pos = 0;
        sum = y;
    }
    return sum;
}

void Reverb::Process(float in, float& outL, float& outR) {
    float x = in * 0.015f;  // the combs' loop gain is high: keep the input small
    outL = RunChannel(x, combsL_, allL_);
    outR = RunChannel(x, combsR_, allR_);
}

void MixInto(Buffer& dst, const Buffer& src, size_t at, float gain, bool wrap) {
    for (size_t i = 0; i < src.size(); ++i) {
        size_t j = at + i;
        if (j >= dst.size()) {
            // With wrap, a tail past the end is added at the start, as a loop needs: 20 samples at
            // 90 in a buffer of 100 put the last 10 at 0 to 9. The empty check prevents a modulo
            // by zero.
            if (!wrap || dst.empty()) break;
            j %= dst.size();
        }
        dst[j] += src[i] * gain;
    }
}

float Peak(const Buffer& b) {
    float p = 0;
    for (float v : b)
        p = std::max(p, std::fabs(v));
    return p;
}

float Peak(const Stereo& s) {
    return std::max(Peak(s.l), Peak(s.r));
}

void Scale(Buffer& b, float gain) {
    for (float& v : b)
        v *= gain;
}

void NormalizeTo(Buffer& b, double peakDb) {
    float p = Peak(b);
    if (p > 0) Scale(b, static_cast<float>(DbToGain(peakDb) / p));
}

void NormalizeTo(Stereo& s, double peakDb) {
    float p = Peak(s);
    if (p <= 0) return;
    // One gain from the louder channel keeps the balance between left and right.
    float g = static_cast<float>(DbToGain(peakDb) / p);
    Scale(s.l, g);
    Scale(s.r, g);
}

void RemoveDc(Buffer& b, double hz) {
    // Design raises hz to at least 10, so lower cutoffs act as 10.
    Biquad hp = Biquad::Highpass(hz, 0.707);
    for (float& v : b)
        v = hp.Process(v);
}

void FadeEdges(Buffer& b, double fadeIn, double fadeOut) {
    size_t in = std::min(b.size(), Frames(fadeIn));
    size_t out = std::min(b.size(), Frames(fadeOut));
    // In a buffer shorter than both fades together, the overlapping samples get both weights
    // multiplied.
    for (size_t i = 0; i < in; ++i)
        b[i] *= static_cast<float>(0.5 - 0.5 * std::cos(PI * i / in));
    for (size_t i = 0; i < out; ++i) {
        size_t j = b.size() - 1 - i;  // the last sample gets weight 0
        b[j] *= static_cast<float>(0.5 - 0.5 * std::cos(PI * i / out));
    }
}

Buffer WithReverb(const Buffer& dry, double wet, double roomSize, double damping, double tail) {
    Buffer out(dry.size() + Frames(tail), 0.0f);
    Reverb reverb(roomSize, damping);
    for (size_t i = 0; i < out.size(); ++i) {
        // Silence is fed in after the dry signal ends so that the delay lines can ring out into
        // the tail.
        float x = i < dry.size() ? dry[i] : 0.0f;
        float l, r;
        reverb.Process(x, l, r);
        out[i] = x + static_cast<float>(wet) * 0.5f * (l + r);
    }
    return out;
}

}  // namespace engine::synth
