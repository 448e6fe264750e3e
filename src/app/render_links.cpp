#include "app/render_links.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/fluid/fluid.hpp"
#include "engine/fluid/fluid_renderer_component.hpp"
#include "engine/gui/gui.hpp"
#include "engine/render/renderer.hpp"

namespace app {

namespace {
/// Set while the renderer draws a view that shows liquid (a camera with a fluid renderer); read
/// and cleared by the canvas pass, which comes after every view of the frame.
bool gLiquidInView = false;
}  // namespace

void ConnectCanvas(engine::Renderer& renderer, CanvasOverlay overlay) {
    renderer.SetCanvasProvider([overlay = std::move(overlay)](engine::CanvasDrawList& out) {
        // No view of this frame shows liquid (a camera without one covers them all): nobody can
        // see the liquid, so the next frame need not simulate it.
        if (!gLiquidInView) engine::Fluid::SkipNextStep();
        gLiquidInView = false;
        for (const auto& q : engine::Gui::BuildDrawList().quads) {
            auto& c = out.quads.emplace_back();
            std::copy(q.corners, q.corners + 4, c.corners);
            c.uvs[0] = {q.uv.x, q.uv.y};
            c.uvs[1] = {q.uv.x + q.uv.width, q.uv.y};
            c.uvs[2] = {q.uv.x + q.uv.width, q.uv.y + q.uv.height};
            c.uvs[3] = {q.uv.x, q.uv.y + q.uv.height};
            c.color = q.color;
            c.texture = q.texture;
        }
        if (overlay) overlay(out);
    });
}

void ConnectFluid(engine::Renderer& renderer) {
    renderer.SetFluidProvider([](const engine::Camera& camera, std::vector<engine::FluidDrawBatch>& out) {
        auto* fluid = camera.GetComponent<engine::FluidRendererComponent>();
        if (!fluid || !fluid->isActiveAndEnabled()) return;
        gLiquidInView = true;
        for (const engine::FluidParticleSpan& s : fluid->Gather())
            out.push_back({s.positions, s.colors, s.count, s.radius, s.color});
    });
}

}  // namespace app
