#pragma once
// A text label: UTF-8 text in a TrueType font, laid out in its widget's rectangle.
//
// Layout is in canvas units and does not depend on the screen: "\n" starts a new line; with
// `HorizontalWrapMode::Wrap` lines also break at spaces before they pass the rectangle's width (a
// word longer than the whole width breaks between letters); spaces at a wrap are dropped. Each line
// is aligned left, centred or right, and the block of lines top, middle or bottom, by `alignment`.
// Text may overflow the rectangle vertically. The layout is cached and redone only when the text,
// the size, the alignment or the rectangle change.

#include <memory>
#include <string>
#include <vector>

#include "engine/gui/font.hpp"
#include "engine/gui/graphic.hpp"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };

/// The placed text: lines, and for each glyph its pen position on its line.
struct TextLayout {
    struct Line {
        size_t firstGlyph = 0;
        size_t glyphCount = 0;
        float width = 0;     // from the first glyph's pen to the end of the last non-space glyph
        float x = 0;         // where the line starts, from the rectangle's left edge
        float baseline = 0;  // from the rectangle's bottom edge
    };
    struct Glyph {
        char32_t codepoint = 0;
        float penX = 0;  // from the line's start
    };
    std::vector<Line> lines;
    std::vector<Glyph> glyphs;
    /// The widest line.
    float width = 0;
    /// From the top of the first line to the bottom of the last.
    float height = 0;
};

class Text : public Graphic {
  public:
    Text() { color = Color(0.196f, 0.196f, 0.196f, 1.0f); }

    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    float lineSpacing = 1.0f;
    /// nullptr: Font::Default().
    std::shared_ptr<Font> font;

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }

    /// The layout for the current rectangle.
    const TextLayout& layout();
    /// The width the text needs without wrapping (its widest line).
    float preferredWidth();
    /// The height the text needs when wrapped to the current width.
    float preferredHeight();

    void Populate(GuiQuadWriter& out, const Rect& local) override;

  private:
    struct Key {
        std::string text;
        int fontSize = 0;
        TextAnchor alignment{};
        HorizontalWrapMode wrap{};
        float lineSpacing = 0;
        float width = -1, height = -1;
        const Font* font = nullptr;
        bool operator==(const Key&) const = default;
    };
    struct DrawnGlyph {
        Rect local;  // from the rectangle's bottom left corner
        Rect uv;
    };
    Font* ResolveFont();
    const TextLayout& LayoutFor(float width, float height);
    void Build(Font& f, float width, float height, TextLayout& out);

    std::shared_ptr<Font> resolvedFont_;
    Key key_;
    TextLayout layout_;
    std::u32string codepoints_;
    // Glyph quads for one atlas bucket, valid while the layout and the atlas generation hold.
    std::vector<DrawnGlyph> drawn_;
    int drawnBucket_ = 0;
    uint64_t drawnGeneration_ = 0;
    uint64_t layoutVersion_ = 0, drawnLayoutVersion_ = 0;
};

}  // namespace engine
