#include "app/window_run.hpp"

#include "app/render_links.hpp"
#include "engine/platform/sdl_host.hpp"

namespace app {

namespace {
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
