// The background music: eight bars in C major at 120 beats a minute (C Am Dm G C Am F G), an
// electric-piano melody over harp-like chords, a round bass and soft percussion, with a ping-pong
// delay and a room reverb. It loops every 16 s: notes that ring past the end are folded onto the
// start and the delay and reverb run round the loop twice, so the seam cannot be heard.

#include "content/sounds/sound_makers.hpp"

#include <array>
#include <map>

namespace content::sounds {

using namespace synth;

namespace {
constexpr double BEAT = 0.5;  // seconds
constexpr int BARS = 8;
constexpr size_t BEAT_FRAMES = SR / 2;
constexpr size_t PERIOD = BARS * 4 * BEAT_FRAMES;

struct Note {
    double beat;    // from the start of the tune
    double length;  // in beats
    int midi;
};

// Electric piano: 1:1 FM whose index falls after the attack (bright onset, mellow body).
Buffer EPiano(double hz, double held, double velocity) {
    double release = 0.3;
    Buffer out(Frames(held + release + 0.6), 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / SR;
        double amp = Adsr(t, 0.004, 0.45, 0.3, held, release);
        double index = 0.35 + 1.3 * std::exp(-t / 0.22);
        double ph = TAU * hz * t;
        double tine = 0.12 * std::sin(4 * ph) * std::exp(-t / 0.04);
        out[i] = static_cast<float>(velocity * amp * (std::sin(ph + index * std::sin(ph)) + tine));
    }
    return out;
}

// Harp-like pluck: six harmonics, the higher ones dying sooner.
Buffer Pluck(double hz, double seconds, double velocity) {
    Buffer out(Frames(seconds), 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / SR;
        double s = 0;
        for (int k = 1; k <= 6; ++k)
            s += std::sin(TAU * hz * k * t) / std::pow(k, 1.6) * std::exp(-t * (1.2 + 1.8 * k));
        double edge = std::min(1.0, t / 0.003) * std::min(1.0, (seconds - t) / 0.05);
        out[i] = static_cast<float>(velocity * edge * s);
    }
    return out;
}

// Round bass: a fundamental with a little second and third harmonic, gently saturated.
Buffer Bass(double hz, double held) {
    double release = 0.08;
    Buffer out(Frames(held + release), 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / SR;
        double ph = TAU * hz * t;
        double s = std::sin(ph) + 0.35 * std::sin(2 * ph) + 0.1 * std::sin(3 * ph);
        out[i] = static_cast<float>(std::tanh(1.2 * s * Adsr(t, 0.006, 0.25, 0.65, held, release)) * 0.8);
    }
    return out;
}

Buffer Kick() {
    Buffer out(Frames(0.3), 0.0f);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / SR;
        phase += TAU * (48 + 85 * std::exp(-t / 0.03)) / SR;
        out[i] = static_cast<float>(std::sin(phase) * AttackDecay(t, 0.002, 0.07) *
                                    std::min(1.0, (0.3 - t) / 0.05));
    }
    return out;
}

Buffer Shaker(Rng& rng) {
    Buffer out(Frames(0.09), 0.0f);
    Biquad hp = Biquad::Highpass(6500, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / SR;
        out[i] = hp.Process(static_cast<float>(rng.Bipolar() * AttackDecay(t, 0.006, 0.02)));
    }
    FadeEdges(out, 0, 0.01);
    return out;
}

Buffer Snap(Rng& rng) {
    Buffer out(Frames(0.12), 0.0f);
    Biquad bp = Biquad::Bandpass(1900, 1.4);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / SR;
        double env = AttackDecay(t, 0.0015, 0.025);
        out[i] = bp.Process(static_cast<float>(rng.Bipolar() * env * 2.5)) +
                 static_cast<float>(0.25 * std::sin(TAU * 950 * t) * env);
    }
    FadeEdges(out, 0, 0.02);
    return out;
}

/// Notes repeat: each distinct one is rendered once.
template <typename Key, typename Render>
const Buffer& Memo(std::map<Key, Buffer>& memo, const Key& key, Render render) {
    auto it = memo.find(key);
    if (it == memo.end()) it = memo.emplace(key, render()).first;
    return it->second;
}

void Place(Buffer& stem, const Buffer& sound, double beat, float gain) {
    MixInto(stem, sound, static_cast<size_t>(std::llround(beat * BEAT * SR)) % PERIOD, gain, true);
}

void Pan(Stereo& out, const Buffer& mono, double pan, float gain) {
    double a = (pan + 1) * PI / 4;
    auto gl = static_cast<float>(std::cos(a) * gain), gr = static_cast<float>(std::sin(a) * gain);
    for (size_t i = 0; i < mono.size(); ++i) {
        out.l[i] += mono[i] * gl;
        out.r[i] += mono[i] * gr;
    }
}

const std::vector<Note>& Melody() {
    static const std::vector<Note> notes = [] {
        // One bar per line: beat in the bar, length in beats, note.
        const std::vector<std::vector<std::array<double, 3>>> bars = {
            {{0, .5, 67}, {.5, .5, 72}, {1, 1, 76}, {2, .5, 74}, {2.5, .5, 72}, {3, 1, 76}},        // C
            {{0, 1.5, 81}, {1.5, .5, 79}, {2, 1, 76}, {3, 1, 72}},                                  // Am
            {{0, .5, 77}, {.5, .5, 76}, {1, 1, 74}, {2, .5, 77}, {2.5, .5, 81}, {3, 1, 79}},        // Dm
            {{0, .5, 79}, {.5, .5, 77}, {1, .5, 76}, {1.5, .5, 74}, {2, 1.5, 71}, {3.5, .5, 74}},   // G
            {{0, .5, 67}, {.5, .5, 72}, {1, 1, 76}, {2, .5, 79}, {2.5, .5, 76}, {3, 1, 84}},        // C
            {{0, 1, 81}, {1, .5, 79}, {1.5, .5, 76}, {2, 1, 72}, {3, 1, 76}},                       // Am
            {{0, .5, 77}, {.5, .5, 81}, {1, 1, 84}, {2, .5, 81}, {2.5, .5, 77}, {3, 1, 81}},        // F
            {{0, 1.5, 79}, {1.5, .5, 77}, {2, .5, 76}, {2.5, .5, 74}, {3, .5, 71}, {3.5, .5, 74}},  // G
        };
        std::vector<Note> out;
        for (size_t b = 0; b < bars.size(); ++b)
            for (auto& n : bars[b])
                out.push_back({4.0 * b + n[0], n[1], static_cast<int>(n[2])});
        return out;
    }();
    return notes;
}

struct Chord {
    std::array<int, 3> tones;
    int root;
};
const std::array<Chord, BARS> CHORDS = {{
    {{60, 64, 67}, 48},  // C
    {{57, 60, 64}, 45},  // Am
    {{57, 62, 65}, 50},  // Dm
    {{55, 59, 62}, 43},  // G
    {{60, 64, 67}, 48},  // C
    {{57, 60, 64}, 45},  // Am
    {{57, 60, 65}, 41},  // F
    {{55, 59, 62}, 43},  // G
}};
}  // namespace

std::shared_ptr<engine::AudioClip> MakeBgm() {
    Buffer melody(PERIOD, 0.0f), chords(PERIOD, 0.0f), bass(PERIOD, 0.0f), kick(PERIOD, 0.0f),
        shaker(PERIOD, 0.0f), snap(PERIOD, 0.0f);
    std::map<std::pair<int, double>, Buffer> pianos, basses;
    std::map<int, Buffer> plucks;
    for (const Note& n : Melody()) {
        double held = n.length * BEAT * 0.92;
        Place(melody, Memo(pianos, {n.midi, held}, [&] { return EPiano(MidiToHz(n.midi), held, 0.9); }),
              n.beat, 1.0f);
    }
    auto pluck = [&](int midi) -> const Buffer& {
        return Memo(plucks, midi, [&] { return Pluck(MidiToHz(midi), 1.2, 1.0); });
    };
    auto bassNote = [&](int midi, double held) -> const Buffer& {
        return Memo(basses, {midi, held}, [&] { return Bass(MidiToHz(midi), held); });
    };

    // A strum on 1, 2, 2-and, 3-and and 4; the tones of each strum a few milliseconds apart.
    const std::array<std::pair<double, float>, 5> strums = {
        {{0, 1.0f}, {1, .55f}, {1.5, .7f}, {2.5, .6f}, {3, .75f}}};
    for (int bar = 0; bar < BARS; ++bar) {
        const Chord& c = CHORDS[static_cast<size_t>(bar)];
        for (auto [beat, gain] : strums)
            for (size_t k = 0; k < c.tones.size(); ++k)
                Place(chords, pluck(c.tones[k]), 4.0 * bar + beat + 0.024 * k, gain);
        Place(bass, bassNote(c.root, 0.9 * BEAT), 4.0 * bar, 1.0f);
        Place(bass, bassNote(c.root, 0.4 * BEAT), 4.0 * bar + 1.5, 0.8f);
        Place(bass, bassNote(c.root + 7, 0.9 * BEAT), 4.0 * bar + 2, 0.9f);
        Place(bass, bassNote(c.root + 12, 0.4 * BEAT), 4.0 * bar + 3.5, 0.7f);
    }
    Rng rng(7);
    const Buffer kickSound = Kick();
    for (int beat = 0; beat < BARS * 4; ++beat) {
        if (beat % 2 == 0) Place(kick, kickSound, beat, 1.0f);
        if (beat % 2 == 1) Place(snap, Snap(rng), beat, 1.0f);
        Place(shaker, Shaker(rng), beat, 0.45f);
        Place(shaker, Shaker(rng), beat + 0.5, 0.8f);
    }

    Stereo mix(PERIOD);
    Pan(mix, melody, 0.0, 0.34f);
    Pan(mix, chords, 0.25, 0.16f);
    Pan(mix, bass, 0.0, 0.30f);
    Pan(mix, kick, 0.0, 0.22f);
    Pan(mix, snap, -0.3, 0.05f);
    Pan(mix, shaker, 0.4, 0.05f);

    // Ping-pong delay on the melody, three eighths long, run round the loop twice.
    {
        const size_t delay = static_cast<size_t>(BEAT_FRAMES * 0.75);
        std::vector<float> lineL(delay, 0.0f), lineR(delay, 0.0f);
        size_t pos = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < PERIOD; ++i) {
                float outL = lineL[pos], outR = lineR[pos];
                lineL[pos] = melody[i] + 0.35f * outR;
                lineR[pos] = 0.35f * outL;
                pos = (pos + 1) % delay;
                if (pass == 1) {
                    mix.l[i] += 0.09f * outL;
                    mix.r[i] += 0.09f * outR;
                }
            }
    }
    // Room reverb fed by the melody, the chords and the snap.
    {
        Reverb reverb(0.55, 0.45);
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < PERIOD; ++i) {
                float send = 0.34f * melody[i] + 0.16f * chords[i] + 0.05f * snap[i];
                float l, r;
                reverb.Process(send, l, r);
                if (pass == 1) {
                    mix.l[i] += 0.35f * l;
                    mix.r[i] += 0.35f * r;
                }
            }
    }
    NormalizeTo(mix, -3.0);
    return engine::AudioClip::Create("bgm", 2, SR, mix.Interleaved());
}

}  // namespace content::sounds
