#pragma once
// What the window's renderer draws besides the scenes' meshes: the panel and each camera's liquid
// (app/render_links), and over the panel the frame meter while the host shows it. The window and
// the render benchmark connect the same ones.

namespace engine {
class SdlHost;
}

namespace app {

/// The panel's draw list, then the frame meter when host.showFps(), to the canvas pass; each
/// camera's liquid to the liquid passes (see ConnectCanvas and ConnectFluid in render_links.hpp).
void ConnectWindowDraw(engine::SdlHost& host);

}  // namespace app
