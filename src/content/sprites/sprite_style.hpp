#pragma once
// The look shared by every panel picture: candy colours with a soft top-to-bottom gradient, a
// darker outline, a glossy highlight on the upper part, a darker rim at the bottom and a soft
// drop shadow below.

#include "engine/core/math.hpp"
#include "engine/procedural/canvas2d.hpp"
#include "engine/procedural/coverage_mask.hpp"

namespace content {

using engine::Canvas2D;
using engine::CoverageMask;

/// 0xRRGGBB as a colour with alpha `a`.
engine::Color Rgb(unsigned hex, float a = 1);
/// Mixed towards black by `amount` (0..1).
engine::Color Darker(engine::Color c, float amount);
/// Mixed towards white by `amount` (0..1).
engine::Color Lighter(engine::Color c, float amount);
engine::Color WithAlpha(engine::Color c, float a);
/// Perceived brightness 0..1.
float Luminance(engine::Color c);

struct CandyStyle {
    engine::Color top, bottom;          // body gradient, top to bottom of the shape
    engine::Color outline{0, 0, 0, 0};  // transparent: no outline
    float outlineWidth = 0;
    engine::Color shadow{0.1f, 0.12f, 0.3f, 0.35f};
    engine::Vector2 shadowOffset{0, -6};
    float shadowBlur = 8;  // 0: no shadow
    float gloss = 0.45f;   // strength of the upper highlight
    float rim = 0.25f;     // strength of the darker bottom rim
};

/// A style from one base colour: lighter at the top, darker at the bottom, a dark outline of
/// the same hue.
CandyStyle CandyFrom(engine::Color base, float outlineWidth, float shadowBlur);

/// Paints a shape in the candy look. Returns the painted silhouette (the shape with its outline).
CoverageMask PaintCandy(Canvas2D& canvas, const CoverageMask& shape, const CandyStyle& style);

/// A flat fill with an optional soft shadow underneath, for glyphs and details on a candy body.
void PaintFlat(Canvas2D& canvas, const CoverageMask& shape, engine::Color color, float shadowAlpha = 0,
               engine::Vector2 shadowOffset = {0, -3}, float shadowBlur = 4);

}  // namespace content
