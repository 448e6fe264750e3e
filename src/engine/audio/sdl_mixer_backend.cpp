/*
 * Plays clips as SDL_mixer chunks, one voice to a mixer channel. Start has Convert fetch or build
 * the clip in the device's format, picks the shared chunk or one made for a start inside the clip,
 * and plays it on a free channel. voices_ maps ids to channels and channelVoice_ maps channels
 * back to ids, and the two must agree. The mixer reads sample memory from its own thread, so a
 * channel must be silent before the memory it plays is freed. Stopped and released voices are
 * reclaimed by Update, or by Start when their channel is reused.
 */
#include "engine/audio/sdl_mixer_backend.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.hpp"

namespace engine {

namespace {
constexpr int DEVICE_FREQUENCY = 44100;
constexpr int DEVICE_CHUNK_FRAMES = 1024;  // ~23 ms: low latency without underruns
constexpr int INITIAL_CHANNELS = 16;
constexpr int STOP_FADE_MS = 12;  // a hard stop in mid-wave clicks; a short fade does not

#if defined(__linux__) && !defined(__ANDROID__)
// libasound prints its own lines to stderr when there is no sound card, before SDL reports the
// failure; the one warning we log says it all. SDL loads the same library later, so a quiet error
// handler set here is the one it uses.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilenceAlsaErrors() {
    static bool done = false;
    if (done) return;
    done = true;
    // Loading the library at run time avoids a link dependency; when it or the symbol is absent,
    // nothing is changed. The handle stays open so that the handler remains installed.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&QuietAlsa);
}
#else
void SilenceAlsaErrors() {}
#endif

// Maps 0..1 to the mixer's integer scale of 0..128, rounding to the nearest step: 0.5 gives 64 and
// 0.3 gives 38.
int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<SdlMixerBackend> {
        if (error) *error = why;
        return nullptr;
    };
    SilenceAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(Str("SDL audio: ", SDL_GetError()));
    if (Mix_OpenAudio(DEVICE_FREQUENCY, AUDIO_S16SYS, 2, DEVICE_CHUNK_FRAMES) != 0) {
        // The message is copied before the subsystem shuts down, as later SDL calls may replace
        // it.
        std::string why = Str("SDL_mixer: ", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend());
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device may open with other settings than those requested, so conversions use what it
    // reports. 16-bit stereo gives 16 / 8 * 2 = 4 bytes per frame.
    Mix_QuerySpec(&frequency, &format, &channels);
    backend->frequency_ = frequency;
    backend->format_ = format;
    backend->channels_ = channels;
    backend->bytesPerFrame_ = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    int allocated = Mix_AllocateChannels(INITIAL_CHANNELS);
    // Indexed by channel number, so its size has to follow the mixer's channel count.
    backend->channelVoice_.assign(static_cast<size_t>(allocated), 0);
    return backend;
}

// Channels are halted first so that the mixer no longer reads the memory freed below. Voice chunks
// go before clip chunks because some point into a clip's pcm.
SdlMixerBackend::~SdlMixerBackend() {
    Mix_HaltChannel(-1);
    for (auto& [id, v] : voices_)
        FreeVoiceChunk(v);
    voices_.clear();
    for (auto& [id, c] : chunks_)
        Mix_FreeChunk(c.chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerBackend::FreeVoiceChunk(Voice& v) {
    if (v.ownChunk) Mix_FreeChunk(v.ownChunk);  // allocated = 0: the pcm is ours, freed with the voice
    v.ownChunk = nullptr;
}

// The returned pointer stays valid while other clips are added, since std::map does not move its
// entries. A failed conversion returns nullptr and is not cached, so the next play tries again.
SdlMixerBackend::ConvertedClip* SdlMixerBackend::Convert(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = chunks_.find(clip->id()); it != chunks_.end()) return &it->second;
    SDL_AudioCVT cvt;
    SDL_AudioFormat from = clip->format() == SampleFormat::Float32 ? AUDIO_F32SYS : AUDIO_S16SYS;
    if (SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(clip->channels()), clip->frequency(), format_,
                          static_cast<Uint8>(channels_), frequency_) < 0) {
        Log::Error(
            Str("audio clip \"", clip->name(), "\" cannot be converted for the device: ", SDL_GetError()));
        return nullptr;
    }
    const void* src = clip->format() == SampleFormat::Float32
                          ? static_cast<const void*>(clip->floatSamples().data())
                          : static_cast<const void*>(clip->int16Samples().data());
    size_t srcBytes = clip->format() == SampleFormat::Float32 ? clip->floatSamples().size() * sizeof(float)
                                                              : clip->int16Samples().size() * sizeof(int16_t);
    ConvertedClip converted;
    converted.clip = clip;
    // SDL converts in place and may need len_mult times the source size on the way: 1000 bytes
    // with a multiplier of 4 get 4000. The buffer is cut to the real length afterwards.
    converted.pcm.resize(srcBytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(converted.pcm.data(), src, srcBytes);
    if (cvt.needed) {
        cvt.buf = converted.pcm.data();
        cvt.len = static_cast<int>(srcBytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::Error(Str("audio clip \"", clip->name(), "\" conversion failed: ", SDL_GetError()));
            return nullptr;
        }
        converted.pcm.resize(static_cast<size_t>(cvt.len_cvt));
    }
    // Whole frames only: the mixer must never read half a frame at the end.
    converted.pcm.resize(converted.pcm.size() - converted.pcm.size() % bytesPerFrame_);
    // The chunk refers to pcm without copying it, so pcm must not be resized from here on.
    converted.chunk = Mix_QuickLoad_RAW(converted.pcm.data(), static_cast<Uint32>(converted.pcm.size()));
    if (!converted.chunk) {
        Log::Error(Str("audio clip \"", clip->name(), "\": ", Mix_GetError()));
        return nullptr;
    }
    // Moving the vector keeps its heap block, so the chunk's pointer into it still holds.
    auto [it, _] = chunks_.emplace(clip->id(), std::move(converted));
    return &it->second;
}

// Takes -1 for an endless loop and 0 for a single pass. Returns a negative number when no channel
// is found even after growing, for example from 16 to 32.
int SdlMixerBackend::PlayOnFreeChannel(Mix_Chunk* chunk, int loops) {
    int channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel < 0) {
        // Every channel is busy: double them and try once more.
        int count = Mix_AllocateChannels(static_cast<int>(channelVoice_.size()) * 2);
        channelVoice_.resize(static_cast<size_t>(count), 0);
        channel = Mix_PlayChannel(-1, chunk, loops);
    }
    return channel;
}

VoiceId SdlMixerBackend::Start(const VoiceStart& start) {
    if (!start.clip) return 0;
    ConvertedClip* converted = Convert(start.clip);
    if (!converted) return 0;
    Voice voice;
    Mix_Chunk* chunk = converted->chunk;
    size_t total = converted->pcm.size();
    // Rounds down to a whole frame before scaling to bytes, so a start never splits a frame: 0.5 s
    // at 44100 Hz with 4-byte frames is 22050 * 4 = 88200.
    size_t offsetBytes = static_cast<size_t>(std::max(0.0, start.offset) * frequency_) * bytesPerFrame_;
    if (offsetBytes > 0 && offsetBytes < total) {
        if (start.loop) {
            // A loop resumed inside the clip: a copy rotated to start there loops seamlessly.
            voice.ownPcm.resize(total);
            // With 12 bytes and an offset of 4, bytes 4 to 11 come first and bytes 0 to 3 follow.
            std::memcpy(voice.ownPcm.data(), converted->pcm.data() + offsetBytes, total - offsetBytes);
            std::memcpy(voice.ownPcm.data() + (total - offsetBytes), converted->pcm.data(), offsetBytes);
            voice.ownChunk = Mix_QuickLoad_RAW(voice.ownPcm.data(), static_cast<Uint32>(total));
        } else {
            // A single pass needs no copy: the chunk views the tail of the cached pcm, which lives
            // until the backend is destroyed.
            voice.ownChunk = Mix_QuickLoad_RAW(converted->pcm.data() + offsetBytes,
                                               static_cast<Uint32>(total - offsetBytes));
        }
        if (voice.ownChunk) chunk = voice.ownChunk;
    } else if (offsetBytes >= total && !start.loop) {
        return 0;  // starts past its end: nothing to hear
    }
    // Voices of one clip can share this chunk, so it stays at full volume and loudness is set per
    // channel.
    Mix_VolumeChunk(chunk, MIX_MAX_VOLUME);
    int channel = PlayOnFreeChannel(chunk, start.loop ? -1 : 0);
    if (channel < 0) {
        Log::Warn(Str("audio: no mixer channel for \"", start.clip->name(), "\": ", Mix_GetError()));
        FreeVoiceChunk(voice);
        return 0;
    }
    // A channel keeps the volume of its previous voice, so it is set at every start.
    Mix_Volume(channel, MixVolume(start.volume));
    // A channel the mixer hands out again was finished: its old voice is gone.
    if (VoiceId old = channelVoice_[static_cast<size_t>(channel)]) Forget(old);
    VoiceId id = next_++;
    voice.channel = channel;
    channelVoice_[static_cast<size_t>(channel)] = id;
    voices_.emplace(id, std::move(voice));
    return id;
}

// Released voices count as unknown here, so a later SetVolume, Pause or second Stop leaves a
// fading voice alone. Forget searches voices_ itself because it must reach them.
SdlMixerBackend::Voice* SdlMixerBackend::Find(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.released) return nullptr;
    return &it->second;
}

// Does not halt the channel: callers make sure that it has finished or been halted.
void SdlMixerBackend::Forget(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (it->second.channel >= 0 && channelVoice_[static_cast<size_t>(it->second.channel)] == voice)
        channelVoice_[static_cast<size_t>(it->second.channel)] = 0;
    FreeVoiceChunk(it->second);
    voices_.erase(it);
}

void SdlMixerBackend::Pause(VoiceId voice) {
    if (Voice* v = Find(voice)) Mix_Pause(v->channel);
}

void SdlMixerBackend::Resume(VoiceId voice) {
    if (Voice* v = Find(voice)) Mix_Resume(v->channel);
}

void SdlMixerBackend::Stop(VoiceId voice) {
    Voice* v = Find(voice);
    if (!v) return;
    // The mixer skips paused channels, so a fade there would not run out and Update would keep the
    // voice; it is halted at once instead.
    if (Mix_Paused(v->channel)) {
        Mix_HaltChannel(v->channel);
        Forget(voice);
    } else {
        Mix_FadeOutChannel(v->channel, STOP_FADE_MS);
        v->released = true;  // reclaimed by Update once the fade has run out
    }
}

void SdlMixerBackend::SetVolume(VoiceId voice, float volume) {
    if (Voice* v = Find(voice)) Mix_Volume(v->channel, MixVolume(volume));
}

void SdlMixerBackend::Release(VoiceId voice) {
    if (Voice* v = Find(voice)) v->released = true;
}

// Halts without a fade because the voices' own sample memory is freed right away. Converted clips
// and allocated channels are kept for later plays.
void SdlMixerBackend::StopAll() {
    Mix_HaltChannel(-1);
    for (auto& [id, v] : voices_)
        FreeVoiceChunk(v);
    voices_.clear();
    std::fill(channelVoice_.begin(), channelVoice_.end(), 0);
}

void SdlMixerBackend::Update() {
    // Released voices whose channel has fallen silent give their channel and chunk back.
    std::vector<VoiceId> done;
    for (auto& [id, v] : voices_)
        if (v.released && !Mix_Playing(v.channel)) done.push_back(id);
    for (VoiceId id : done)
        Forget(id);
}

}  // namespace engine
