/*
 * Turns a string into placed glyphs and then into textured quads, caching each stage. LayoutFor
 * runs Build when an input differs from key_ and raises layoutVersion_; Populate rebuilds its
 * quads when that version, the atlas bucket or the atlas generation has changed. Layout works in
 * canvas units at fontSize, while glyph images come from a bucket chosen for the size in pixels,
 * so Populate scales between the two.
 */
#include "engine/gui/text.hpp"

#include "engine/gui/rect_transform.hpp"

namespace engine {

namespace {
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}
constexpr float WRAP_SLACK = 0.01f;  // canvas units a line may pass its width by rounding
}  // namespace

Font* Text::ResolveFont() {
    // An assigned font wins on every call; the default is looked up once and then kept.
    if (font) return font.get();
    if (!resolvedFont_) resolvedFont_ = Font::Default();
    return resolvedFont_.get();
}

const TextLayout& Text::layout() {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    return LayoutFor(r.width, r.height);
}

const TextLayout& Text::LayoutFor(float width, float height) {
    Font* f = ResolveFont();
    // Any new field that affects Build must be added to this test and to the assignments below, or
    // a stale layout is returned. The result refers to layout_, so a later call with other inputs
    // overwrites it.
    if (key_.text == text && key_.fontSize == fontSize && key_.alignment == alignment &&
        key_.wrap == horizontalOverflow && key_.lineSpacing == lineSpacing && key_.width == width &&
        key_.height == height && key_.font == f)
        return layout_;
    key_.text = text;
    key_.fontSize = fontSize;
    key_.alignment = alignment;
    key_.wrap = horizontalOverflow;
    key_.lineSpacing = lineSpacing;
    key_.width = width;
    key_.height = height;
    key_.font = f;
    ++layoutVersion_;
    layout_.lines.clear();
    layout_.glyphs.clear();
    layout_.width = layout_.height = 0;
    if (f && fontSize > 0) Build(*f, width, height, layout_);
    return layout_;
}

void Text::Build(Font& f, float width, float height, TextLayout& out) {
    DecodeUtf8(text, codepoints_);
    const float size = static_cast<float>(fontSize);
    // A width of 0 turns wrapping off, which preferredWidth relies on.
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap && width > 0;

    TextLayout::Line line;
    float pen = 0;
    char32_t prev = 0;
    bool hasPrev = false, lineHasWord = false;
    // Closes the current line and starts an empty one at the next glyph. Clearing hasPrev stops
    // kerning from reaching across the break.
    auto finishLine = [&] {
        line.glyphCount = out.glyphs.size() - line.firstGlyph;
        out.lines.push_back(line);
        line = {};
        line.firstGlyph = out.glyphs.size();
        pen = 0;
        hasPrev = false;
        lineHasWord = false;
    };
    auto place = [&](char32_t cp) {
        if (hasPrev) pen += f.Kerning(prev, cp, size);
        out.glyphs.push_back({cp, pen});
        pen += f.Advance(cp, size);
        prev = cp;
        hasPrev = true;
        // Spaces move the pen but not the line's width, so trailing ones do not shift centred or
        // right-aligned text.
        if (!IsSpace(cp)) {
            line.width = pen;
            lineHasWord = true;
        }
    };
    auto dropTrailingSpaces = [&] {
        while (out.glyphs.size() > line.firstGlyph && IsSpace(out.glyphs.back().codepoint))
            out.glyphs.pop_back();
    };

    const size_t n = codepoints_.size();
    for (size_t i = 0; i < n;) {
        char32_t c = codepoints_[i];
        if (c == U'\n') {
            finishLine();
            ++i;
            continue;
        }
        if (c == U'\r') {
            ++i;
            continue;
        }
        if (IsSpace(c)) {
            place(c);
            ++i;
            continue;
        }
        // Measures the whole word before placing any of it, since the choice to wrap has to come
        // before its first letter.
        size_t end = i;
        float wordWidth = 0;
        for (char32_t last = 0;
             end < n && !IsSpace(codepoints_[end]) && codepoints_[end] != U'\n' && codepoints_[end] != U'\r';
             ++end) {
            if (end > i) wordWidth += f.Kerning(last, codepoints_[end], size);
            wordWidth += f.Advance(codepoints_[end], size);
            last = codepoints_[end];
        }
        // With width 100, pen 70 and a word of 40, 110 passes the limit and the word moves down.
        // Requiring a word on the line avoids leaving a blank line when there are only leading
        // spaces.
        if (wrap && lineHasWord && pen + wordWidth > width + WRAP_SLACK) {
            dropTrailingSpaces();
            finishLine();
        }
        if (wrap && wordWidth > width + WRAP_SLACK) {
            // Longer than a whole line: break between letters.
            for (size_t k = i; k < end; ++k) {
                // Each line takes at least one letter, even one wider than the rectangle, so no
                // empty lines appear.
                if (lineHasWord && pen + f.Advance(codepoints_[k], size) > width + WRAP_SLACK) finishLine();
                place(codepoints_[k]);
            }
        } else {
            for (size_t k = i; k < end; ++k)
                place(codepoints_[k]);
        }
        i = end;
    }
    // Runs even for empty text, so there is at least one line and the unsigned size() - 1 below
    // cannot wrap around.
    finishLine();

    const float lineHeight = f.LineHeight(size) * lineSpacing;
    const float ascent = f.Ascent(size), descent = f.Descent(size);
    const float blockHeight = static_cast<float>(out.lines.size() - 1) * lineHeight + (ascent - descent);
    // Depends on TextAnchor listing three columns per row: MiddleRight is 5, so column 2 and row
    // 1.
    const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    // Heights run up from the bottom edge. A block of 60 centred in 100 has its top at 80 and,
    // with ascent 15, its first baseline at 65. Text that is too tall spills downwards, both ways
    // or upwards, by row.
    const float top = row == 0 ? height : row == 1 ? (height + blockHeight) * 0.5f : blockHeight;
    for (size_t k = 0; k < out.lines.size(); ++k) {
        auto& l = out.lines[k];
        l.baseline = top - ascent - static_cast<float>(k) * lineHeight;
        l.x = column == 0 ? 0.0f : column == 1 ? (width - l.width) * 0.5f : width - l.width;
        out.width = std::max(out.width, l.width);
    }
    out.height = blockHeight;
}

float Text::preferredWidth() {
    Font* f = ResolveFont();
    if (!f || fontSize <= 0) return 0;
    TextLayout unwrapped;
    // Builds into a local layout so the cached one and its version stay as they are; codepoints_
    // is shared scratch space and is overwritten.
    Build(*f, 0, 0, unwrapped);
    return unwrapped.width;
}

float Text::preferredHeight() {
    return layout().height;
}

void Text::Populate(GuiQuadWriter& out, const Rect& local) {
    Font* f = ResolveFont();
    if (!f || fontSize <= 0 || text.empty()) return;
    const TextLayout& l = LayoutFor(local.width, local.height);
    float ppu = out.pixelsPerUnit();
    // Written as a negation so that NaN is refused as well.
    if (!(ppu > 0)) return;
    const int bucket = Font::BucketFor(static_cast<float>(fontSize) * ppu);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Read before any glyph is fetched, so the check after the loop can tell whether fetching
        // them changed the atlas.
        const uint64_t generation = f->AtlasGeneration(bucket);
        if (drawnBucket_ == bucket && drawnGeneration_ == generation && drawnLayoutVersion_ == layoutVersion_)
            break;
        drawn_.clear();
        // Converts bucket units to canvas units: font size 14 from a bucket of 28 gives 0.5, so a
        // glyph 20 wide is drawn 10 wide.
        const float k = static_cast<float>(fontSize) / static_cast<float>(bucket);
        for (const auto& line : l.lines) {
            for (size_t gi = line.firstGlyph; gi < line.firstGlyph + line.glyphCount; ++gi) {
                const auto& g = l.glyphs[gi];
                const AtlasGlyph& a = f->Glyph(g.codepoint, bucket);
                if (a.empty()) continue;
                drawn_.push_back({{line.x + g.penX + a.x0 * k, line.baseline + a.y0 * k, (a.x1 - a.x0) * k,
                                   (a.y1 - a.y0) * k},
                                  {static_cast<float>(a.atlasX), static_cast<float>(a.atlasY),
                                   static_cast<float>(a.width), static_cast<float>(a.height)}});
            }
        }
        // Atlas places are kept in pixels until the atlas has settled for this text, then made uv.
        auto texture = f->AtlasTexture(bucket);
        // The size is taken after all glyphs are fetched, because a grown atlas would change the
        // divisor.
        const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
        for (auto& d : drawn_)
            d.uv = {d.uv.x / tw, d.uv.y / th, d.uv.width / tw, d.uv.height / th};
        drawnBucket_ = bucket;
        drawnGeneration_ = generation;
        drawnLayoutVersion_ = layoutVersion_;
        // Rasterising may have grown or cleared the atlas: then the places are stale; go again.
        if (f->AtlasGeneration(bucket) == generation) break;
        // Marks the quads stale, so the second attempt rebuilds them, as does the next Populate if
        // the atlas moved again. This counts on a live generation not being 0.
        drawnGeneration_ = 0;
    }
    const auto& texture = f->AtlasTexture(bucket);
    // The colour is applied here and not stored in drawn_, so a colour change needs no rebuild of
    // the quads.
    Color c = drawnColor();
    for (const auto& d : drawn_)
        out.Add({local.x + d.local.x, local.y + d.local.y, d.local.width, d.local.height}, d.uv, texture, c);
}

}  // namespace engine
