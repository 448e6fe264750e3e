#pragma once
// The camera-side fluid renderer: on a camera's object, it holds exactly the list of particle
// renderers it is given, in order, and gathers their particles for drawing.
//
// For the OpenGL renderer, a fluid provider reads it like this (the spans stay valid until the
// next Gather of the same component):
//     renderer.SetFluidProvider([](const Camera& camera, std::vector<FluidDrawBatch>& out) {
//         auto* fluid = camera.GetComponent<FluidRendererComponent>();
//         if (!fluid) return;
//         for (const FluidParticleSpan& s : fluid->Gather())
//             out.push_back({s.positions, s.colors, s.count, s.radius, s.color});
//     });

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/fluid/fluid_particle_renderer.hpp"

namespace engine {

class ParticleRendererComponent;

/// One particle renderer's particles: world positions, one colour per particle, one radius (the
/// drawn one: the solver's particle radius times the renderer's radiusScale).
struct FluidParticleSpan {
    const Vector3* positions = nullptr;
    const Color* colors = nullptr;  // `count` colours
    size_t count = 0;
    float radius = 0.0f;
    Color color = Color::white();  // the renderer's particle colour (every entry of `colors`)
};

class FluidRendererComponent : public Behaviour {
  public:
    /// What this camera draws as fluid, in order; destroyed renderers are skipped.
    std::vector<Handle<ParticleRendererComponent>> particleRenderers;

    /// Replaces the list with a copy of `renderers`.
    void SetRenderers(const std::vector<ParticleRendererComponent*>& renderers);

    /// Gathers every listed renderer with particles into one span each, in list order. Nothing
    /// while the component is disabled or its object hidden.
    const std::vector<FluidParticleSpan>& Gather();
    /// Particles of the last Gather.
    size_t gatheredCount() const;

  private:
    std::vector<FluidParticleBatch> batches_;  // storage behind the spans, reused frame to frame
    std::vector<FluidParticleSpan> spans_;
};

}  // namespace engine
