#pragma once
// What other modules hand the renderer to draw, without the renderer knowing those modules:
//   - fluid: batches of particles (positions, colours, one radius), drawn as a liquid surface;
//   - canvas: a flat, ordered list of textured, coloured quads in screen pixels, drawn on top.
// Providers are callbacks installed on the Renderer; they fill the lists every frame.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/texture2d.hpp"

namespace engine {

class Camera;

/// A view of particles to draw as one liquid. The pointers must stay valid until the provider
/// that returned the batch is called again (the next frame); the renderer copies nothing.
struct FluidDrawBatch {
    const Vector3* positions = nullptr;  // world space
    /// One colour per particle, or nullptr to use `color` for all.
    const Color* colors = nullptr;
    size_t count = 0;
    /// World units; the renderer draws every particle RendererSettings::fluidRadiusScale times this.
    float radius = 0.05f;
    Color color = Color::white();
};

/// Fills `out` (cleared by the renderer) with the liquid `camera` should show.
using FluidDrawProvider = std::function<void(const Camera& camera, std::vector<FluidDrawBatch>& out)>;

/// A quad of the canvas in screen pixels (origin bottom left). Corners go round: bottom left,
/// bottom right, top right, top left (any convex quad works, so rotated elements are fine).
struct CanvasQuad {
    Vector2 corners[4];
    Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Color color = Color::white();
    std::shared_ptr<Texture2D> texture;  // nullptr: plain colour
    /// Drawn only inside `clipRect` (screen pixels) when `clipped`.
    bool clipped = false;
    Rect clipRect;
};

struct CanvasDrawList {
    std::vector<CanvasQuad> quads;  // in drawing order: later quads cover earlier ones
    void Clear() { quads.clear(); }
    /// Adds an axis-aligned quad; `uv` is the texture rectangle in 0..1 coordinates.
    CanvasQuad& AddRect(Rect screen, Color color, std::shared_ptr<Texture2D> texture = nullptr,
                        Rect uv = {0, 0, 1, 1}) {
        CanvasQuad& q = quads.emplace_back();
        q.corners[0] = {screen.x, screen.y};
        q.corners[1] = {screen.x + screen.width, screen.y};
        q.corners[2] = {screen.x + screen.width, screen.y + screen.height};
        q.corners[3] = {screen.x, screen.y + screen.height};
        q.uvs[0] = {uv.x, uv.y};
        q.uvs[1] = {uv.x + uv.width, uv.y};
        q.uvs[2] = {uv.x + uv.width, uv.y + uv.height};
        q.uvs[3] = {uv.x, uv.y + uv.height};
        q.color = color;
        q.texture = std::move(texture);
        return q;
    }
};

/// Fills `out` (cleared by the renderer) with the canvas of this frame.
using CanvasDrawProvider = std::function<void(CanvasDrawList& out)>;

}  // namespace engine
