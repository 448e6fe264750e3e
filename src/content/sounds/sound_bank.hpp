#pragma once
// The game's sounds, made in code once per process and served as resources under "Audio/<name>":
//
//     content::RegisterSounds();                                         // at boot (idempotent)
//     auto clip = engine::Resources::Load<engine::AudioClip>("Audio/bgm");

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace content {

/// Every clip name, in the audio manager's field order.
const std::vector<std::string>& SoundNames();
/// "Audio/" + name.
std::string SoundPath(const std::string& name);
/// Registers a maker for each sound under its path. Registering again (say after
/// Resources::UnregisterAll) makes nothing anew: clips are cached for the life of the process.
void RegisterSounds();
/// The clip of that name (made on first use), or nullptr with an error line for an unknown name.
std::shared_ptr<engine::AudioClip> MakeSound(const std::string& name);
/// Whether the loop clips: bgm, gentleWaveClip and amibienceClip.
bool IsLoopSound(const std::string& name);

}  // namespace content
