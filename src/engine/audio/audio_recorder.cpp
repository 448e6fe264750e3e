/*
 * Keeps a table of live voices and turns each request on them into a timestamped event, without
 * making a sound. Start hands out ids and fills the table; the other calls look the id up there
 * and ignore one they do not find, including 0.
 */
#include "engine/audio/audio_recorder.hpp"

#include <cstddef>

#include "engine/core/time.hpp"

namespace engine {

const char* AudioEventKindName(AudioEventKind kind) {
    switch (kind) {
        case AudioEventKind::Play:
            return "Play";
        case AudioEventKind::OneShot:
            return "OneShot";
        case AudioEventKind::Pause:
            return "Pause";
        case AudioEventKind::Resume:
            return "Resume";
        case AudioEventKind::Stop:
            return "Stop";
        case AudioEventKind::Volume:
            return "Volume";
    }
    return "?";
}

void AudioRecorder::Record(AudioEventKind kind, const Voice& v, double offset) {
    // At 4096 events the oldest 2048 go in one step, so the costly shift of the remainder happens
    // once per 2048 further events rather than on each one.
    if (events_.size() >= RECORD_LIMIT)
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(RECORD_LIMIT / 2));
    events_.push_back({kind, v.source, v.clip, v.volume, v.loop, offset, Time::unscaledTime()});
}

VoiceId AudioRecorder::Start(const VoiceStart& start) {
    if (!start.clip) return 0;
    VoiceId id = next_++;
    Voice v{start.sourceName, start.clip->name(), start.volume, start.loop};
    // The event has to be recorded before the voice is moved into the table.
    Record(start.oneShot ? AudioEventKind::OneShot : AudioEventKind::Play, v, start.offset);
    voices_.emplace(id, std::move(v));
    return id;
}

void AudioRecorder::Pause(VoiceId voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) Record(AudioEventKind::Pause, it->second);
}

void AudioRecorder::Resume(VoiceId voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) Record(AudioEventKind::Resume, it->second);
}

void AudioRecorder::Stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Record(AudioEventKind::Stop, it->second);
    voices_.erase(it);
}

void AudioRecorder::SetVolume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    // Setting the volume a voice already has leaves no event.
    if (it == voices_.end() || it->second.volume == volume) return;
    it->second.volume = volume;
    Record(AudioEventKind::Volume, it->second);
}

// Leaves no event, so in the recording a voice that reached its end differs from one that was cut
// off by Stop.
void AudioRecorder::Release(VoiceId voice) {
    voices_.erase(voice);
}

// Ids keep counting up afterwards, so an old id cannot match a later voice.
void AudioRecorder::StopAll() {
    for (auto& [id, v] : voices_)
        Record(AudioEventKind::Stop, v);
    voices_.clear();
}

}  // namespace engine
