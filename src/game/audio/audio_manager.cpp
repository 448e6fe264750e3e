/*
 * Plays the game's sounds through four sources on one object: three loops and one for effects.
 * Awake settles which manager is the live one, and Start loads the ambient clips and applies the
 * saved setting. Requests pass through BindSources, so they also work before Start has run. The
 * setting is read afresh at each request: with sound off, effects are dropped, while loops are
 * loaded and then paused.
 */
#include "game/audio/audio_manager.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/g.hpp"

namespace game {

using engine::AudioSource;

namespace {
constexpr int SOURCE_COUNT = 4;
constexpr float MUSIC_VOLUME = 0.5f;
constexpr float WAVE_VOLUME_ON = 0.1f;
constexpr float AMBIENCE_VOLUME_ON = 0.8f;
// Holds only briefly: StopAudio at the end of the same Start replaces it, giving 0.1 for the waves
// and 0.8 for the ambience with sound on, or 0 for both with sound off.
constexpr float AMBIENT_START_VOLUME = 0.5f;
}  // namespace

bool AudioManager::SoundOn() {
    // The settings panel shows sound as on exactly when the value is 1, and start-up silences the
    // loops for anything else; effects follow the same rule so that a stray value is not half on.
    return engine::SaveStore::GetInt(G::AUDIO, 1) == 1;
}

void AudioManager::Awake() {
    AudioManager* live = instance.Get();
    if (live && live != this) {
        // The flag makes Start return early should it still run on this object, so a duplicate
        // neither starts loops nor gets kept across loads.
        duplicate_ = true;
        engine::GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
}

bool AudioManager::BindSources() {
    if (sourcesBound_) return srcLoopSfx && srcSfx && gentleWave && amibience;
    // Set before the search, so a failed search is not repeated and its error is logged once. With
    // three sources, the first call logs and returns false; later calls return false because the
    // four handles were never filled.
    sourcesBound_ = true;
    ass.clear();
    for (AudioSource* source : gameObject()->GetComponents<AudioSource>())
        ass.emplace_back(source);
    if (ass.size() < SOURCE_COUNT) {
        engine::Log::Error(engine::Str("AudioManager \"", name(), "\" needs ", SOURCE_COUNT,
                                       " audio sources and has ", ass.size(), "; it stays silent"));
        return false;
    }
    srcLoopSfx = ass[0];
    srcSfx = ass[1];
    gentleWave = ass[2];
    amibience = ass[3];
    return true;
}

void AudioManager::Start() {
    if (duplicate_) return;
    // A request made before this start (another behaviour's start may run first) binds the sources
    // on demand; binding here does nothing more in that case.
    if (BindSources()) {
        gentleWave->SetClip(gentleWaveClip);
        amibience->SetClip(amibienceClip);
        gentleWave->SetVolume(AMBIENT_START_VOLUME);
        amibience->SetVolume(AMBIENT_START_VOLUME);
        gentleWave->Play();
        amibience->Play();
        // Comes last because it sets the final volumes and either pauses the loops just started or
        // brings in the music.
        StopAudio(engine::SaveStore::GetInt(G::AUDIO, 1) != 1);
    }
    // Outside the check above, so a manager short of sources is kept across loads too.
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

// `enabled` means that silence is wanted. Before calling with false, save the setting as 1:
// PlayLoopSfx reads it again and would otherwise pause the music while the two ambient loops play
// on.
void AudioManager::StopAudio(bool enabled) {
    if (!BindSources()) return;
    srcLoopSfx->SetVolume(enabled ? 0.0f : MUSIC_VOLUME);
    gentleWave->SetVolume(enabled ? 0.0f : WAVE_VOLUME_ON);
    amibience->SetVolume(enabled ? 0.0f : AMBIENCE_VOLUME_ON);
    if (enabled) {
        srcLoopSfx->Pause();
        gentleWave->Pause();
        amibience->Pause();
        return;
    }
    srcLoopSfx->Play();
    gentleWave->Play();
    amibience->Play();
    PlayLoopSfx(bgm, MUSIC_VOLUME);
}

void AudioManager::PlayLoopSfx(AudioClip clip, float volume) {
    bool soundOn = SoundOn();
    if (!BindSources()) return;
    srcLoopSfx->SetClip(std::move(clip));
    srcLoopSfx->SetVolume(volume);
    srcLoopSfx->Play();
    // Playing first and pausing after leaves the new clip and volume in place on the source.
    if (!soundOn) srcLoopSfx->Pause();
}

void AudioManager::PlayLoopSfx_gentleWave(AudioClip clip, AudioClip clip2, float volume) {
    bool soundOn = SoundOn();
    if (!BindSources()) return;
    gentleWave->SetClip(std::move(clip));
    gentleWave->SetVolume(volume);
    gentleWave->Play();
    amibience->SetClip(std::move(clip2));
    amibience->SetVolume(volume);
    amibience->Play();
    if (!soundOn) {
        gentleWave->Pause();
        amibience->Pause();
    }
}

void AudioManager::PauseLoopSfx() {
    if (!BindSources()) return;
    srcLoopSfx->Pause();
}

void AudioManager::PlaySfx(AudioClip clip, float delay, float volume) {
    // Checked when the request is made; a delayed effect already handed to the source is not
    // checked again here.
    if (!SoundOn()) return;
    if (!BindSources()) return;
    // Set on both paths, so the source's clip is the latest effect requested even when it sounds
    // as a one-shot.
    srcSfx->SetClip(clip);
    srcSfx->SetVolume(volume);
    if (delay > 0)
        srcSfx->PlayDelayed(delay);  // plays the clip just set
    else
        srcSfx->PlayOneShot(clip);  // overlaps whatever the source is already sounding
}

std::vector<AudioManager::AudioClip> AudioManager::GroupClips(AudioEffectGroup audioEffectGroup) const {
    switch (audioEffectGroup) {
        case AudioEffectGroup::Freezing:
            return {freezing1, freezing2, freezing3};
        case AudioEffectGroup::Squeeze:
            return {squeeze1, squeeze2, squeeze3, squeeze4, squeeze5};
        case AudioEffectGroup::Steam:
            return {steam1, steam2};
    }
    return {};
}

void AudioManager::PlaySfx(AudioEffectGroup audioEffectGroup, float delay, float volue) {
    std::vector<AudioClip> clips = GroupClips(audioEffectGroup);
    if (clips.empty()) {
        engine::Log::Error("当前类型没有音频文件，请检查");
        return;
    }
    // The result is used directly as an index, so the upper bound must be exclusive: for Freezing,
    // Range(0, 3) has to give 0, 1 or 2. The draw happens before the sound setting is looked at,
    // so it is made with sound off as well.
    int index = engine::Random::Range(0, static_cast<int>(clips.size()));
    PlaySfx(clips[static_cast<size_t>(index)], delay, volue);
}

void AudioManager::ButtonClickAudio() {
    // A delay of 0 takes the one-shot path, so quick clicks overlap.
    PlaySfx(buttonClick, 0, 1);
}

AudioManager::AudioClip AudioManager::PlaySfxByName(const std::string& name, float /*volume: unused*/) {
    // The result is ignored on purpose of the search: even with fewer than four sources, those
    // found are in `ass`. The loop has no early exit, so a later match replaces an earlier one.
    BindSources();
    AudioClip found;
    for (const auto& source : ass)
        if (AudioSource* s = source.Get(); s && s->gameObject()->name == name) found = s->clip();
    return found;
}

}  // namespace game
