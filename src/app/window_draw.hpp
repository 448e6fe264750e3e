#pragma once
// What the window's renderer draws besides the scenes' meshes, handed over through its providers:
// the panel (and over it the frame meter, while the host shows it) and each camera's liquid. The
// window and the render benchmark connect the same ones.

namespace engine {
class SdlHost;
}

namespace app {

/// The panel's draw list, then the frame meter when host.showFps(), to the canvas pass. With
/// ConnectFluid, the canvas pass (the last of a frame) also skips the next frame's liquid
/// simulation when no view drawn shows liquid (engine::Fluid::SkipNextStep).
void ConnectCanvas(engine::SdlHost& host);
/// Each camera's liquid (its fluid renderer's particle lists) to the liquid passes.
void ConnectFluid(engine::SdlHost& host);

}  // namespace app
