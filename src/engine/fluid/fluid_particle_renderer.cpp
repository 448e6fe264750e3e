/*
 * Turns weakly held emitters into draw data: a renderer locks its emitter, then appends that
 * emitter's current solver positions and matching colours to a batch.
 */
#include "engine/fluid/fluid_particle_renderer.hpp"

#include "engine/fluid/fluid_emitter.hpp"
#include "engine/fluid/fluid_solver.hpp"

namespace engine {

size_t FluidParticleRenderer::Gather(FluidParticleBatch& batch) const {
    auto source = emitter_.lock();
    if (!source || !source->solver()) return 0;
    const FluidSolver& solver = *source->solver();
    batch.radius = solver.params().particleRadius * radiusScale;
    size_t before = batch.positions.size();
    solver.GatherEmitterPositions(*source, batch.positions);
    // Fills just the new tail: with 10 particles already held and 5 appended, entries 10 to 14 get
    // this colour.
    batch.colors.resize(batch.positions.size(), particleColor);
    return batch.positions.size() - before;
}

void FluidRendererList::Gather(FluidParticleBatch& batch) const {
    batch.Clear();
    for (const auto& weak : renderers_)
        if (auto renderer = weak.lock()) renderer->Gather(batch);
}

}  // namespace engine
