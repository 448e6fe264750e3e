/*
 * Copies the listed renderers' particles into batches owned by the component, then exposes them as
 * spans pointing into that storage, so the next gathering invalidates spans handed out before.
 */
#include "engine/fluid/fluid_renderer_component.hpp"

#include "engine/fluid/particle_renderer_component.hpp"

namespace engine {

void FluidRendererComponent::SetRenderers(const std::vector<ParticleRendererComponent*>& renderers) {
    particleRenderers.assign(renderers.begin(), renderers.end());
}

const std::vector<FluidParticleSpan>& FluidRendererComponent::Gather() {
    spans_.clear();
    // The spans are already cleared here, so a hidden component also reports a gathered count of
    // 0.
    if (!isActiveAndEnabled()) return spans_;
    // Grows only; after the list shortens, leftover batches stay allocated but neither loop
    // reaches them.
    if (batches_.size() < particleRenderers.size()) batches_.resize(particleRenderers.size());
    // Fill every batch first, then take the spans: batches_ no longer moves once they are taken.
    for (size_t k = 0; k < particleRenderers.size(); ++k) {
        batches_[k].Clear();
        if (ParticleRendererComponent* r = particleRenderers[k].Get()) r->Gather(batches_[k]);
    }
    for (size_t k = 0; k < particleRenderers.size(); ++k) {
        const FluidParticleBatch& b = batches_[k];
        // A destroyed renderer's batch was cleared and not refilled, so it yields no span.
        if (b.positions.empty()) continue;
        ParticleRendererComponent* r = particleRenderers[k].Get();
        spans_.push_back({b.positions.data(), b.colors.data(), b.positions.size(), b.radius,
                          r ? r->particleColor : Color::white()});
    }
    return spans_;
}

size_t FluidRendererComponent::gatheredCount() const {
    size_t total = 0;
    for (const FluidParticleSpan& s : spans_)
        total += s.count;
    return total;
}

}  // namespace engine
