/*
 * Spawns, moves and retires particles for the enabled effects. Enabling an effect puts it in a
 * file-wide list, which a single Update system, registered on the first enable, steps with scaled
 * time. Play resets the clocks that emission reads; each step then ages and moves the living
 * particles before it emits, so newborns are not advanced twice. Readers get world positions,
 * sizes and colours computed on demand, with the transform applied there only for local-space
 * effects.
 */
#include "engine/fx/particle_effect.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"

namespace engine {

namespace {
std::vector<ParticleEffect*> gEffects;
std::vector<ParticleEffect*> gStep;  // copy for one stage run: an effect may be disabled meanwhile
uint64_t gSeedCounter = 0x9E3779B97F4A7C15ull;
bool gInstalled = false;

constexpr float GRAVITY = 9.81f;

void InstallStage() {
    if (gInstalled) return;
    gInstalled = true;
    Runtime::AddSystem(FrameStage::Update, "ParticleEffects",
                       [] { ParticleEffect::SimulateAll(Time::deltaTime()); });
}
}  // namespace

const std::vector<ParticleEffect*>& ParticleEffect::All() {
    return gEffects;
}

void ParticleEffect::SimulateAll(float dt) {
    // Effects enabled during this run are missing from the copy and wait for the next one. The
    // lookup compares pointers only, so an effect that has left the list is never dereferenced.
    gStep = gEffects;
    for (ParticleEffect* e : gStep)
        if (std::find(gEffects.begin(), gEffects.end(), e) != gEffects.end()) e->Simulate(dt);
}

void ParticleEffect::Awake() {
    gSeedCounter += 0x9E3779B97F4A7C15ull;
    rng_ = seed ? seed : gSeedCounter;
    // A xorshift state of zero would stay zero for good.
    if (!rng_) rng_ = 1;
}

void ParticleEffect::OnEnable() {
    InstallStage();
    gEffects.push_back(this);
    if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
    // The list holds raw pointers, so an effect has to leave it here.
    std::erase(gEffects, this);
    playing_ = emitting_ = false;
    particles_.clear();
}

float ParticleEffect::Random01() {
    // xorshift64*: small, fast, good enough for visuals.
    if (!rng_) rng_ = 0x2545F4914F6CDD1Dull;
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    uint64_t r = rng_ * 2685821657736338717ull;
    // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
    return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

void ParticleEffect::Play() {
    // Rewinding only when nothing is playing or alive makes a seeded effect repeat itself on a
    // fresh start, while a restart midway continues the sequence. This must precede the delay draw
    // below, which uses the generator.
    if (seed && !playing_ && particles_.empty()) rng_ = seed;
    playing_ = emitting_ = true;
    time_ = 0;
    cycle_ = 0;
    nextBurst_ = 0;
    emitCarry_ = 0;
    delay_ = std::max(0.0f, Draw(startDelay));
    particles_.reserve(static_cast<size_t>(std::max(0, maxParticles)));
    // Simulate walks the bursts with a cursor and stops at the first one still to come, so they
    // must be in time order.
    std::stable_sort(bursts.begin(), bursts.end(),
                     [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
}

void ParticleEffect::Stop(bool clear) {
    playing_ = emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleEffect::Emit(int count) {
    for (int i = 0; i < count; ++i)
        Spawn(0);
}

float ParticleEffect::TransformScale() const {
    Vector3 s = transform()->lossyScale();
    return (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f;
}

void ParticleEffect::SpawnShape(Vector3& position, Vector3& direction) {
    const float r = shapeRadius;
    // Returns a point inside the unit ball, not on its surface, so scaling it by the radius fills
    // the volume. About half the tries land inside; after 16 misses it settles for straight up.
    // The lower bound keeps near-zero vectors away from Normalized.
    auto unitSphere = [&] {
        // Rejection sampling: uniform in the ball, then normalised for a direction.
        for (int i = 0; i < 16; ++i) {
            Vector3 v{Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1};
            float m = v.SqrMagnitude();
            if (m > 1e-4f && m <= 1.0f) return v;
        }
        return Vector3{0, 1, 0};
    };
    switch (shape) {
        case ParticleShape::Point:
            position = {};
            direction = {0, 1, 0};
            break;
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            Vector3 v = unitSphere();
            if (shape == ParticleShape::Hemisphere) v.y = std::fabs(v.y);
            position = v * r;
            direction = v.Normalized();
            break;
        }
        case ParticleShape::Cone: {
            float a = Random01() * 2 * Mathf::PI;
            // The square root spreads points evenly over the disc: a draw of 0.25 gives d = 0.5,
            // the radius that encloses a quarter of the area. Without it they would crowd the
            // centre.
            float d = std::sqrt(Random01());
            position = {std::cos(a) * d * r, 0, std::sin(a) * d * r};
            // Directions spread with the distance from the axis, as from the apex of a cone.
            float tilt = shapeAngle * Mathf::Deg2Rad * d;
            direction = {std::cos(a) * std::sin(tilt), std::cos(tilt), std::sin(a) * std::sin(tilt)};
            break;
        }
        case ParticleShape::Circle: {
            float a = Random01() * 2 * Mathf::PI;
            Vector3 out{std::cos(a), 0, std::sin(a)};
            // Particles start on the rim only, never inside the circle.
            position = out * r;
            direction = radialVelocity ? out : Vector3{0, 1, 0};
            break;
        }
        case ParticleShape::Box:
            position = {(Random01() - 0.5f) * boxSize.x, (Random01() - 0.5f) * boxSize.y,
                        (Random01() - 0.5f) * boxSize.z};
            direction = {0, 1, 0};
            break;
    }
}

void ParticleEffect::Spawn(float preAge) {
    // A full effect drops the particle before any random number is drawn.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Particle p;
    Vector3 dir;
    SpawnShape(p.position, dir);
    p.velocity = dir * Draw(startSpeed);
    // The floor keeps age / lifetime from dividing by zero when the particle is read.
    p.lifetime = std::max(1e-3f, Draw(startLifetime));
    p.size = std::max(0.0f, Draw(startSize));
    p.rotation = Draw(startRotation);
    p.spin = Draw(spinSpeed);
    p.color = Color::LerpUnclamped(startColor, startColorAlt, Random01());
    if (simulationSpace == ParticleSpace::World) {
        // Born where the effect is now, then left behind as it moves.
        Transform* t = transform();
        p.position = t->TransformPoint(p.position);
        p.velocity = t->TransformVector(p.velocity);
        // Size is a single number, so it takes the mean scale. Local-space particles get theirs in
        // ParticleWorldSize instead.
        p.size *= TransformScale();
    }
    p.age = 0;
    particles_.push_back(p);
    if (preAge > 0) {
        // Emitted part-way through the frame: advance it by its share, so streams stay smooth.
        Particle& q = particles_.back();
        q.position += q.velocity * preAge;
        q.age = preAge;
    }
}

void ParticleEffect::Simulate(float dt) {
    // Written this way round, the test also turns away a NaN step.
    if (!(dt > 0)) return;
    // Gravity points down the world; in local space that is down in the effect's own frame.
    Vector3 gravity = Vector3{0, -GRAVITY * gravityModifier, 0};
    if (simulationSpace == ParticleSpace::Local) gravity = transform()->InverseTransformDirection(gravity);
    const Vector3 accel = gravity + acceleration;
    // Raising to the power dt makes drag independent of the frame rate: with drag 0.5, two
    // half-second steps each keep about 0.707 of the velocity, together 0.5 over the second.
    const float keep = drag > 0 ? std::pow(std::max(0.0f, 1.0f - std::min(drag, 1.0f)), dt) : 1.0f;

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put so that it is processed too. Removal
            // is cheap, but the order of particles is not kept.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + accel * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        ++i;
    }

    if (!emitting_) {
        if (playing_ && particles_.empty() && !looping) playing_ = false;
        return;
    }
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > 0) return;
        // Only the time left after the delay counts for emission: a delay of 0.05 and a step of
        // 0.08 leave 0.03.
        dt = -delay_;
        delay_ = 0;
    }
    time_ += dt;
    // Bursts of this cycle whose time has come.
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_) {
        Emit(bursts[nextBurst_].count);
        ++nextBurst_;
    }
    if (rateOverTime > 0) {
        // The fraction carries over, so low rates still emit: 10 per second at 0.016 s adds 0.16 a
        // step, giving one particle on the seventh step with 0.12 left. Pre-ages sit mid-slot; two
        // particles get dt/4 and 3dt/4.
        emitCarry_ += rateOverTime * dt;
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        for (int k = 0; k < n; ++k)
            Spawn(dt * (static_cast<float>(k) + 0.5f) / static_cast<float>(n));
    }
    if (time_ >= duration) {
        if (looping) {
            // Keeping the overshoot stops loops from drifting: 5.02 in a 5 s cycle becomes 0.02,
            // and the bursts due by then fire in this same step. The floor avoids fmod by zero.
            time_ = std::fmod(time_, std::max(duration, 1e-3f));
            ++cycle_;
            nextBurst_ = 0;
            while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_) {
                Emit(bursts[nextBurst_].count);
                ++nextBurst_;
            }
        } else {
            // The effect still counts as playing until a later step finds its last particle gone.
            emitting_ = false;
            if (particles_.empty()) playing_ = false;
        }
    }
}

Vector3 ParticleEffect::ParticleWorldPosition(const Particle& p) const {
    return simulationSpace == ParticleSpace::World ? p.position : transform()->TransformPoint(p.position);
}

float ParticleEffect::ParticleWorldSize(const Particle& p) const {
    // The pre-age given at spawn can exceed a very short lifetime, hence the clamp.
    float t = Mathf::Clamp01(p.age / p.lifetime);
    float s = p.size * Mathf::LerpUnclamped(sizeAtStart, sizeAtEnd, t);
    return simulationSpace == ParticleSpace::World ? s : s * TransformScale();
}

Color ParticleEffect::LifetimeColor(float t) const {
    if (colorOverLifetime.empty()) return Color::white();
    if (t <= colorOverLifetime.front().time) return colorOverLifetime.front().color;
    // Keys must be in ascending time order, as nothing sorts them here. With keys at 0.2 and 0.6,
    // t = 0.3 blends a quarter of the way; keys at nearly the same time switch straight to the
    // later colour.
    for (size_t i = 1; i < colorOverLifetime.size(); ++i) {
        const auto& a = colorOverLifetime[i - 1];
        const auto& b = colorOverLifetime[i];
        if (t <= b.time) {
            float span = b.time - a.time;
            return Color::LerpUnclamped(a.color, b.color, span > 1e-6f ? (t - a.time) / span : 1.0f);
        }
    }
    return colorOverLifetime.back().color;
}

Color ParticleEffect::ParticleColor(const Particle& p) const {
    return p.color * LifetimeColor(Mathf::Clamp01(p.age / p.lifetime));
}

}  // namespace engine
