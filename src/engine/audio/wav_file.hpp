#pragma once
// Writes a clip as a 16-bit PCM WAV file (for listening to generated sounds and checking them
// with ordinary tools).

#include <filesystem>
#include <string>

#include "engine/audio/audio_clip.hpp"

namespace engine {

/// Returns false, with the reason in `error` and in an error line, when the file cannot be written.
bool WriteWav(const AudioClip& clip, const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace engine
