#include "app/window_run.hpp"

#include "engine/core/game_object.hpp"
#include "engine/fluid/fluid_renderer_component.hpp"
#include "engine/gui/gui.hpp"
#include "engine/platform/sdl_host.hpp"

namespace app {

namespace {
/// Hands the panel's draw list to the renderer's canvas pass.
void ConnectCanvas(engine::Renderer& renderer) {
    renderer.SetCanvasProvider([](engine::CanvasDrawList& out) {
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
    });
}

/// Hands each camera's liquid (its fluid renderer's particle lists) to the renderer.
void ConnectFluid(engine::Renderer& renderer) {
    renderer.SetFluidProvider([](const engine::Camera& camera, std::vector<engine::FluidDrawBatch>& out) {
        auto* fluid = camera.GetComponent<engine::FluidRendererComponent>();
        if (!fluid) return;
        for (const engine::FluidParticleSpan& s : fluid->Gather())
            out.push_back({s.positions, s.colors, s.count, s.radius, s.color});
    });
}

class SdlWindow : public Window {
  public:
    explicit SdlWindow(std::unique_ptr<engine::SdlHost> host) : host_(std::move(host)) {
        ConnectCanvas(host_->renderer());
        ConnectFluid(host_->renderer());
    }
    int Run() override { return host_->Run(); }

  private:
    std::unique_ptr<engine::SdlHost> host_;
};
}  // namespace

std::unique_ptr<Window> Window::Open(const Options& options, std::string& error) {
    engine::SdlHostOptions hostOptions;
    if (!options.screenshot.empty()) {
        hostOptions.screenshotPath = options.screenshot;
        hostOptions.screenshotAt = static_cast<float>(options.at.value_or(0));
    }
    auto host = engine::SdlHost::Create(hostOptions, error);
    if (!host) return nullptr;
    return std::make_unique<SdlWindow>(std::move(host));
}

}  // namespace app
