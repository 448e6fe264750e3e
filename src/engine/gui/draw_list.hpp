#pragma once
// The panel's drawing as a flat list, rebuilt every frame by Gui::BuildDrawList and drawn by the
// renderer in order, back to front.
//
// Each quad carries its four corners in screen pixels (origin bottom left) so that scaled, rotated
// or spinning widgets draw right; `rect` is their bounding box (equal to the quad for the usual
// unrotated widget). `uv` is in normalised texture coordinates with v up, like the texture rows.
// A quad without a texture is a plain colour. Colours are not premultiplied; the canvas groups'
// alpha is already multiplied in.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/texture2d.hpp"

namespace engine {

struct GuiQuad {
    /// Bottom left, bottom right, top right, top left, in screen pixels.
    Vector2 corners[4];
    Rect rect;
    Rect uv{0, 0, 1, 1};
    std::shared_ptr<Texture2D> texture;
    Color color = Color::white();
};

/// A run of consecutive quads that share one texture, for one draw call each.
struct GuiBatch {
    size_t first = 0;
    size_t count = 0;
    Texture2D* texture = nullptr;
};

struct GuiDrawList {
    std::vector<GuiQuad> quads;
    std::vector<GuiBatch> batches;
    /// Counts the builds, so a renderer can tell a fresh list from the one it drew.
    uint64_t build = 0;
};

}  // namespace engine
