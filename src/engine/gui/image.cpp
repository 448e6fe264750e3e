/*
 * Works out which rectangles and which parts of a sprite's texture an image draws, and hands them
 * to the quad writer. Sliced images with a texture take their own path of up to nine quads; the
 * rest become a single quad, fitted to the sprite's aspect first and then cut to the fill amount.
 */
#include "engine/gui/image.hpp"

#include <algorithm>

#include "engine/gui/rect_transform.hpp"

namespace engine {

namespace {
const std::string EMPTY_NAME;

Rect SpriteUv(const Sprite* sprite) {
    // Without a texture the range is the whole unit square, which keeps the fill arithmetic valid
    // for plain colours.
    if (!sprite || !sprite->texture) return {0, 0, 1, 1};
    float w = static_cast<float>(sprite->texture->width());
    float h = static_cast<float>(sprite->texture->height());
    return {sprite->rect.x / w, sprite->rect.y / h, sprite->rect.width / w, sprite->rect.height / h};
}
}  // namespace

void Image::SetFillAmount(float value) {
    fillAmount_ = Mathf::Clamp01(value);
}

const std::string& Image::spriteName() const {
    return sprite ? sprite->name : EMPTY_NAME;
}

Rect Image::AspectFitted(const Rect& local) const {
    if (!sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0 || local.width <= 0 ||
        local.height <= 0)
        return local;
    float spriteAspect = sprite->rect.width / sprite->rect.height;
    float rectAspect = local.width / local.height;
    RectTransform* rt = rectTransform();
    Vector2 pivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
    Rect r = local;
    // A 200 by 100 sprite in a 100 by 100 rectangle becomes 50 high, and a pivot y of 0.5 moves it
    // up by 25, half of the spare height.
    if (spriteAspect > rectAspect) {
        r.height = local.width / spriteAspect;
        r.y += (local.height - r.height) * pivot.y;
    } else {
        r.width = local.height * spriteAspect;
        r.x += (local.width - r.width) * pivot.x;
    }
    return r;
}

void Image::Populate(GuiQuadWriter& out, const Rect& local) {
    Color c = drawnColor();
    const auto& texture = sprite ? sprite->texture : nullptr;
    if (type == ImageType::Sliced && sprite && sprite->texture) {
        PopulateSliced(out, local, c);
        return;
    }
    Rect r = preserveAspect ? AspectFitted(local) : local;
    Rect uv = SpriteUv(sprite.get());
    if (type == ImageType::Filled) {
        float f = fillAmount_;
        if (f <= 0) return;
        if (fillMethod == FillMethod::Horizontal) {
            // Rectangle and texture range are cut by the same share, so the picture is cropped,
            // not squeezed. At 0.25 a 200 wide bar keeps 50 and, filling from the right, starts
            // 150 further along. An origin of the other axis acts as Left here and as Bottom
            // below.
            float keep = r.width * f, keepUv = uv.width * f;
            if (fillOrigin == FillOrigin::Right) {
                r.x += r.width - keep;
                uv.x += uv.width - keepUv;
            }
            r.width = keep;
            uv.width = keepUv;
        } else {
            float keep = r.height * f, keepUv = uv.height * f;
            if (fillOrigin == FillOrigin::Top) {
                r.y += r.height - keep;
                uv.y += uv.height - keepUv;
            }
            r.height = keep;
            uv.height = keepUv;
        }
    }
    out.Add(r, uv, texture, c);
}

void Image::PopulateSliced(GuiQuadWriter& out, const Rect& local, Color c) const {
    // Border insets are in sprite pixels, one sprite pixel per canvas unit; when the rectangle is
    // smaller than the two borders they shrink in proportion so the corners never overlap.
    const Sprite& s = *sprite;
    float tw = static_cast<float>(s.texture->width()), th = static_cast<float>(s.texture->height());
    float l = s.border.x, b = s.border.y, r = s.border.z, t = s.border.w;
    // Borders of 30 and 30 in a width of 40 are scaled by 40/60 to 20 each, leaving no middle
    // column.
    float shrinkX = (l + r) > local.width && (l + r) > 0 ? local.width / (l + r) : 1.0f;
    float shrinkY = (b + t) > local.height && (b + t) > 0 ? local.height / (b + t) : 1.0f;
    float xs[4] = {local.x, local.x + l * shrinkX, local.x + local.width - r * shrinkX,
                   local.x + local.width};
    float ys[4] = {local.y, local.y + b * shrinkY, local.y + local.height - t * shrinkY,
                   local.y + local.height};
    // The texture cuts use the full borders, so shrunken corners show their whole picture at a
    // smaller size.
    float us[4] = {s.rect.x / tw, (s.rect.x + l) / tw, (s.rect.x + s.rect.width - r) / tw,
                   (s.rect.x + s.rect.width) / tw};
    float vs[4] = {s.rect.y / th, (s.rect.y + b) / th, (s.rect.y + s.rect.height - t) / th,
                   (s.rect.y + s.rect.height) / th};
    // Cells of zero width or height are dropped by Add, so a sprite without borders ends up as one
    // quad.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            out.Add({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                    {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, s.texture, c);
}

}  // namespace engine
