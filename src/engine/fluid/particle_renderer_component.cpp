/*
 * Passes an emitter's particles on to a FluidParticleRenderer. Gather looks the emitter up on each
 * call and copies the public colour and scale across first, so changes to either show at the next
 * Gather.
 */
#include "engine/fluid/particle_renderer_component.hpp"

#include "engine/core/game_object.hpp"
#include "engine/fluid/fluid_emitter_component.hpp"

namespace engine {

void ParticleRendererComponent::SetEmitter(FluidEmitterComponent* emitter) {
    source_ = emitter;
}

FluidEmitterComponent* ParticleRendererComponent::emitter() const {
    // A null handle falls through to the emitter on this object.
    if (FluidEmitterComponent* set = source_.Get()) return set;
    return gameObject() ? gameObject()->GetComponent<FluidEmitterComponent>() : nullptr;
}

size_t ParticleRendererComponent::Gather(FluidParticleBatch& batch) {
    FluidEmitterComponent* source = emitter();
    if (!source) return 0;
    if (renderer_->emitter() != source->emitter()) renderer_->SetEmitter(source->emitter());
    renderer_->particleColor = particleColor;
    renderer_->radiusScale = radiusScale;
    return renderer_->Gather(batch);
}

}  // namespace engine
