// Mould buttons (the mould's outline as a soft plastic tray) and the ordered lolly's picture
// (the outline filled with its flavours, region by region, on a stick).

#include <algorithm>
#include <cmath>

#include "content/sprites/panel_painters.hpp"
#include "content/sprites/sprite_style.hpp"

namespace content {

using engine::Affine2;
using engine::Canvas2D;
using engine::Color;
using engine::CoverageMask;
using engine::Paint;
using engine::Path2D;
using engine::Vector2;

namespace {

struct Fit {
    Affine2 transform;
    float bottom = 0, top = 0;  // the outline's lowest and highest y in pixels
    float centerX = 0;
    float scale = 1;
};

/// Places the outline inside the box (x, y, w, h) keeping its proportions, centred, and says
/// where it lands.
Fit FitOutline(const std::vector<Vector2>& outline, float x, float y, float w, float h) {
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (Vector2 p : outline) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Vector2 size = hi - lo;
    float scale = std::min(w / std::max(size.x, 1e-6f), h / std::max(size.y, 1e-6f));
    Fit fit;
    fit.scale = scale;
    float ox = x + (w - size.x * scale) * 0.5f - lo.x * scale;
    float oy = y + (h - size.y * scale) * 0.5f - lo.y * scale;
    fit.transform = Affine2::Translate(ox, oy) * Affine2::Scale(scale, scale);
    fit.bottom = oy + lo.y * scale;
    fit.top = oy + hi.y * scale;
    fit.centerX = ox + (lo.x + hi.x) * 0.5f * scale;
    return fit;
}

Path2D OutlinePath(const std::vector<Vector2>& outline, const Affine2& t) {
    Path2D p;
    p.AddPolygon(outline);
    return p.Transformed(t);
}

void PaintStick(Canvas2D& canvas, float centerX, float from, float to, float width) {
    CoverageMask stick = canvas.Rasterise(
        Path2D().AddRoundedRect(centerX - width * 0.5f, from, width, to - from, width * 0.5f));
    CandyStyle wood = CandyFrom(Rgb(0xE9C48A), 3, 6);
    wood.outline = Rgb(0xA9773F);
    wood.gloss = 0.3f;
    PaintCandy(canvas, stick, wood);
}

}  // namespace

std::shared_ptr<engine::Sprite> PaintMouldButton(const MouldArt& mould) {
    const int size = 224;
    Canvas2D canvas(size, size);
    Fit fit = FitOutline(mould.outline, 46, 34, size - 92, size - 62);
    CoverageMask cavity = canvas.Rasterise(OutlinePath(mould.outline, fit.transform));
    // The tray: the outline grown into a rim of glossy sky-blue plastic.
    CoverageMask tray = cavity.Grown(14);
    CandyStyle plastic = CandyFrom(Rgb(0x74C6FF), 3, 10);
    plastic.outline = Rgb(0x2F7FC8);
    plastic.gloss = 0.5f;
    PaintCandy(canvas, tray, plastic);
    // The cavity is hollow: dark at the top where the rim shades it, light at the bottom.
    const float top = fit.top, bottom = fit.bottom;
    canvas.Fill(cavity, Paint::Linear({0, top}, Rgb(0x3E8FD8), {0, bottom}, Rgb(0xA9DCFF)));
    CoverageMask innerShade(cavity);
    innerShade.Subtract(cavity.Shifted(0, -8));
    innerShade = innerShade.Blurred(7).Intersect(cavity);
    canvas.Fill(innerShade, Paint::Solid(Rgb(0x1D5FA0)), 0.6f);
    CoverageMask innerLight(cavity);
    innerLight.Subtract(cavity.Shifted(0, 5));
    innerLight = innerLight.Blurred(3).Intersect(cavity);
    canvas.Fill(innerLight, Paint::Solid(Rgb(0xFFFFFF)), 0.55f);
    // The stick slot at the bottom of the rim.
    CoverageMask slot = canvas.Rasterise(Path2D().AddRoundedRect(fit.centerX - 9, bottom - 16, 18, 20, 6));
    canvas.Fill(slot, Paint::Solid(Rgb(0x2C6FB0)), 0.8f);
    return SpriteOf(canvas, mould.name);
}

std::shared_ptr<engine::Sprite> PaintTargetLolly(const std::string& name, const MouldArt& mould,
                                                 const std::vector<Color>& colors) {
    const int w = 240, h = 320;
    Canvas2D canvas(w, h);
    Fit fit = FitOutline(mould.outline, 24, 96, w - 48, h - 96 - 18);
    CoverageMask body = canvas.Rasterise(OutlinePath(mould.outline, fit.transform));
    // The stick first: the lolly sits on it.
    PaintStick(canvas, fit.centerX, 14, fit.bottom + 30, 30);
    CoverageMask outer = body.Grown(4);
    canvas.DropShadow(outer, {0, -6}, 9, Color(0.1f, 0.12f, 0.3f, 0.35f));

    // Region borders: the mould's own when they match the flavour count, else bands of equal
    // area (as the moulds split their regions), found from the picture's rows.
    const size_t n = std::max<size_t>(1, colors.size());
    bool bordersRise = true;
    for (size_t i = 0; i < mould.regionBorders.size(); ++i) {
        float b = mould.regionBorders[i];
        bordersRise = bordersRise && b > 0 && b < 1 && (i == 0 || b > mould.regionBorders[i - 1]);
    }
    // Heights in pixels, top first: region 0 is the top band.
    std::vector<float> cut{fit.top + 2};
    if (bordersRise && mould.regionBorders.size() + 1 == n) {
        for (size_t i = mould.regionBorders.size(); i-- > 0;)
            cut.push_back(fit.bottom + mould.regionBorders[i] * (fit.top - fit.bottom));
    } else {
        std::vector<float> rowArea(static_cast<size_t>(h), 0.0f);
        float total = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                rowArea[static_cast<size_t>(y)] += body.At(x, y);
            total += rowArea[static_cast<size_t>(y)];
        }
        float acc = 0;
        size_t next = 1;
        for (int y = h - 1; y >= 0 && next < n; --y) {
            float row = rowArea[static_cast<size_t>(y)];
            // The cut lies inside this row where the area from the top reaches next / n.
            while (next < n && row > 0 &&
                   acc + row >= total * static_cast<float>(next) / static_cast<float>(n)) {
                float f = (total * static_cast<float>(next) / static_cast<float>(n) - acc) / row;
                cut.push_back(static_cast<float>(y + 1) - f);
                ++next;
            }
            acc += row;
        }
        while (cut.size() < n)
            cut.push_back(fit.bottom);
    }
    cut.push_back(fit.bottom - 2);

    Color outlineColor = Rgb(0x5A3A66);
    canvas.Fill(outer, Paint::Solid(outlineColor));
    for (size_t i = 0; i < n; ++i) {
        Color c = colors.empty() ? Rgb(0xFFFFFF) : colors[std::min(i, colors.size() - 1)];
        float hiY = cut[i], loY = cut[i + 1];
        CoverageMask band =
            canvas.Rasterise(Path2D().AddPolygon({{0, loY}, {float(w), loY}, {float(w), hiY}, {0, hiY}}));
        band.Intersect(body);
        canvas.Fill(band, Paint::Linear({0, hiY}, Lighter(c, 0.22f), {0, loY}, Darker(c, 0.08f)));
        if (i + 1 < n) {
            // A soft seam where two flavours meet.
            CoverageMask seam = canvas.Rasterise(Path2D().AddLine({0, loY}, {float(w), loY}, 3));
            seam.Intersect(body);
            canvas.Fill(seam, Paint::Solid(Color::white()), 0.55f);
        }
    }
    // Depth: a darker rim along the lower edges and a gloss along the upper ones.
    CoverageMask rim(body);
    rim.Subtract(body.Shifted(0, 10));
    rim = rim.Blurred(8).Intersect(body);
    canvas.Fill(rim, Paint::Solid(Color(0.2f, 0.05f, 0.2f)), 0.25f);
    CoverageMask gloss = body.Shrunk(9);
    gloss.Subtract(gloss.Shifted(14, -22));
    gloss = gloss.Blurred(4).Intersect(body);
    canvas.Fill(gloss, Paint::Solid(Color::white()), 0.5f);
    // Two sparkles of cold.
    Path2D sparkle;
    sparkle.AddStar({fit.centerX + (fit.top - fit.bottom) * 0.18f, fit.top - (fit.top - fit.bottom) * 0.22f},
                    4, 11, 3);
    sparkle.AddStar({fit.centerX + (fit.top - fit.bottom) * 0.26f, fit.top - (fit.top - fit.bottom) * 0.36f},
                    4, 6, 2);
    CoverageMask sparkleMask = canvas.Rasterise(sparkle);
    sparkleMask.Intersect(body);
    canvas.Fill(sparkleMask, Paint::Solid(Color::white()), 0.9f);
    return SpriteOf(canvas, name);
}

}  // namespace content
