#pragma once
// A sound as a PCM buffer in memory: interleaved frames of 1 or 2 channels, float (-1..1) or
// 16-bit integer samples, at a sample rate (44100 by default). Clips are made once and shared
// (std::shared_ptr); they never change after creation, so backends may cache converted copies.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class SampleFormat { Float32, Int16 };

class AudioClip {
  public:
    static constexpr int DEFAULT_FREQUENCY = 44100;
    static constexpr int MAX_CHANNELS = 2;

    /// Makes a clip from interleaved float samples. Returns nullptr, with an error line naming the
    /// clip, when the channel count is not 1 or 2, the rate is not positive, the sample count is not
    /// a whole number of frames, the buffer is empty or a sample is not finite.
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                             std::vector<float> samples);
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                             std::vector<int16_t> samples);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    SampleFormat format() const { return format_; }
    /// Number of frames (one sample per channel each).
    int64_t frames() const { return frames_; }
    /// Length in seconds.
    double length() const { return static_cast<double>(frames_) / frequency_; }
    /// A unique id for this clip in the process (caches key on it, never on the address).
    uint64_t id() const { return id_; }

    /// One sample as a float in -1..1, whatever the storage format.
    float Sample(int64_t frame, int channel) const;
    /// The samples, interleaved; exactly one of the two is non-empty.
    const std::vector<float>& floatSamples() const { return floatSamples_; }
    const std::vector<int16_t>& int16Samples() const { return int16Samples_; }
    /// The samples as interleaved 16-bit integers (rounded and clamped), e.g. for a mixer.
    std::vector<int16_t> ToInt16() const;

  private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int frequency_ = DEFAULT_FREQUENCY;
    SampleFormat format_ = SampleFormat::Float32;
    int64_t frames_ = 0;
    uint64_t id_ = 0;
    std::vector<float> floatSamples_;
    std::vector<int16_t> int16Samples_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
