/*
 * Writes fixed settings into a ParticleEffect the caller owns, one function per look. Each preset
 * calls ResetLook first and then sets its own values on top; the other way round, the reset would
 * wipe the bursts, fade, spin and growth just set. The functions only assign fields and keep no
 * state, so applying a look twice gives the same settings.
 */
#include "engine/fx/particle_presets.hpp"

namespace engine::ParticlePresets {

// Duration, looping, lifetime, speed, size, colours, particle cap, rate, shape and blend are left
// alone here, so a new look must set them itself or it keeps those of the look applied before.
void ResetLook(ParticleEffect& e) {
    e.bursts.clear();
    e.colorOverLifetime.clear();
    e.startDelay = 0;
    e.startRotation = {0, 360};
    e.spinSpeed = 0;
    e.gravityModifier = 0;
    e.acceleration = {};
    e.drag = 0;
    e.radialVelocity = false;
    e.sizeAtStart = e.sizeAtEnd = 1;
    e.texture = nullptr;
    e.look = ParticleLook::SoftDisk;
    e.simulationSpace = ParticleSpace::Local;
}

void Fog(ParticleEffect& e) {
    ResetLook(e);
    e.duration = 6.0f;
    e.looping = true;
    e.startLifetime = {5.0f, 7.0f};
    e.startSpeed = {0.02f, 0.06f};
    e.startSize = {0.5f, 0.8f};
    e.spinSpeed = {-10, 10};
    e.startColor = {0.88f, 0.94f, 1.0f, 0.22f};
    e.startColorAlt = {1.0f, 1.0f, 1.0f, 0.16f};
    e.maxParticles = 60;
    // At 7 a second and about 6 seconds of life the stream holds some 42 particles; the burst of
    // 12 in each 6 second loop adds about 12 more, so around 54 live under the cap of 60.
    e.rateOverTime = 7;
    e.bursts = {{0.0f, 12}};
    e.shape = ParticleShape::Box;
    e.boxSize = {1.2f, 0.1f, 0.8f};
    e.colorOverLifetime = {
        {0.0f, {1, 1, 1, 0}}, {0.3f, {1, 1, 1, 1}}, {0.7f, {1, 1, 1, 1}}, {1.0f, {1, 1, 1, 0}}};
    e.sizeAtStart = 0.8f;
    e.sizeAtEnd = 1.4f;
    e.blend = ParticleBlend::Alpha;
}

void Sparkles(ParticleEffect& e) {
    ResetLook(e);
    e.duration = 1.0f;
    e.looping = true;
    e.startLifetime = {0.5f, 1.0f};
    e.startSpeed = {0.02f, 0.1f};
    e.startSize = {0.04f, 0.09f};
    e.spinSpeed = {-90, 90};
    e.startColor = {1.0f, 0.95f, 0.7f, 1};
    e.startColorAlt = {0.75f, 0.9f, 1.0f, 1};
    e.maxParticles = 80;
    e.rateOverTime = 24;
    e.shape = ParticleShape::Sphere;
    e.shapeRadius = 0.25f;
    // The dip to 0.4 alpha at mid-life, between two full peaks, makes each sparkle twinkle.
    e.colorOverLifetime = {{0.0f, {1, 1, 1, 0}},
                           {0.25f, {1, 1, 1, 1}},
                           {0.5f, {1, 1, 1, 0.4f}},
                           {0.75f, {1, 1, 1, 1}},
                           {1.0f, {1, 1, 1, 0}}};
    e.sizeAtStart = 0.6f;
    e.sizeAtEnd = 1.0f;
    e.look = ParticleLook::Spark;
    e.blend = ParticleBlend::Additive;
}

void Burst(ParticleEffect& e, Color tint) {
    ResetLook(e);
    e.duration = 1.0f;
    e.looping = false;
    e.startLifetime = {0.5f, 0.9f};
    e.startSpeed = {1.0f, 2.2f};
    e.startSize = {0.04f, 0.08f};
    e.spinSpeed = {-180, 180};
    e.startColor = tint;
    // Halfway to white: the default tint {1, 0.85, 0.3} gives about {1, 0.925, 0.65}.
    e.startColorAlt = Color::Lerp(tint, Color::white(), 0.5f);
    e.gravityModifier = 0.35f;
    e.drag = 0.6f;
    e.maxParticles = 60;
    e.rateOverTime = 0;
    e.bursts = {{0.0f, 40}};
    e.shape = ParticleShape::Sphere;
    e.shapeRadius = 0.05f;
    e.colorOverLifetime = {{0.0f, {1, 1, 1, 1}}, {0.7f, {1, 1, 1, 1}}, {1.0f, {1, 1, 1, 0}}};
    e.sizeAtStart = 1.0f;
    e.sizeAtEnd = 0.3f;
    e.look = ParticleLook::Spark;
    e.blend = ParticleBlend::Additive;
}

void WarningGlow(ParticleEffect& e, Color tint) {
    ResetLook(e);
    e.duration = 0.5f;
    e.looping = true;
    e.startLifetime = 1.0f;
    e.startSpeed = 0;
    e.startSize = 0.45f;
    // Overrides the 0 to 360 range of the reset, so successive glows line up.
    e.startRotation = 0;
    e.startColor = e.startColorAlt = tint;
    // A glow lives 1 second and one starts each half second, so about two overlap, within the cap
    // of 4.
    e.maxParticles = 4;
    e.rateOverTime = 0;
    e.bursts = {{0.0f, 1}};
    e.shape = ParticleShape::Point;
    // Each glow swells and fades over a second; a new one every half second makes the pulse.
    e.colorOverLifetime = {{0.0f, {1, 1, 1, 0}}, {0.35f, {1, 1, 1, 0.9f}}, {1.0f, {1, 1, 1, 0}}};
    e.sizeAtStart = 0.7f;
    e.sizeAtEnd = 1.3f;
    e.blend = ParticleBlend::Additive;
}

void Puff(ParticleEffect& e) {
    ResetLook(e);
    e.duration = 0.8f;
    e.looping = false;
    e.startLifetime = {0.6f, 0.9f};
    e.startSpeed = {0.8f, 1.3f};
    e.startSize = {0.07f, 0.12f};
    e.spinSpeed = {-60, 60};
    e.startColor = {1, 1, 1, 0.8f};
    e.startColorAlt = {0.9f, 0.95f, 1.0f, 0.6f};
    e.acceleration = {0, 0.25f, 0};
    e.drag = 0.95f;
    e.maxParticles = 48;
    e.rateOverTime = 0;
    // With a rate of 0 this is the whole puff: 32 particles, within the cap of 48.
    e.bursts = {{0.0f, 32}};
    e.shape = ParticleShape::Circle;
    e.shapeRadius = 0.12f;
    e.radialVelocity = true;
    e.colorOverLifetime = {{0.0f, {1, 1, 1, 1}}, {0.5f, {1, 1, 1, 0.7f}}, {1.0f, {1, 1, 1, 0}}};
    e.sizeAtStart = 0.8f;
    e.sizeAtEnd = 2.2f;
    e.blend = ParticleBlend::Alpha;
}

}  // namespace engine::ParticlePresets
