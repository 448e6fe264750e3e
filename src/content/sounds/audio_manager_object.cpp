/*
 * Builds one scene object that carries the looping and one-shot audio sources along with the
 * component holding the clips they can play. Sounds are registered first, then each clip is loaded
 * by name through the resource system and stored in its field.
 */
#include "content/sounds/audio_manager_object.hpp"

#include "content/sounds/sound_bank.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/resources.hpp"
#include "game/audio/audio_manager.hpp"

namespace content {

engine::GameObject* BuildAudioManager(engine::Transform* parent) {
    // Must come before the first clip() call below, since those loads look up the paths of
    // registered sounds.
    RegisterSounds();
    auto clip = [](const char* name) { return engine::Resources::Load<engine::AudioClip>(SoundPath(name)); };
    engine::GameObject* go = engine::GameObject::Create("AudioManager", parent);
    // Source order matters: music loop, effects, waves, ambience.
    for (bool loop : {true, false, true, true})
        go->AddComponent<engine::AudioSource>()->SetLoop(loop);
    // Added after the sources, so all four are already on the object when this component joins it.
    auto* audio = go->AddComponent<game::AudioManager>();
    audio->bgm = clip("bgm");
    audio->closeBox = clip("closeBox");
    audio->freezing1 = clip("freezing1");
    audio->freezing2 = clip("freezing2");
    audio->freezing3 = clip("freezing3");
    audio->shakeNut = clip("shakeNut");
    audio->squeeze1 = clip("squeeze1");
    audio->squeeze2 = clip("squeeze2");
    audio->squeeze3 = clip("squeeze3");
    audio->squeeze4 = clip("squeeze4");
    audio->squeeze5 = clip("squeeze5");
    audio->steam1 = clip("steam1");
    audio->steam2 = clip("steam2");
    audio->zhanjiang = clip("zhanjiang");
    audio->gentleWaveClip = clip("gentleWaveClip");
    // The unusual spelling matches the name MakeAmbience gives its clip; keep the two in step.
    audio->amibienceClip = clip("amibienceClip");
    audio->buttonClick = clip("buttonClick");
    audio->victory = clip("victory");
    audio->showModel = clip("showModel");
    return go;
}

}  // namespace content
