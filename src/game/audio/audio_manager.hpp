#pragma once
// The game's one sound controller. It lives on an object with four audio sources, in this order:
// the music loop, the effects source, the gentle-wave loop and the room-ambience loop; the clips
// are scene data. It is kept across scene loads, and every request obeys the saved "Audio"
// setting (1: sound on, 0: off).

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "game/audio/audio_effect_group.hpp"

namespace game {

class AudioManager : public engine::Behaviour {
  public:
    using AudioClip = std::shared_ptr<engine::AudioClip>;

    /// The single live instance (empty before the first manager wakes).
    static inline engine::Handle<AudioManager> instance;

    // Scene data: the clips.
    AudioClip bgm;
    AudioClip closeBox;
    AudioClip freezing1, freezing2, freezing3;
    AudioClip shakeNut;  // the topping shaker
    AudioClip squeeze1, squeeze2, squeeze3, squeeze4, squeeze5;
    AudioClip steam1, steam2;
    AudioClip zhanjiang;  // (蘸酱, "dip in sauce") the chocolate dip's bubbling
    AudioClip gentleWaveClip;
    AudioClip amibienceClip;  // the room's ambience (spelt so in the design)
    AudioClip buttonClick;
    AudioClip victory;
    AudioClip showModel;

    // Run-time state: the object's first four audio sources.
    engine::Handle<engine::AudioSource> srcLoopSfx;
    engine::Handle<engine::AudioSource> srcSfx;
    engine::Handle<engine::AudioSource> gentleWave;
    engine::Handle<engine::AudioSource> amibience;

    /// Sound setting: an effect on srcSfx, after `delay` seconds (replacing the source's clip) or
    /// at once as a one-shot that overlaps what is already sounding.
    void PlaySfx(AudioClip clip, float delay, float volume);
    /// One clip of the group, picked uniformly at random.
    void PlaySfx(AudioEffectGroup audioEffectGroup, float delay, float volue);
    void ButtonClickAudio();
    /// Starts the two ambient loops; with sound off they are paused at once, ready to resume.
    void PlayLoopSfx_gentleWave(AudioClip clip, AudioClip clip2, float volume);
    /// Starts the music loop; with sound off it is paused at once.
    void PlayLoopSfx(AudioClip clip, float volume);
    void PauseLoopSfx();
    /// enabled = true silences and pauses the three loops; false gives them their volumes back,
    /// plays them and starts the music.
    void StopAudio(bool enabled);
    /// The clip of the last source whose object is called `name`, or nothing. Plays nothing.
    AudioClip PlaySfxByName(const std::string& name, float volume);

    /// The group's clips in list order (empty for a value that is not a group).
    std::vector<AudioClip> GroupClips(AudioEffectGroup audioEffectGroup) const;

    void Awake() override;
    void Start() override;

  private:
    static bool SoundOn();
    /// Finds the four sources (once); false, with an error line, when the object has fewer.
    bool BindSources();

    std::vector<engine::Handle<engine::AudioSource>> ass;
    bool sourcesBound_ = false;
    bool duplicate_ = false;
};

}  // namespace game
