#pragma once
// Billboard particle effects: emission over time and in bursts, a few emission shapes, start
// values drawn from ranges, gravity and a constant acceleration, drag, colour and size over the
// particle's life. Simulation is on the CPU, in the Update frame stage (after behaviours' frame
// calls), with scaled time, so slow motion slows effects too. A renderer draws the particles as
// camera-facing soft quads.
//
// Directions are in the effect's own space: shapes emit along local +y (up). The effect's
// transform scale scales everything it makes (positions, speeds, sizes), so a scale of 0 shows
// nothing and tweening the scale up grows the effect.
//
// Each effect draws its random numbers from its own small generator, so effects never disturb the
// game's seeded random sequence.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/texture2d.hpp"

namespace engine {

struct FloatRange {
    float min = 0, max = 0;
    constexpr FloatRange() = default;
    constexpr FloatRange(float v) : min(v), max(v) {}
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleColorKey {
    float time = 0;  // 0..1 of the particle's life
    Color color = Color::white();
};

struct ParticleBurst {
    float time = 0;  // seconds into each cycle of the effect
    int count = 10;
};

enum class ParticleShape { Point, Sphere, Hemisphere, Cone, Circle, Box };
enum class ParticleSpace { Local, World };
enum class ParticleBlend { Alpha, Additive };
/// The look of one quad when no texture is given: a soft round puff or a four-pointed sparkle.
enum class ParticleLook { SoftDisk, Spark };

struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    float age = 0, lifetime = 1;
    float size = 1;      // start size (in the simulation space's units)
    float rotation = 0;  // degrees about the view axis
    float spin = 0;      // degrees per second
    Color color = Color::white();
};

class ParticleEffect : public Behaviour {
  public:
    // ---- main ----
    float duration = 5.0f;  // seconds per cycle
    bool looping = true;
    bool playOnAwake = true;
    FloatRange startDelay{0};
    FloatRange startLifetime{1.0f};
    FloatRange startSpeed{1.0f};
    FloatRange startSize{0.1f};
    FloatRange startRotation{0, 360};
    FloatRange spinSpeed{0};
    /// Start colour: a random mix between the two.
    Color startColor = Color::white();
    Color startColorAlt = Color::white();
    /// Multiplies world gravity (9.81 down).
    float gravityModifier = 0;
    /// Extra acceleration in the simulation space (buoyancy of steam, wind).
    Vector3 acceleration{};
    /// Fraction of velocity lost per second (0 none, 1 all in one second).
    float drag = 0;
    int maxParticles = 500;
    ParticleSpace simulationSpace = ParticleSpace::Local;

    // ---- emission ----
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;

    // ---- shape ----
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 0.1f;
    float shapeAngle = 25.0f;  // cone half-angle, degrees
    Vector3 boxSize{1, 1, 1};
    /// Circle only: particles fly outwards from the centre instead of along +y.
    bool radialVelocity = false;

    // ---- over lifetime ----
    /// Multiplies the start colour; empty means constant.
    std::vector<ParticleColorKey> colorOverLifetime;
    float sizeAtStart = 1.0f, sizeAtEnd = 1.0f;  // size multipliers, linear over life

    // ---- drawing ----
    ParticleBlend blend = ParticleBlend::Alpha;
    ParticleLook look = ParticleLook::SoftDisk;
    std::shared_ptr<Texture2D> texture;  // replaces the look when set
    /// Added to the camera distance when effects are sorted, for effects that must draw in front.
    float sortingFudge = 0;

    /// 0 picks a different seed for each effect.
    uint64_t seed = 0;

    // ---- control ----
    /// Starts (or restarts) a cycle; particles alive stay.
    void Play();
    /// Stops emitting; particles alive finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    /// Emits `count` particles now (even when stopped).
    void Emit(int count);
    /// Playing: emitting, or a finished non-looping cycle whose particles still live.
    bool isPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    /// Seconds since the current cycle began.
    float time() const { return time_; }

    /// Advances by dt seconds (the frame stage calls this with the frame's scaled time).
    void Simulate(float dt);

    // ---- reading (renderers, tests) ----
    const std::vector<Particle>& particles() const { return particles_; }
    size_t particleCount() const { return particles_.size(); }
    Vector3 ParticleWorldPosition(const Particle& p) const;
    float ParticleWorldSize(const Particle& p) const;
    Color ParticleColor(const Particle& p) const;
    /// Colour over lifetime at life fraction t (0..1).
    Color LifetimeColor(float t) const;
    /// Scale factor of the effect's transform (mean of the absolute scale components).
    float TransformScale() const;

    /// Enabled effects on active objects, for the simulation stage and renderers.
    static const std::vector<ParticleEffect*>& All();
    /// Advances every live effect by `dt` (the frame stage; tests may call it directly).
    static void SimulateAll(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    float Random01();
    float Draw(FloatRange r) { return r.min + (r.max - r.min) * Random01(); }
    void Spawn(float preAge);
    void SpawnShape(Vector3& position, Vector3& direction);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0;
    float delay_ = 0;
    float emitCarry_ = 0;
    int cycle_ = 0;
    size_t nextBurst_ = 0;
    uint64_t rng_ = 0;
};

}  // namespace engine
