#include "app/window_draw.hpp"

#include "app/render_links.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/screen.hpp"
#include "engine/gui/font.hpp"
#include "engine/platform/sdl_host.hpp"

namespace app {

namespace {
/// Text size of the frame meter, in screen pixels per em.
constexpr float METER_TEXT_SIZE = 15.0f;
constexpr float METER_MARGIN = 6.0f;

/// Adds `text` as glyph quads with its first baseline at (x, y) in screen pixels; returns the
/// pen's end.
float AddText(engine::CanvasDrawList& out, engine::Font& font, const char* text, float x, float y,
              engine::Color color) {
    const int bucket = engine::Font::BucketFor(METER_TEXT_SIZE);
    // Rasterise first: a glyph that grows the atlas moves the places of the others.
    for (const char* c = text; *c; ++c)
        font.Glyph(static_cast<unsigned char>(*c), bucket);
    auto atlas = font.AtlasTexture(bucket);
    if (!atlas) return x;
    const float tw = static_cast<float>(atlas->width()), th = static_cast<float>(atlas->height());
    const float k = METER_TEXT_SIZE / static_cast<float>(bucket);
    for (const char* c = text; *c; ++c) {
        const uint32_t cp = static_cast<unsigned char>(*c);
        const engine::AtlasGlyph& g = font.Glyph(cp, bucket);
        if (!g.empty())
            out.AddRect({x + g.x0 * k, y + g.y0 * k, (g.x1 - g.x0) * k, (g.y1 - g.y0) * k}, color, atlas,
                        {static_cast<float>(g.atlasX) / tw, static_cast<float>(g.atlasY) / th,
                         static_cast<float>(g.width) / tw, static_cast<float>(g.height) / th});
        x += font.Advance(cp, METER_TEXT_SIZE);
    }
    return x;
}

/// The frame meter: frames a second and the frame's milliseconds by stage, top left.
void AddFrameMeter(engine::CanvasDrawList& out, const engine::SdlHost& host) {
    static std::shared_ptr<engine::Font> font = engine::Font::Default();
    if (!font) return;
    const engine::FrameMeter& meter = host.frameMeter();
    const engine::FrameTimes& t = meter.shown();
    char lines[3][96];
    std::snprintf(lines[0], sizeof lines[0], "%.0f fps  %.1f ms", meter.shownFps(), t.total());
    std::snprintf(lines[1], sizeof lines[1], "update %.1f  fluid %.1f  render %.1f", t.update, t.fluid,
                  t.render);
    const int step = host.renderer().qualityStep();
    std::snprintf(lines[2], sizeof lines[2], "quality %d %s", step, engine::QualityStepName(step));
    const float lineHeight = font->LineHeight(METER_TEXT_SIZE);
    const float top = static_cast<float>(engine::Screen::height()) - METER_MARGIN;
    float width = 0;
    for (const char* line : lines) {
        float w = 0;
        for (const char* c = line; *c; ++c)
            w += font->Advance(static_cast<unsigned char>(*c), METER_TEXT_SIZE);
        width = std::max(width, w);
    }
    const float height = lineHeight * 3 + METER_MARGIN;
    out.AddRect({0, top - height, width + 2 * METER_MARGIN, height + METER_MARGIN}, {0, 0, 0, 0.55f});
    for (int i = 0; i < 3; ++i)
        AddText(out, *font, lines[i], METER_MARGIN, top - lineHeight * static_cast<float>(i + 1) + 3.0f,
                {1, 1, 1, 1});
}

}  // namespace

void ConnectWindowDraw(engine::SdlHost& host) {
    ConnectCanvas(host.renderer(), [&host](engine::CanvasDrawList& out) {
        if (host.showFps()) AddFrameMeter(out, host);
    });
    ConnectFluid(host.renderer());
}

}  // namespace app
