#pragma once
// Hands the game's panel and liquid to a renderer: the window and the page both draw through these.

namespace engine {
class Renderer;
}

namespace app {

/// The panel's draw list goes to the renderer's canvas pass.
void ConnectCanvas(engine::Renderer& renderer);
/// Each camera's liquid (its fluid renderer's particle lists) goes to the renderer.
void ConnectFluid(engine::Renderer& renderer);

}  // namespace app
