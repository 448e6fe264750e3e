#pragma once
// The makers of each of the game's clips (one function per sound family). Each returns a fresh
// clip; sound_bank caches them so that each is made once per process.

#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/procedural/synth.hpp"

namespace content::sounds {

namespace synth = engine::synth;

std::shared_ptr<engine::AudioClip> MakeBgm();
std::shared_ptr<engine::AudioClip> MakeGentleWave();
std::shared_ptr<engine::AudioClip> MakeAmbience();

std::shared_ptr<engine::AudioClip> MakeButtonClick();
std::shared_ptr<engine::AudioClip> MakeCloseBox();
std::shared_ptr<engine::AudioClip> MakeShakeNut();
/// variant 1 … 5
std::shared_ptr<engine::AudioClip> MakeSqueeze(int variant);
/// variant 1 … 3
std::shared_ptr<engine::AudioClip> MakeFreezing(int variant);
/// variant 1 … 2
std::shared_ptr<engine::AudioClip> MakeSteam(int variant);
std::shared_ptr<engine::AudioClip> MakeZhanjiang();
std::shared_ptr<engine::AudioClip> MakeVictory();
std::shared_ptr<engine::AudioClip> MakeShowModel();

/// The last steps of every one-shot effect: DC removed, peak set, ends faded to exact zero (the
/// fade-out is longer for sounds that end in a reverb tail).
std::shared_ptr<engine::AudioClip> FinishEffect(const char* name, synth::Buffer sound, double peakDb,
                                                double fadeOut = 0.008);

}  // namespace content::sounds
