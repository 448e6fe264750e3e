#include "engine/haptics/haptics.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/store/save_store.hpp"

namespace engine {

namespace {

struct HapticsState {
    std::vector<HapticPulse> recorded;
    std::function<double()> clock;
    Haptics::Sink sink;
};

HapticsState& State() {
    static HapticsState state;
    return state;
}

double DefaultClock() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

const char* HapticStrengthName(HapticStrength strength) {
    switch (strength) {
        case HapticStrength::Light:
            return "light";
        case HapticStrength::Medium:
            return "medium";
        case HapticStrength::Heavy:
            return "heavy";
    }
    return "?";
}

HapticStrength Haptics::StrengthFor(float intensity) {
    if (intensity < MEDIUM_FROM) return HapticStrength::Light;
    if (intensity < HEAVY_FROM) return HapticStrength::Medium;
    return HapticStrength::Heavy;
}

RumbleShape Haptics::RumbleFor(HapticStrength strength) {
    // A phone's light tap lasts about 10 ms, but a controller's motors need a few tens of
    // milliseconds to spin up before anything is felt, so the pulses here are longer. Light
    // uses the small high-frequency motor for a crisp tick; heavy adds the large motor for a thud.
    switch (strength) {
        case HapticStrength::Light:
            return {0x0000, 0x6000, 30};
        case HapticStrength::Medium:
            return {0x5000, 0x9000, 45};
        case HapticStrength::Heavy:
            return {0xC000, 0xFFFF, 70};
    }
    return {0, 0, 0};
}

void Haptics::Pulse(float intensity) {
    if (std::isnan(intensity)) {
        Log::Warn("haptics: pulse with a NaN intensity ignored");
        return;
    }
    // Read every time: the settings panel may have switched vibrations off a moment ago.
    if (SaveStore::GetInt(SETTING_KEY, 1) == 0) return;
    float clamped = std::clamp(intensity, 0.f, 1.f);
    HapticStrength strength = StrengthFor(clamped);
    HapticsState& s = State();
    double time = s.clock ? s.clock() : DefaultClock();
    if (s.recorded.size() >= RECORD_LIMIT)
        s.recorded.erase(s.recorded.begin(),
                         s.recorded.begin() + static_cast<std::ptrdiff_t>(RECORD_LIMIT / 2));
    s.recorded.push_back({strength, clamped, time});
    if (s.sink) s.sink(strength);
}

const std::vector<HapticPulse>& Haptics::Recorded() {
    return State().recorded;
}
void Haptics::ClearRecorded() {
    State().recorded.clear();
}
void Haptics::SetClock(std::function<double()> clock) {
    State().clock = std::move(clock);
}

void Haptics::SetSink(Sink sink) {
    State().sink = std::move(sink);
}

void Haptics::Shutdown() {
    State().sink = nullptr;
}

}  // namespace engine
