#pragma once
// Draws the particles of the emitter on its own object (or the one given by SetEmitter) in
// `particleColor`. It is drawn by the cameras whose FluidRendererComponent lists it, whether or
// not the emitter's object is shown: hiding an emitter stops its stream, not its liquid.

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/fluid/fluid_particle_renderer.hpp"

namespace engine {

class FluidEmitterComponent;

class ParticleRendererComponent : public Component {
  public:
    Color particleColor = Color::white();
    /// Drawn size of the particles relative to the solver's particle radius (see
    /// FluidParticleRenderer::radiusScale).
    float radiusScale = 1.0f;

    ParticleRendererComponent() : renderer_(std::make_shared<FluidParticleRenderer>()) {}

    /// Draws `emitter`'s particles instead of those of the emitter on this object.
    void SetEmitter(FluidEmitterComponent* emitter);
    /// The emitter drawn: the one set, else the one on this object (nullptr when none).
    FluidEmitterComponent* emitter() const;

    /// Appends this renderer's particles in its colour to `batch` and sets the batch radius (the
    /// drawn one).
    size_t Gather(FluidParticleBatch& batch);
    const std::shared_ptr<FluidParticleRenderer>& renderer() const { return renderer_; }

  private:
    std::shared_ptr<FluidParticleRenderer> renderer_;
    Handle<FluidEmitterComponent> source_;
};

}  // namespace engine
