#pragma once
// Text as a coverage mask, from the panel's TrueType font (Font), so painted words get
// the same outlines, bevels and shadows as any other shape.

#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/gui/font.hpp"
#include "engine/procedural/coverage_mask.hpp"

namespace engine {

struct TextStyle {
    std::shared_ptr<Font> font;  // nullptr: the panel's default font
    float size = 64;             // em size in pixels
    float letterSpacing = 0;     // extra pixels between letters
};

/// The width of the text's advance line in pixels.
float TextWidth(const std::string& text, const TextStyle& style);
/// Height above the baseline of capital letters and digits (about 0.72 em for common fonts).
float CapHeight(const TextStyle& style);

/// Draws a single line of text centred on `center` (horizontally on its advance width, vertically
/// on its cap height) into the mask. Sizes above the font's largest picture bucket are scaled up
/// from it. Returns false when no font is available.
bool DrawText(CoverageMask& mask, const std::string& text, Vector2 center, const TextStyle& style);

/// The largest em size at which `text` fits `maxWidth` pixels, up to `size`.
float FitTextSize(const std::string& text, const TextStyle& style, float maxWidth);

}  // namespace engine
