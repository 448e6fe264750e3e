// Painted lettering: the digits and percent sign of the grade badge in two styles, and the
// grade words themselves.

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/sprites/panel_painters.hpp"
#include "content/sprites/sprite_style.hpp"
#include "engine/procedural/text_mask.hpp"

namespace content {

using engine::Canvas2D;
using engine::Color;
using engine::CoverageMask;
using engine::FitTextSize;
using engine::Paint;
using engine::Path2D;
using engine::PixelBox;
using engine::TextStyle;
using engine::Vector2;

namespace {

// PaintLettering turns these values into layers of paint. StyleOf and PaintGradeWord fill the
// fields by position, so reordering them here would silently swap colours and widths.
struct LetteringStyle {
    Color top, bottom;  // face gradient
    Color outline;      // thick outer outline
    float outlineWidth;
    Color innerLine;  // thin line just inside the outline (transparent: none)
    Color shadow;
    float shadowDrop;  // a solid, darker copy below the outline for a chunky look
    float gloss;
};

LetteringStyle StyleOf(NumberStyle style) {
    if (style == NumberStyle::Great)
        return {Rgb(0xFFF27A), Rgb(0xFF9F1A), Rgb(0x8C3A00), 7, Rgb(0xFFFFFF, 0.0f), Rgb(0x5A2200), 6, 0.55f};
    return {Rgb(0xFFFFFF), Rgb(0xD6EEFF), Rgb(0x1F6FD1), 7, Rgb(0xFFFFFF, 0.0f), Rgb(0x0E3F86), 6, 0.0f};
}

/// Paints lettering whose shape is `text` (already in the mask) in the chunky outlined style.
void PaintLettering(Canvas2D& canvas, const CoverageMask& text, const LetteringStyle& s) {
    // Measured before the mask is grown, so that the gradient runs over the letters themselves and
    // not their outline. An empty mask paints nothing.
    PixelBox box = text.Bounds();
    if (box.empty()) return;
    CoverageMask outer = text.Grown(s.outlineWidth);
    canvas.DropShadow(outer, {0, -s.shadowDrop - 3}, 6, Color(0.05f, 0.05f, 0.2f, 0.35f));
    // The layers go back to front: this copy lies shadowDrop pixels lower, and the outline painted
    // next covers it but for a strip along the lower edges. With a drop of 6, the soft shadow
    // before it sits 9 pixels down.
    canvas.Fill(outer.Shifted(0, -static_cast<int>(s.shadowDrop)), Paint::Solid(s.shadow));
    canvas.Fill(outer, Paint::Solid(s.outline));
    const float top = static_cast<float>(box.y1), bottom = static_cast<float>(box.y0);
    canvas.Fill(text, Paint::Linear({0, top}, s.top, {0, bottom}, s.bottom));
    if (s.gloss > 0) {
        CoverageMask gloss(text);
        // Taking away a copy lowered by 45% of the height leaves the upper parts of the letters:
        // at 80 pixels high the copy moves 36 down. The mask starts as the text itself, so the
        // shine cannot spill onto the outline.
        gloss.Subtract(text.Shifted(0, -static_cast<int>((top - bottom) * 0.45f)));
        canvas.Fill(gloss, Paint::Solid(Color::white()), s.gloss);
    }
}

// Accepts "percent" and single digits; "10" or "%" throws before a canvas is made.
std::string TextOfKey(const std::string& key) {
    if (key == "percent") return "%";
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return key;
    throw std::invalid_argument("no number picture for '" + key + "'");
}

std::shared_ptr<engine::Font> LetteringFont() {
    // A heavy, wide face reads best for the few big characters of a grade badge.
    static std::shared_ptr<engine::Font> font = [] {
        // Runs on the first call, and the result is shared from then on; a null from Load falls
        // back to the default font.
        auto f = engine::Font::Load(engine::Font::FALLBACK_FONT);
        return f ? f : engine::Font::Default();
    }();
    return font;
}

}  // namespace

std::shared_ptr<engine::Sprite> PaintNumberGlyph(NumberStyle style, const std::string& key) {
    const std::string text = TextOfKey(key);
    LetteringStyle s = StyleOf(style);
    TextStyle ts;
    ts.font = LetteringFont();
    ts.size = key == "percent" ? 92 : 112;
    const int h = 128;
    // Room on both sides for the grown outline and 6 pixels more: 7 + 6 = 13 a side, so text 60.3
    // wide gives a canvas of ceil(86.3) = 87.
    const float margin = s.outlineWidth + 6;
    const int w = static_cast<int>(std::ceil(TextWidth(text, ts) + 2 * margin));
    Canvas2D canvas(std::max(w, 40), h);
    CoverageMask mask = canvas.NewMask();
    // y grows upwards: the text's centre goes to 64 + 3 + 2 = 69, which leaves more room below for
    // the solid copy and the soft shadow.
    DrawText(mask, text, {canvas.width() * 0.5f, h * 0.5f + s.shadowDrop * 0.5f + 2}, ts);
    PaintLettering(canvas, mask, s);
    return SpriteOf(canvas, key);
}

std::shared_ptr<engine::Sprite> PaintGradeWord(GradeWord word) {
    const char* text = word == GradeWord::Perfect ? "PERFECT!"
                       : word == GradeWord::Great ? "GREAT!"
                                                  : "GOOD!";
    const char* name = word == GradeWord::Perfect ? "Perfect" : word == GradeWord::Great ? "Great" : "Good";
    LetteringStyle s;
    switch (word) {
        case GradeWord::Perfect:
            s = {Rgb(0xFFE3F6), Rgb(0xFF4FB4), Rgb(0x7A1460), 8, {}, Rgb(0x4B0A3B), 7, 0.5f};
            break;
        case GradeWord::Great:
            s = {Rgb(0xFFF27A), Rgb(0xFF9F1A), Rgb(0x8C3A00), 8, {}, Rgb(0x5A2200), 7, 0.55f};
            break;
        case GradeWord::Good:
            s = {Rgb(0xE9FFF6), Rgb(0x4FD8A8), Rgb(0x0F6E5A), 8, {}, Rgb(0x07463A), 7, 0.45f};
            break;
    }
    const int w = 560, h = 170;
    Canvas2D canvas(w, h);
    TextStyle ts;
    ts.font = LetteringFont();
    // Fits the word into 490 of the 560 pixels, leaving 35 a side for outline and sparkles. The 2
    // here is the letter spacing set again on the next line; the two must agree, or the drawn
    // width departs from the measured one.
    ts.size = FitTextSize(text, {ts.font, 118, 2}, w - 70.0f);
    ts.letterSpacing = 2;
    CoverageMask mask = canvas.NewMask();
    DrawText(mask, text, {w * 0.5f, h * 0.5f + 6}, ts);
    PaintLettering(canvas, mask, s);
    // Sparkles round the word; the perfect grade gets the most.
    Path2D sparkles;
    sparkles.AddStar({24, h - 34.0f}, 4, 16, 4).AddStar({w - 26.0f, 36}, 4, 14, 3.5f);
    if (word != GradeWord::Good) sparkles.AddStar({w - 40.0f, h - 24.0f}, 4, 10, 2.5f);
    if (word == GradeWord::Perfect)
        sparkles.AddStar({44, 30}, 4, 11, 3).AddStar({w * 0.5f, h - 18.0f}, 4, 7, 2);
    CoverageMask sparkleMask = canvas.Rasterise(sparkles);
    canvas.DropShadow(sparkleMask, {0, -2}, 4, Color(0.4f, 0.2f, 0, 0.3f));
    canvas.Fill(sparkleMask, Paint::Solid(Rgb(0xFFF6B0)));
    return SpriteOf(canvas, name);
}

}  // namespace content
