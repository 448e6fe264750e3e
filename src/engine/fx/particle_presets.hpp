#pragma once
// Ready-made looks for ParticleEffect. Each sets every field that matters for its look (so a
// preset can be applied over another); sizes are for an effect at scale 1 in a scene measured in
// metres, so scale the effect's transform to fit.

#include "engine/fx/particle_effect.hpp"

namespace engine::ParticlePresets {

/// Puts back the fields that the presets set only when their look needs them (bursts, colour
/// over lifetime, spin, forces, growth, texture, look, space), so that a look made from scratch
/// (a game's own) starts from the same ground as the presets.
void ResetLook(ParticleEffect& effect);
/// Large, slow, faint cold fog rolling over a box area, looping.
void Fog(ParticleEffect& effect);
/// Twinkling additive sparkles in a ball, looping.
void Sparkles(ParticleEffect& effect);
/// One burst of bright pieces flying out and falling, tinted by `tint`; not looping.
void Burst(ParticleEffect& effect, Color tint = {1.0f, 0.85f, 0.3f, 1.0f});
/// A pulsing additive glow, tinted by `tint`, looping (a warning light).
void WarningGlow(ParticleEffect& effect, Color tint = {1.0f, 0.25f, 0.15f, 1.0f});
/// A ring of soft puffs pushed out flat along the ground, once (a lid closing, a box landing).
void Puff(ParticleEffect& effect);

}  // namespace engine::ParticlePresets
