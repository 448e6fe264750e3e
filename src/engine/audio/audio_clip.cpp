/*
 * Builds immutable clips from interleaved samples and reads them back as floats or 16-bit
 * integers. Both Create overloads pass their input through CheckShape before anything is
 * allocated, so an existing clip has at least one whole frame and a positive rate, which keeps its
 * length above zero.
 */
#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/log.hpp"

namespace engine {

namespace {
std::atomic<uint64_t> gNextClipId{1};

// The channel check must come before the remainder below, which would otherwise divide by zero for
// 0 channels. As an example, 7 samples in 2 channels leave a remainder of 1 and are refused.
bool CheckShape(const std::string& name, int channels, int frequency, size_t sampleCount) {
    if (channels < 1 || channels > AudioClip::MAX_CHANNELS) {
        Log::Error(Str("audio clip \"", name, "\": ", channels, " channels (1 or 2 supported)"));
        return false;
    }
    if (frequency <= 0) {
        Log::Error(Str("audio clip \"", name, "\": sample rate ", frequency, " is not positive"));
        return false;
    }
    if (sampleCount == 0) {
        Log::Error(Str("audio clip \"", name, "\": no samples"));
        return false;
    }
    if (sampleCount % static_cast<size_t>(channels) != 0) {
        Log::Error(Str("audio clip \"", name, "\": ", sampleCount, " samples is not a whole number of ",
                       channels, "-channel frames"));
        return false;
    }
    return true;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::vector<float> samples) {
    if (!CheckShape(name, channels, frequency, samples.size())) return nullptr;
    auto bad = std::find_if(samples.begin(), samples.end(), [](float s) { return !std::isfinite(s); });
    if (bad != samples.end()) {
        Log::Error(
            Str("audio clip \"", name, "\": sample ", bad - samples.begin(), " is not a finite number"));
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->format_ = SampleFormat::Float32;
    // Frames count samples per channel: 88200 stereo samples make 44100 frames, one second at
    // 44100 Hz.
    clip->frames_ = static_cast<int64_t>(samples.size() / channels);
    clip->id_ = gNextClipId++;
    clip->floatSamples_ = std::move(samples);
    return clip;
}

// Works like the float overload but has no finiteness scan, since an integer sample cannot be NaN
// or infinite.
std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::vector<int16_t> samples) {
    if (!CheckShape(name, channels, frequency, samples.size())) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->format_ = SampleFormat::Int16;
    clip->frames_ = static_cast<int64_t>(samples.size() / channels);
    clip->id_ = gNextClipId++;
    clip->int16Samples_ = std::move(samples);
    return clip;
}

// Neither index is checked, so the caller must keep frame within 0..frames()-1 and channel within
// 0..channels()-1. In a stereo clip, frame 3 of channel 1 is element 3 * 2 + 1 = 7.
float AudioClip::Sample(int64_t frame, int channel) const {
    size_t i = static_cast<size_t>(frame) * channels_ + channel;
    if (format_ == SampleFormat::Float32) return floatSamples_[i];
    return static_cast<float>(int16Samples_[i]) / 32768.0f;
}

std::vector<int16_t> AudioClip::ToInt16() const {
    if (format_ == SampleFormat::Int16) return int16Samples_;
    std::vector<int16_t> out(floatSamples_.size());
    for (size_t i = 0; i < out.size(); ++i) {
        // Create accepts float samples beyond 1, and 1.5 * 32767 would not fit in 16 bits, hence
        // the clamp before scaling. A sample of 0.5 gives 16383.5, which lround takes to 16384.
        float v = std::clamp(floatSamples_[i], -1.0f, 1.0f) * 32767.0f;
        out[i] = static_cast<int16_t>(std::lround(v));
    }
    return out;
}

}  // namespace engine
