#pragma once
// Drawing data of the fluid: which emitter's particles to draw and in which colour, and the
// camera-side list of what to draw.

#include <memory>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class FluidEmitter;

/// Particles gathered for drawing: one position and colour per particle, one radius for all (the
/// radius they are drawn at).
struct FluidParticleBatch {
    std::vector<Vector3> positions;
    std::vector<Color> colors;
    float radius = 0.0f;
    void Clear() {
        positions.clear();
        colors.clear();
    }
};

/// Draws the particles of one emitter in one colour. Holds the emitter weakly, so that a renderer
/// whose emitter was destroyed simply draws nothing.
class FluidParticleRenderer {
  public:
    FluidParticleRenderer() = default;
    explicit FluidParticleRenderer(std::weak_ptr<const FluidEmitter> emitter)
        : emitter_(std::move(emitter)) {}

    void SetEmitter(std::weak_ptr<const FluidEmitter> emitter) { emitter_ = std::move(emitter); }
    std::shared_ptr<const FluidEmitter> emitter() const { return emitter_.lock(); }

    Color particleColor = Color::white();
    /// How large the particles are drawn, relative to the solver's particle radius. Larger drops
    /// overlap more and melt into a smoother surface (a thick, opaque liquid); at 1 a sparse
    /// spray shows every drop.
    float radiusScale = 1.0f;

    /// Appends this renderer's particles (current positions, its colour) to `batch`; sets the
    /// batch radius to the drawn radius. Returns how many were appended.
    size_t Gather(FluidParticleBatch& batch) const;

  private:
    std::weak_ptr<const FluidEmitter> emitter_;
};

/// The camera's fluid renderer: keeps exactly the list of particle renderers it is given, in
/// order, and gathers them for drawing. Renderers destroyed since are skipped.
class FluidRendererList {
  public:
    void SetRenderers(std::vector<std::weak_ptr<const FluidParticleRenderer>> renderers) {
        renderers_ = std::move(renderers);
    }
    const std::vector<std::weak_ptr<const FluidParticleRenderer>>& renderers() const { return renderers_; }
    /// Clears `batch` and fills it from every live renderer in list order.
    void Gather(FluidParticleBatch& batch) const;

  private:
    std::vector<std::weak_ptr<const FluidParticleRenderer>> renderers_;
};

}  // namespace engine
