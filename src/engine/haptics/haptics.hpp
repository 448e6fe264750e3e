#pragma once
// Vibration pulses in three strengths.
//
// Pulse(intensity) picks light (below 0.34), medium (below 0.67) or heavy. Before every pulse it
// reads the saved int "Haptic" through SaveStore (default 1); while it is 0 the pulse is dropped.
// A delivered pulse is recorded (for tests and tools) and handed to the sink the host installed,
// which makes it felt: the window host's plays it on an attached game controller's rumble motors,
// a browser's on the phone's vibrator. Without a sink (headless runs) pulses are only recorded.
// Haptics itself knows no device. Main thread only.
//
// The record is bounded, so that a long session does not grow it without end: it holds at most
// RECORD_LIMIT pulses, and when full it drops its older half, so the latest RECORD_LIMIT / 2 are
// always there.

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

enum class HapticStrength { Light, Medium, Heavy };

const char* HapticStrengthName(HapticStrength strength);

struct HapticPulse {
    HapticStrength strength;
    float intensity;  // as asked for, clamped to 0..1
    double time;      // from Haptics' clock, in seconds
};

/// How a strength feels on a game controller: motor speeds (0..65535) and length.
struct RumbleShape {
    unsigned short lowFrequency;
    unsigned short highFrequency;
    unsigned durationMs;
};

class Haptics {
  public:
    static constexpr const char* SETTING_KEY = "Haptic";
    static constexpr float MEDIUM_FROM = 0.34f;
    static constexpr float HEAVY_FROM = 0.67f;
    /// The record holds at most this many pulses; when full it drops its older half.
    static constexpr size_t RECORD_LIMIT = 4096;

    /// Delivers one pulse unless vibrations are switched off. A NaN intensity is refused with a
    /// warning; other values are clamped to 0..1.
    static void Pulse(float intensity);
    static HapticStrength StrengthFor(float intensity);
    static RumbleShape RumbleFor(HapticStrength strength);

    /// The latest delivered pulses, oldest first (see RECORD_LIMIT).
    static const std::vector<HapticPulse>& Recorded();
    static void ClearRecorded();

    /// The clock stamped on recorded pulses; by default seconds since the first pulse of the
    /// process. The runtime may hand in its own frame time. An empty function restores the default.
    static void SetClock(std::function<double()> clock);

    /// Where delivered pulses go to be felt; an empty function removes the sink. The host that
    /// installs one removes it before the device behind it goes.
    using Sink = std::function<void(HapticStrength strength)>;
    static void SetSink(Sink sink);

    /// Removes the sink.
    static void Shutdown();
};

}  // namespace engine
