#pragma once
// TrueType fonts for text labels, read with stb_truetype.
//
// Sizes are em sizes in canvas units. Metrics (advances, kerning, line height) are exact for any
// size, so text measures the same on every screen. Pictures of glyphs are rasterised once per
// pixel-size bucket into an atlas texture of that bucket (white, coverage in alpha) and drawn
// scaled from the bucket's size to the size on screen; a bucket is the smallest of a fixed ladder
// of sizes at least as large as the text's size in screen pixels, so at most a few atlases exist.
//
// An atlas grows (its height doubles, up to 2048) when it runs out of room; if even that is full it
// is cleared and refilled with what is drawn next. Either way its generation changes, which tells
// cached text layouts to fetch their glyphs again.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/texture2d.hpp"

namespace engine {

/// A glyph's picture in an atlas: its box in bucket pixels from the pen on the baseline (y up),
/// and its place in the atlas texture in pixels.
struct AtlasGlyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int atlasX = 0, atlasY = 0, width = 0, height = 0;
    bool empty() const { return width == 0 || height == 0; }
};

class Font {
  public:
    /// Reads a .ttf/.otf file. On failure returns nullptr and sets `error` to a message naming it.
    static std::shared_ptr<Font> Load(const std::string& path, std::string* error = nullptr);
    /// The panel's font: Comfortaa Bold, else DejaVu Sans Bold; nullptr (logged once) without both.
    static std::shared_ptr<Font> Default();
    static constexpr const char* PRIMARY_FONT = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
    static constexpr const char* FALLBACK_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& path() const;
    /// Above the baseline (positive) and below it (negative) at em size `size`.
    float Ascent(float size) const;
    float Descent(float size) const;
    /// Distance between two baselines at em size `size`.
    float LineHeight(float size) const;
    float Advance(uint32_t codepoint, float size);
    float Kerning(uint32_t left, uint32_t right, float size);
    bool HasGlyph(uint32_t codepoint);

    /// The bucket (a pixel size) for text shown at `pixelSize` screen pixels per em.
    static int BucketFor(float pixelSize);
    /// The glyph's picture in the atlas of `bucket`, rasterised on first use.
    const AtlasGlyph& Glyph(uint32_t codepoint, int bucket);
    std::shared_ptr<Texture2D> AtlasTexture(int bucket);
    uint64_t AtlasGeneration(int bucket);

  private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// Decodes UTF-8; a malformed byte reads as U+FFFD.
void DecodeUtf8(const std::string& text, std::u32string& out);

}  // namespace engine
