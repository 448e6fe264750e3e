/*
 * Loads a font file, answers text metrics from it and rasterises glyphs into one atlas texture per
 * pixel-size bucket. Metrics are cached in font units and scaled on each request, apart from the
 * atlases. Glyph looks in the bucket's atlas first; on a miss it asks Place for room, which may
 * grow or clear the atlas, then writes the coverage and caches the box. The caches are filled
 * without a lock, so calls on one Font must not overlap between threads.
 */
#include "engine/gui/font.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/core/log.hpp"

// stb_truetype is compiled here and nowhere else (its functions stay private to this file).
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace engine {

namespace {
// Keep these ascending: BucketFor returns the first one that is large enough.
constexpr int BUCKETS[] = {8,  10, 12, 14, 16, 20,  24,  28,  32,  40,
                           48, 56, 64, 80, 96, 112, 128, 160, 192, 256};
constexpr int ATLAS_WIDTH = 1024;
constexpr int ATLAS_START_HEIGHT = 256;
constexpr int ATLAS_MAX_HEIGHT = 2048;
constexpr int GLYPH_PADDING = 1;  // empty pixels round each glyph so bilinear sampling does not bleed

// Glyphs are packed in rows (shelves). shelfX and shelfY are the next free corner, and shelfHeight
// is the tallest box in the current row, which sets where the next row starts.
struct Atlas {
    int pixelSize = 0;
    std::shared_ptr<Texture2D> texture;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    uint64_t generation = 1;
    std::unordered_map<uint32_t, AtlasGlyph> glyphs;
};
}  // namespace

struct Font::Impl {
    std::string path;
    // The font info points into these bytes, so they must stay loaded and unmoved as long as it is
    // used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float unitsPerEm = 1;  // font units in one em
    int ascent = 0, descent = 0, lineGap = 0;
    std::unordered_map<uint32_t, int> glyphIndex;
    std::unordered_map<uint32_t, int> advance;  // font units
    std::unordered_map<uint64_t, int> kerning;  // font units
    std::unordered_map<int, Atlas> atlases;

    int GlyphIndex(uint32_t cp) {
        auto it = glyphIndex.find(cp);
        if (it != glyphIndex.end()) return it->second;
        int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        glyphIndex.emplace(cp, g);
        return g;
    }
    float PerUnit(float size) const { return size / unitsPerEm; }

    Atlas& AtlasOf(int bucket) {
        Atlas& a = atlases[bucket];
        if (!a.texture) {
            a.pixelSize = bucket;
            a.texture = NewTexture(ATLAS_START_HEIGHT, bucket);
        }
        return a;
    }
    std::shared_ptr<Texture2D> NewTexture(int height, int bucket) const {
        auto t = std::make_shared<Texture2D>(ATLAS_WIDTH, height, TextureFormat::RGBA32);
        t->name = Str("font atlas ", path, " ", bucket, "px");
        // White even where transparent, so filtering at a glyph's edge fades the alpha without
        // darkening the colour. Glyph relies on this and writes alpha only.
        t->Fill(Color(1, 1, 1, 0));
        t->Apply();
        return t;
    }
    /// Finds room for a w x h box on the shelves; grows or clears the atlas when it is full.
    bool Place(Atlas& a, int w, int h, int& x, int& y) {
        if (w > ATLAS_WIDTH || h > ATLAS_MAX_HEIGHT) return false;
        // Each pass places the box, doubles the height or clears the atlas. At worst three passes
        // grow it from 256 to 2048, the fourth clears it and the fifth places the box, so 8 is
        // enough.
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (a.shelfX + w > ATLAS_WIDTH) {
                a.shelfY += a.shelfHeight;
                a.shelfX = 0;
                a.shelfHeight = 0;
            }
            if (a.shelfY + h <= a.texture->height()) {
                x = a.shelfX;
                y = a.shelfY;
                a.shelfX += w;
                a.shelfHeight = std::max(a.shelfHeight, h);
                return true;
            }
            if (a.texture->height() < ATLAS_MAX_HEIGHT) {
                Grow(a);
            } else {
                Log::Warn(Str("font atlas of ", path, " at ", a.pixelSize, "px is full; starting it afresh"));
                // This destroys the glyphs that Glyph has returned references to, so callers must
                // not hold such a reference across another Glyph call for the same bucket.
                a.glyphs.clear();
                a.texture = NewTexture(a.texture->height(), a.pixelSize);
                a.shelfX = a.shelfY = a.shelfHeight = 0;
                ++a.generation;
            }
        }
        return false;
    }
    void Grow(Atlas& a) {
        auto bigger = NewTexture(a.texture->height() * 2, a.pixelSize);
        // Rows run from the bottom up and the width stays, so the old pixels are a prefix.
        const auto& old = a.texture->data();
        std::copy(old.begin(), old.end(), bigger->data().begin());
        bigger->Apply();
        a.texture = bigger;
        // Pixel positions still hold after growing, but normalised ones do not: row 128 is v = 0.5
        // at height 256 and 0.25 at 512.
        ++a.generation;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because Impl is an incomplete type in the header, and unique_ptr needs the full
// type to delete it.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Font> {
        if (error) *error = why;
        return nullptr;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(Str("cannot open font file '", path, "'"));
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (impl->data.empty()) return fail(Str("font file '", path, "' is empty"));
    int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset))
        return fail(Str("'", path, "' is not a TrueType or OpenType font"));
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    // stbtt's em scale for 1 pixel is 1 / unitsPerEm.
    float perEm = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
    // Written as a negation so that NaN is refused as well as zero and negative values.
    if (!(perEm > 0)) return fail(Str("font '", path, "' has no usable em size"));
    impl->unitsPerEm = 1.0f / perEm;
    return std::shared_ptr<Font>(new Font(std::move(impl)));
}

std::shared_ptr<Font> Font::Default() {
    // The outcome is kept for the whole run, failure included: a font installed later is not
    // picked up until a restart.
    static std::once_flag once;
    static std::shared_ptr<Font> font;
    std::call_once(once, [] {
        std::string primaryError, fallbackError;
        font = Load(PRIMARY_FONT, &primaryError);
        if (!font) font = Load(FALLBACK_FONT, &fallbackError);
        if (!font)
            Log::Error(Str("no panel font: ", primaryError, "; ", fallbackError,
                           " (install fonts-comfortaa or fonts-dejavu-core)"));
    });
    return font;
}

const std::string& Font::path() const {
    return impl_->path;
}
float Font::Ascent(float size) const {
    return impl_->ascent * impl_->PerUnit(size);
}
float Font::Descent(float size) const {
    return impl_->descent * impl_->PerUnit(size);
}
float Font::LineHeight(float size) const {
    // Descent is negative, so subtracting it adds: ascent 900, descent -200 and gap 50 make 1150
    // units, or 46 at size 40 with 1000 units per em.
    return (impl_->ascent - impl_->descent + impl_->lineGap) * impl_->PerUnit(size);
}

float Font::Advance(uint32_t cp, float size) {
    auto it = impl_->advance.find(cp);
    if (it == impl_->advance.end()) {
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&impl_->info, impl_->GlyphIndex(cp), &adv, &lsb);
        it = impl_->advance.emplace(cp, adv).first;
    }
    return it->second * impl_->PerUnit(size);
}

float Font::Kerning(uint32_t left, uint32_t right, float size) {
    // Left goes in the high 32 bits and right in the low, so the pairs (A, V) and (V, A) have
    // separate entries.
    uint64_t key = (static_cast<uint64_t>(left) << 32) | right;
    auto it = impl_->kerning.find(key);
    if (it == impl_->kerning.end()) {
        int k = stbtt_GetGlyphKernAdvance(&impl_->info, impl_->GlyphIndex(left), impl_->GlyphIndex(right));
        it = impl_->kerning.emplace(key, k).first;
    }
    return it->second * impl_->PerUnit(size);
}

bool Font::HasGlyph(uint32_t cp) {
    // Index 0 is the font's missing-glyph picture.
    return impl_->GlyphIndex(cp) != 0;
}

int Font::BucketFor(float pixelSize) {
    for (int b : BUCKETS)
        if (static_cast<float>(b) >= pixelSize) return b;
    // Sizes above 256 use the 256 bucket and are drawn enlarged. Below that the choice rounds up:
    // 41 gives 48.
    return BUCKETS[std::size(BUCKETS) - 1];
}

const AtlasGlyph& Font::Glyph(uint32_t cp, int bucket) {
    Atlas& a = impl_->AtlasOf(bucket);
    auto it = a.glyphs.find(cp);
    if (it != a.glyphs.end()) return it->second;

    AtlasGlyph g;
    int index = impl_->GlyphIndex(cp);
    float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(bucket));
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, index, scale, scale, &ix0, &iy0, &ix1, &iy1);
    int w = ix1 - ix0, h = iy1 - iy0;
    int x = 0, y = 0;
    // A space has no box and skips the drawing; it is still cached below as an empty glyph, as is
    // one that finds no room.
    if (w > 0 && h > 0 && impl_->Place(a, w + 2 * GLYPH_PADDING, h + 2 * GLYPH_PADDING, x, y)) {
        std::vector<unsigned char> bitmap(static_cast<size_t>(w) * static_cast<size_t>(h));
        stbtt_MakeGlyphBitmap(&impl_->info, bitmap.data(), w, h, w, scale, scale, index);
        // Taken after Place, which may have swapped in another texture.
        Texture2D& tex = *a.texture;
        auto& pixels = tex.data();
        int ax = x + GLYPH_PADDING, ay = y + GLYPH_PADDING;
        // stb's rows run from the top down, the texture's from the bottom up.
        for (int row = 0; row < h; ++row) {
            int ty = ay + (h - 1 - row);
            for (int col = 0; col < w; ++col) {
                size_t o = (static_cast<size_t>(ty) * static_cast<size_t>(tex.width()) +
                            static_cast<size_t>(ax + col)) *
                           4;
                pixels[o + 3] =
                    bitmap[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)];
            }
        }
        tex.Apply();
        g.x0 = static_cast<float>(ix0);
        g.x1 = static_cast<float>(ix1);
        // stb measures y downwards from the baseline, so the signs flip and the ends swap: iy0 =
        // -30, iy1 = 5 become y0 = -5, y1 = 30.
        g.y0 = static_cast<float>(-iy1);
        g.y1 = static_cast<float>(-iy0);
        g.atlasX = ax;
        g.atlasY = ay;
        g.width = w;
        g.height = h;
    }
    // Inserted only now because Place may have cleared the map.
    return a.glyphs.emplace(cp, g).first->second;
}

std::shared_ptr<Texture2D> Font::AtlasTexture(int bucket) {
    // Fetch this after the glyphs to be drawn, since rasterising one can replace the texture.
    return impl_->AtlasOf(bucket).texture;
}
uint64_t Font::AtlasGeneration(int bucket) {
    return impl_->AtlasOf(bucket).generation;
}

void DecodeUtf8(const std::string& text, std::u32string& out) {
    out.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        // The lead byte's top bits tell how many bytes follow; 4 marks a byte that cannot start a
        // sequence, such as a stray continuation byte.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        if (extra == 0) {
            out.push_back(c);
            ++i;
            continue;
        }
        bool ok = extra < 4 && i + extra < n;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. E2
        // 82 AC starts at 2, becomes 0x82 and ends as 0x20AC.
        uint32_t cp = c & (0x3Fu >> extra);
        for (size_t k = 1; ok && k <= extra; ++k) {
            unsigned char cc = s[i + k];
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips just the one byte, so what follows is read afresh: C3 41 gives U+FFFD and then
            // 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
}

}  // namespace engine
