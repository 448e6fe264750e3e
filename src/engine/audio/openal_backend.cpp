/*
 * Turns voice requests into OpenAL sources that play cached clip buffers. Start gets the clip's
 * buffer from BufferFor, binds it to an idle or new source and files the pair in voices_ under a
 * fresh id. Later calls look that id up and do nothing when it is unknown. Stop, StopAll and
 * Update end voices through Forget, which returns the source to the idle pool, so Update has to
 * run regularly for released voices to be reclaimed.
 */
#include "engine/audio/openal_backend.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine {

namespace {
constexpr ALenum FORMAT_MONO_FLOAT32 = 0x10010;  // AL_EXT_float32
constexpr ALenum FORMAT_STEREO_FLOAT32 = 0x10011;
}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::Open(std::string* error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (error) *error = "no OpenAL output device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (error) *error = "no OpenAL context";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend());
    backend->device_ = device;
    backend->context_ = context;
    return backend;
}

// StopAll goes first: it detaches the buffers and moves the voices' sources into idleSources_, so
// the loop below deletes those too. OpenAL refuses to delete a buffer that a source still holds.
// The context stays current until the last al call and is let go before it is destroyed.
OpenAlBackend::~OpenAlBackend() {
    StopAll();
    for (unsigned s : idleSources_)
        alDeleteSources(1, &s);
    for (auto& [id, b] : buffers_)
        alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(static_cast<ALCcontext*>(context_));
    if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned OpenAlBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = buffers_.find(clip->id()); it != buffers_.end()) return it->second.buffer;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR || buffer == 0) return 0;
    const bool stereo = clip->channels() == 2;
    if (clip->format() == SampleFormat::Float32) {
        const auto& s = clip->floatSamples();
        alBufferData(buffer, stereo ? FORMAT_STEREO_FLOAT32 : FORMAT_MONO_FLOAT32, s.data(),
                     static_cast<ALsizei>(s.size() * sizeof(float)), clip->frequency());
    } else {
        const auto& s = clip->int16Samples();
        alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.data(),
                     static_cast<ALsizei>(s.size() * sizeof(int16_t)), clip->frequency());
    }
    // A failed upload is not cached, so the next play of the clip tries again.
    if (alGetError() != AL_NO_ERROR) {
        Log::Warn(Str("audio: clip '", clip->name(), "' could not be handed to OpenAL"));
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    buffers_[clip->id()] = Buffer{clip, buffer};
    return buffer;
}

VoiceId OpenAlBackend::Start(const VoiceStart& start) {
    if (!start.clip) return 0;
    const ALuint buffer = BufferFor(start.clip);
    if (buffer == 0) return 0;
    ALuint source = 0;
    // A pooled source still has its old loop flag and gain; the calls below overwrite both for
    // each new voice.
    if (!idleSources_.empty()) {
        source = idleSources_.back();
        idleSources_.pop_back();
    } else {
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR || source == 0) return 0;
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);  // no position: every voice sounds as it is
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, start.loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, std::clamp(start.volume, 0.0f, 1.0f));
    // A loop's position may have run past the clip's length and is wrapped: 7.5 s into a 3 s clip
    // starts at 1.5 s. A negative offset starts at 0.
    const double offset = start.offset > 0 ? std::fmod(start.offset, start.clip->length()) : 0.0;
    alSourcef(source, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
    alSourcePlay(source);
    // Ids count up from 1, so 0 can mean failure and the id of an ended voice does not reach a
    // newer voice on the same source.
    const VoiceId id = nextVoice_++;
    voices_[id] = Voice{source, false};
    return id;
}

OpenAlBackend::Voice* OpenAlBackend::Find(VoiceId voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

// The source must be stopped before its buffer is detached, since OpenAL rejects that change while
// it plays or is paused.
void OpenAlBackend::Forget(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    alSourceStop(it->second.source);
    alSourcei(it->second.source, AL_BUFFER, 0);
    idleSources_.push_back(it->second.source);
    voices_.erase(it);
}

void OpenAlBackend::Pause(VoiceId voice) {
    if (Voice* v = Find(voice)) alSourcePause(v->source);
}

void OpenAlBackend::Resume(VoiceId voice) {
    // Playing a paused source continues from where it was held, so no position is stored here.
    if (Voice* v = Find(voice)) alSourcePlay(v->source);
}

void OpenAlBackend::Stop(VoiceId voice) {
    Forget(voice);
}

void OpenAlBackend::SetVolume(VoiceId voice, float volume) {
    if (Voice* v = Find(voice)) alSourcef(v->source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

void OpenAlBackend::Release(VoiceId voice) {
    // The voice sounds on and still answers to its id until Update finds it stopped.
    if (Voice* v = Find(voice)) v->released = true;
}

void OpenAlBackend::StopAll() {
    // Ids are copied first because Forget erases from voices_, which would invalidate the loop's
    // iterator.
    std::vector<VoiceId> all;
    for (auto& [id, v] : voices_)
        all.push_back(id);
    for (VoiceId id : all)
        Forget(id);
}

void OpenAlBackend::Update() {
    // Released voices that have fallen silent give their source back.
    std::vector<VoiceId> done;
    for (auto& [id, v] : voices_) {
        if (!v.released) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // A paused voice is silent but not finished, so it keeps its source.
        if (state != AL_PLAYING && state != AL_PAUSED) done.push_back(id);
    }
    for (VoiceId id : done)
        Forget(id);
}

void OpenAlBackend::ResumeOutput() {
#ifdef __EMSCRIPTEN__
    // The OpenAL context renders through a Web Audio context, which starts suspended.
    // clang-format off
    EM_ASM({
        if (typeof AL !== "undefined" && AL.currentCtx && AL.currentCtx.audioCtx) AL.currentCtx.audioCtx.resume();
    });
    // clang-format on
#else
    alcProcessContext(static_cast<ALCcontext*>(context_));
#endif
}

void OpenAlBackend::SuspendOutput() {
#ifdef __EMSCRIPTEN__
    // clang-format off
    EM_ASM({
        if (typeof AL !== "undefined" && AL.currentCtx && AL.currentCtx.audioCtx) AL.currentCtx.audioCtx.suspend();
    });
    // clang-format on
#else
    alcSuspendContext(static_cast<ALCcontext*>(context_));
#endif
}

}  // namespace engine
