/*
 * Converts rectangles in widget units into quads of screen corners, filling slots of a draw list
 * that persists between builds. The running count is held by reference, so writers created one
 * after another append to the same sequence, and the code that owns the count must trim leftover
 * slots at the end.
 */
#include "engine/gui/graphic.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/gui/rect_transform.hpp"

namespace engine {

void GuiQuadWriter::Add(const Rect& local, const Rect& uv, const std::shared_ptr<Texture2D>& texture,
                        Color color) {
    if (local.width == 0 || local.height == 0) return;
    color.a *= alpha_;
    const Vector3 corners[4] = {{local.x, local.y, 0},
                                {local.x + local.width, local.y, 0},
                                {local.x + local.width, local.y + local.height, 0},
                                {local.x, local.y + local.height, 0}};
    // Reuse the slot of an earlier build when there is one: no allocation once the list has grown.
    if (count_ == list_.quads.size()) list_.quads.emplace_back();
    GuiQuad& q = list_.quads[count_++];
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        Vector3 p = world_.MultiplyPoint3x4(corners[i]);
        q.corners[i] = {p.x, p.y};
        if (i == 0) {
            minX = maxX = p.x;
            minY = maxY = p.y;
        } else {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    // The upright box around the corners; for a rotated widget it is larger than the quad itself.
    q.rect = {minX, minY, maxX - minX, maxY - minY};
    q.uv = uv;
    // An equal texture is left alone, which spares the shared pointer's reference count updates in
    // a reused slot.
    if (q.texture != texture) q.texture = texture;
    q.color = color;
}

float GuiQuadWriter::pixelsPerUnit() const {
    // These are the lengths of the widget's x and y axes after the transform, so rotation does not
    // change them; scales of 2 and 3 give 3.
    float sx = std::hypot(world_.m[0], world_.m[1]);
    float sy = std::hypot(world_.m[4], world_.m[5]);
    return std::max(sx, sy);
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Color Graphic::drawnColor() const {
    return color * tint_;
}

}  // namespace engine
