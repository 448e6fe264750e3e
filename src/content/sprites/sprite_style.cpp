#include "content/sprites/sprite_style.hpp"

#include <algorithm>
#include <cmath>

namespace content {

using engine::Canvas2D;
using engine::Color;
using engine::CoverageMask;
using engine::Paint;
using engine::PixelBox;
using engine::Vector2;

Color Rgb(unsigned hex, float a) {
    return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
            static_cast<float>(hex & 0xFF) / 255.0f, a};
}

Color Darker(Color c, float amount) {
    return {c.r * (1 - amount), c.g * (1 - amount), c.b * (1 - amount), c.a};
}

Color Lighter(Color c, float amount) {
    return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}

Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

float Luminance(Color c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

CandyStyle CandyFrom(Color base, float outlineWidth, float shadowBlur) {
    CandyStyle s;
    s.top = Lighter(base, 0.28f);
    s.bottom = Darker(base, 0.12f);
    // Very light colours need a clearly darker outline to read against a light panel.
    s.outline = Darker(base, Luminance(base) > 0.8f ? 0.45f : 0.4f);
    s.outlineWidth = outlineWidth;
    s.shadowBlur = shadowBlur;
    s.shadowOffset = {0, -std::max(2.0f, shadowBlur * 0.6f)};
    return s;
}

CoverageMask PaintCandy(Canvas2D& canvas, const CoverageMask& shape, const CandyStyle& style) {
    PixelBox box = shape.Bounds();
    if (box.empty()) return shape;
    CoverageMask outer = style.outlineWidth > 0 ? shape.Grown(style.outlineWidth) : shape;
    if (style.shadowBlur > 0 && style.shadow.a > 0)
        canvas.DropShadow(outer, style.shadowOffset, style.shadowBlur, style.shadow);
    if (style.outlineWidth > 0) canvas.Fill(outer, Paint::Solid(style.outline));

    const float top = static_cast<float>(box.y1), bottom = static_cast<float>(box.y0);
    const float h = top - bottom;
    canvas.Fill(shape, Paint::Linear({0, top}, style.top, {0, bottom}, style.bottom));

    // A darker rim along the lower edge: the shape minus itself moved up a little, softened.
    if (style.rim > 0) {
        const int depth = std::max(2, static_cast<int>(std::lround(h * 0.07f)));
        CoverageMask rim(shape);
        rim.Subtract(shape.Shifted(0, depth)).Intersect(shape);
        rim = rim.Blurred(static_cast<float>(depth) * 0.8f).Intersect(shape);
        canvas.Fill(rim, Paint::Solid(Darker(style.bottom, 0.25f)), style.rim * 1.6f);
    }
    // A gloss on the upper part: the shape inset, kept to its top half, fading downwards.
    if (style.gloss > 0) {
        const float inset = std::max(2.0f, h * 0.06f);
        CoverageMask gloss = shape.Shrunk(inset);
        // What lies within 0.45 h of the top: a crescent that follows the shape's upper edge.
        gloss.Subtract(gloss.Shifted(0, -static_cast<int>(std::lround(h * 0.45f))));
        gloss = gloss.Blurred(std::max(1.5f, inset * 0.35f)).Intersect(shape);
        canvas.Fill(gloss, Paint::Linear({0, top - inset}, WithAlpha(Color::white(), style.gloss),
                                         {0, top - h * 0.55f}, WithAlpha(Color::white(), 0.0f)));
    }
    return outer;
}

void PaintFlat(Canvas2D& canvas, const CoverageMask& shape, Color color, float shadowAlpha,
               Vector2 shadowOffset, float shadowBlur) {
    if (shadowAlpha > 0)
        canvas.DropShadow(shape, shadowOffset, shadowBlur, Color(0.05f, 0.05f, 0.2f, shadowAlpha));
    canvas.Fill(shape, Paint::Solid(color));
}

}  // namespace content
