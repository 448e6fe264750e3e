#pragma once
// Hands the game's panel and liquid to a renderer: the window, the page and the render benchmark
// all draw through these.

#include <functional>

namespace engine {
class Renderer;
struct CanvasDrawList;
}  // namespace engine

namespace app {

/// Drawn over the panel in the same canvas pass (the window's frame meter).
using CanvasOverlay = std::function<void(engine::CanvasDrawList&)>;

/// The panel's draw list, then `overlay` when given, to the renderer's canvas pass. With
/// ConnectFluid, the canvas pass (the last of a frame) also skips the next frame's liquid step
/// while no view drawn shows liquid (engine::Fluid::SkipNextStep), so the liquid goes on the moment
/// a view shows it again.
void ConnectCanvas(engine::Renderer& renderer, CanvasOverlay overlay = {});
/// Each camera's liquid (its fluid renderer's particle lists) goes to the renderer.
void ConnectFluid(engine::Renderer& renderer);

}  // namespace app
