/*
 * Measures one line of UTF-8 text and paints it into a coverage mask by sampling the alpha of the
 * font's atlas pictures. Measuring and drawing walk the code points with the same pen steps, so
 * the line can be centred from its measured width before the first glyph is placed. Glyph boxes
 * are in the pixels of a bucket size and are scaled by style.size / bucket. Without a font, the
 * measures return fixed fallbacks and drawing returns false.
 */
#include "engine/procedural/text_mask.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::shared_ptr<Font> FontOf(const TextStyle& style) {
    return style.font ? style.font : Font::Default();
}

float AtlasAlpha(const Texture2D& atlas, float fx, float fy) {
    // Bilinear read of the alpha channel; texel centres sit at integer + 0.5.
    fx -= 0.5f;
    fy -= 0.5f;
    // Floor rather than a plain cast, for positions below zero: an incoming fx of 0.2 is -0.3 by
    // now, giving x0 = -1 and tx = 0.7, so the result is 0.7 of texel 0 and the edge fades out.
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    const auto& d = atlas.data();
    const int w = atlas.width(), h = atlas.height();
    auto at = [&](int x, int y) -> float {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
        return d[(static_cast<size_t>(y) * w + x) * 4 + 3] / 255.0f;
    };
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return a + (b - a) * ty;
}

}  // namespace

float TextWidth(const std::string& text, const TextStyle& style) {
    auto font = FontOf(style);
    if (!font) return 0;
    std::u32string cps;
    DecodeUtf8(text, cps);
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        w += font->Advance(cps[i], style.size);
        // Spacing goes between letters only: three advances of 30 with letterSpacing 2 and no
        // kerning measure 94. DrawText must step its pen the same way, or the line drifts off
        // centre.
        if (i + 1 < cps.size()) w += font->Kerning(cps[i], cps[i + 1], style.size) + style.letterSpacing;
    }
    return w;
}

float CapHeight(const TextStyle& style) {
    auto font = FontOf(style);
    if (!font) return style.size * 0.72f;
    const int bucket = Font::BucketFor(style.size);
    const AtlasGlyph& g = font->Glyph('H', bucket);
    if (g.empty()) return style.size * 0.72f;
    // The top of the H is in bucket pixels: with a bucket of 64 and y1 = 46, size 96 gives 69.
    return g.y1 * style.size / static_cast<float>(bucket);
}

bool DrawText(CoverageMask& mask, const std::string& text, Vector2 center, const TextStyle& style) {
    auto font = FontOf(style);
    if (!font) return false;
    std::u32string cps;
    DecodeUtf8(text, cps);
    const int bucket = Font::BucketFor(style.size);
    const float scale = style.size / static_cast<float>(bucket);
    float penX = center.x - TextWidth(text, style) * 0.5f;
    const float baseline = center.y - CapHeight(style) * 0.5f;
    for (size_t i = 0; i < cps.size(); ++i) {
        const AtlasGlyph glyph = font->Glyph(cps[i], bucket);
        // Fetched after the glyph: placing it may have grown or renewed the atlas.
        auto atlas = font->AtlasTexture(bucket);
        if (!glyph.empty()) {
            const float left = penX + glyph.x0 * scale, bottom = baseline + glyph.y0 * scale;
            const float right = penX + glyph.x1 * scale, top = baseline + glyph.y1 * scale;
            const int x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
            const int x1 = std::min(mask.width(), static_cast<int>(std::ceil(right)) + 1);
            const int y0 = std::max(0, static_cast<int>(std::floor(bottom)) - 1);
            const int y1 = std::min(mask.height(), static_cast<int>(std::ceil(top)) + 1);
            mask.Touch({x0, y0, x1, y1});
            for (int y = y0; y < y1; ++y) {
                // Maps the centre of a mask pixel back to atlas texels: at scale 2, a centre 5
                // pixels above `bottom` reads 2.5 texels above atlasY.
                const float gy = glyph.atlasY + (static_cast<float>(y) + 0.5f - bottom) / scale;
                if (gy < glyph.atlasY - 1 || gy > glyph.atlasY + glyph.height + 1) continue;
                for (int x = x0; x < x1; ++x) {
                    const float gx = glyph.atlasX + (static_cast<float>(x) + 0.5f - left) / scale;
                    if (gx < glyph.atlasX - 1 || gx > glyph.atlasX + glyph.width + 1) continue;
                    const float a = AtlasAlpha(*atlas, gx, gy);
                    if (a <= 0) continue;
                    float& m = mask.At(x, y);
                    // Joins coverages as a union, so overlapping glyphs never exceed 1 and their
                    // order does not matter: 0.5 over 0.5 gives 0.75.
                    m = std::min(1.0f, m + a - m * a);
                }
            }
        }
        // An empty glyph paints nothing but still moves the pen.
        penX += font->Advance(cps[i], style.size);
        if (i + 1 < cps.size()) penX += font->Kerning(cps[i], cps[i + 1], style.size) + style.letterSpacing;
    }
    return true;
}

float FitTextSize(const std::string& text, const TextStyle& style, float maxWidth) {
    float w = TextWidth(text, style);
    // Empty text measures 0 and keeps its size, which also avoids a division by zero. Otherwise
    // the size shrinks by the ratio of the widths: 400 pixels at size 64 into 300 gives 48.
    if (w <= maxWidth || w <= 0) return style.size;
    return style.size * maxWidth / w;
}

}  // namespace engine
