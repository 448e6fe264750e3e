// The coin (icon and the four frames of a spinning coin) and the topping icons.

#include <cmath>
#include <functional>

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

const Color GOLD_TOP = Rgb(0xFFE45C);
const Color GOLD_BOTTOM = Rgb(0xF5A300);
const Color GOLD_EDGE = Rgb(0xB86A00);

/// One coin seen at a turn: `squeeze` 1 shows the face, small values show it edge-on; `back`
/// shows the other side (rings instead of the star, the light from the other side).
void PaintCoin(Canvas2D& canvas, Vector2 c, float r, float squeeze, bool back = false) {
    // The width never falls below 16% of the radius, so the edge-on coin keeps some thickness: at
    // r 50 and squeeze 0.12, 6 pixels become 8.
    const float rx = std::max(r * squeeze, r * 0.16f);
    CoverageMask outer = canvas.Rasterise(Path2D().AddEllipse(c, rx, r));
    canvas.DropShadow(outer.Grown(2), {0, -4}, 5, Color(0.3f, 0.15f, 0, 0.35f));
    canvas.Fill(outer.Grown(3), Paint::Solid(GOLD_EDGE));
    canvas.Fill(outer, Paint::Linear({0, c.y + r}, GOLD_TOP, {0, c.y - r}, GOLD_BOTTOM));
    // Of the sheet's frames, 1 and 0.55 take this branch and 0.12 takes the edge-on one.
    if (squeeze > 0.3f) {
        // The raised rim and a star stamped in the middle, both squeezed with the turn.
        CoverageMask inner = canvas.Rasterise(Path2D().AddEllipse(c, rx * 0.76f, r * 0.76f));
        // Growing the inner ellipse by 3 and taking the ellipse itself away leaves a band 3 pixels
        // wide just outside it.
        CoverageMask ring(inner.Grown(3));
        ring.Subtract(inner);
        canvas.Fill(ring, Paint::Solid(GOLD_EDGE), 0.7f);
        // The gradient runs against the one of the body, dark above and light below, so the middle
        // looks sunk behind the rim.
        canvas.Fill(inner, Paint::Linear({0, c.y + r}, GOLD_BOTTOM, {0, c.y - r}, Rgb(0xFFD23A)));
        if (back) {
            CoverageMask dot = canvas.Rasterise(Path2D().AddEllipse(c, rx * 0.3f, r * 0.3f));
            CoverageMask ring2 = dot.Grown(3);
            ring2.Subtract(dot);
            canvas.Fill(ring2, Paint::Solid(GOLD_EDGE), 0.7f);
            canvas.Fill(dot,
                        Paint::Linear({0, c.y + r * 0.3f}, Rgb(0xFFF6B5), {0, c.y - r * 0.3f}, GOLD_TOP));
        } else {
            Path2D star;
            // Built round the origin so that the squeeze narrows the star about its own centre;
            // only then is it moved to the coin. Scaling after the move would shift it sideways as
            // well.
            star.AddStar({0, 0}, 5, r * 0.45f, r * 0.2f);
            CoverageMask starMask =
                canvas.Rasterise(star.Transformed(Affine2::Translate(c.x, c.y) * Affine2::Scale(squeeze, 1)));
            // A dark copy 2 pixels lower, painted first, shows under the star as the edge of the
            // relief. The y axis points up, so a negative shift goes down.
            canvas.Fill(starMask.Shifted(0, -2), Paint::Solid(GOLD_EDGE), 0.8f);
            canvas.Fill(starMask,
                        Paint::Linear({0, c.y + r * 0.45f}, Rgb(0xFFF6B5), {0, c.y - r * 0.45f}, GOLD_TOP));
        }
    } else {
        // Edge-on: the milled edge.
        Path2D grooves;
        // For r 50 the grooves lie 8 pixels apart, from 40 below the centre to 40 above it.
        for (float y = c.y - r * 0.8f; y <= c.y + r * 0.8f; y += r * 0.16f)
            grooves.AddLine({c.x - rx * 0.6f, y}, {c.x + rx * 0.6f, y}, 2);
        CoverageMask g = canvas.Rasterise(grooves);
        // At 0.8 of the radius the ellipse is just 0.6 of its full width, so the outermost grooves
        // end right on the outline and their thickness has to be trimmed.
        g.Intersect(outer);
        canvas.Fill(g, Paint::Solid(GOLD_EDGE), 0.5f);
    }
    CoverageMask gloss =
        canvas.Rasterise(Path2D().AddEllipse(c + Vector2(-rx * 0.25f, r * 0.45f), rx * 0.45f, r * 0.22f));
    // Clipped before the blur, so that the highlight fades out softly instead of ending in a hard
    // cut at the outline.
    gloss.Intersect(outer);
    gloss = gloss.Blurred(3);
    canvas.Fill(gloss, Paint::Solid(Color::white()), 0.5f);
}

// Calls `add` with `count` points inside the circle round `c` and a turn in degrees for each. A
// point uses three numbers from the generator: angle, distance, turn. Changing their order or
// number changes the picture for a given seed, while raising `count` leaves the earlier points
// where they were.
void Scatter(Path2D& path, int count, float radius, Vector2 c, unsigned seed,
             const std::function<void(Path2D&, Vector2, float)>& add) {
    // A fixed little generator: the same picture every run.
    unsigned state = seed;
    auto next = [&state] {
        // The unsigned product wraps modulo 2^32, which is well defined. The lowest bits of such a
        // generator repeat after short cycles, so the lowest eight are dropped and the next
        // sixteen are scaled to 0..1.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < count; ++i) {
        // The square root spreads the points evenly over the area; without it they would crowd at
        // the centre. A draw of 0.25 gives half the radius, and the inner half of the radius does
        // hold a quarter of the area.
        float a = next() * engine::Mathf::PI * 2, d = std::sqrt(next()) * radius;
        add(path, c + Vector2(std::cos(a) * d, std::sin(a) * d), next() * 360.0f);
    }
}

}  // namespace

std::shared_ptr<engine::Texture2D> PaintCoinSheet() {
    const int size = 256, cell = 128;
    Canvas2D canvas(size, size);
    // Frames: front at the top left, turning at the top right, the edge at the bottom left,
    // turning back at the bottom right (texture rectangles of 0.5 x 0.5 with v up).
    const float squeeze[4] = {1.0f, 0.55f, 0.12f, 0.55f};
    // Cell positions with y pointing up, so {0, 1} is the top left. They must stay in step with
    // the texture rectangles used to show the frames.
    const Vector2 at[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int f = 0; f < 4; ++f) {
        Canvas2D frame(cell, cell);
        // Painted on a canvas of its own, so a shadow or blur cannot run into the neighbouring
        // cell. At radius 50 round y 66 the coin reaches from 16 to 116, which leaves more room
        // below, where the shadow falls.
        PaintCoin(frame, {64, 66}, 50, squeeze[f], f == 3);
        canvas.Draw(frame, static_cast<int>(at[f].x) * cell, static_cast<int>(at[f].y) * cell);
    }
    return canvas.ToTexture("CoinSheet");
}

std::shared_ptr<engine::Sprite> PaintCoinIcon() {
    Canvas2D canvas(112, 112);
    PaintCoin(canvas, {56, 58}, 44, 1.0f);
    return SpriteOf(canvas, "CoinIcon");
}

std::shared_ptr<engine::Sprite> PaintToppingIcon(const ToppingArt& topping) {
    const int size = 176;
    Canvas2D canvas(size, size);
    const Vector2 c{88, 92};
    // A little bowl of the topping.
    CoverageMask bowl = canvas.Rasterise(Path2D().AddCircle(c, 72));
    CandyStyle bs;
    bs.top = Rgb(0xFFFFFF);
    bs.bottom = Rgb(0xE2ECF8);
    bs.outline = Rgb(0x9FBDE0);
    bs.outlineWidth = 4;
    bs.shadowBlur = 9;
    bs.gloss = 0;
    PaintCandy(canvas, bowl, bs);
    const Color palette[] = {Rgb(0xFF5C8A), Rgb(0x4FC3F7), Rgb(0xFFD54F),
                             Rgb(0x81C784), Rgb(0xBA68C8), Rgb(0xFF8A50)};
    // Advanced by `piece` after painting, so the sprinkles go through the six colours in turn and
    // the seventh starts again at the first.
    int pieceIndex = 0;
    auto piece = [&](const Path2D& shape, Color color, float outline) {
        CoverageMask m = canvas.Rasterise(shape);
        canvas.DropShadow(m, {0, -2}, 3, Color(0.1f, 0.1f, 0.3f, 0.35f));
        if (outline > 0) canvas.Fill(m.Grown(outline), Paint::Solid(Darker(color, 0.4f)));
        CandyStyle s = CandyFrom(color, 0, 0);
        s.rim = 0.2f;
        s.gloss = 0.4f;
        PaintCandy(canvas, m, s);
        ++pieceIndex;
    };
    unsigned seed = 7;
    // Hashes the name into the seed, so toppings of one kind usually differ in arrangement while a
    // given topping looks the same in each run. The cast keeps the result independent of whether
    // char is signed.
    for (char ch : topping.name)
        seed = seed * 31u + static_cast<unsigned char>(ch);
    // All 14 spots are worked out first and the cases below take as many as they need, from the
    // front. A case that wants more than 14 needs a higher count here. The path Scatter passes on
    // is not used, as the callback only collects.
    std::vector<std::pair<Vector2, float>> spots;
    Path2D dummy;
    Scatter(dummy, 14, 44, c, seed, [&](Path2D&, Vector2 p, float a) { spots.push_back({p, a}); });
    switch (topping.kind) {
        case ToppingKind::Sprinkles:
            for (auto [p, a] : spots) {
                Path2D rod;
                rod.AddRoundedRect(-13, -4.5f, 26, 9, 4.5f);
                piece(rod.Transformed(Affine2::Translate(p.x, p.y) * Affine2::Rotate(a)),
                      palette[pieceIndex % 6], 0);
            }
            break;
        case ToppingKind::Nuts:
            for (size_t i = 0; i < 8; ++i) {
                auto [p, a] = spots[i];
                Path2D nut;
                nut.AddPolygon({{-14, -8}, {-4, -13}, {12, -9}, {15, 4}, {5, 12}, {-10, 10}});
                // Shrinking and then growing by the same amount rounds the polygon's sharp corners
                // and leaves its size nearly unchanged.
                CoverageMask m =
                    canvas.Rasterise(nut.Transformed(Affine2::Translate(p.x, p.y) * Affine2::Rotate(a)))
                        .Shrunk(3)
                        .Grown(3);
                canvas.DropShadow(m, {0, -2}, 3, Color(0.2f, 0.1f, 0, 0.35f));
                CandyStyle s = CandyFrom(Rgb(0xC98B4B), 2.5f, 0);
                s.outline = Rgb(0x6E4320);
                PaintCandy(canvas, m, s);
            }
            break;
        case ToppingKind::Stars:
            for (size_t i = 0; i < 7; ++i) {
                auto [p, a] = spots[i];
                Path2D star;
                star.AddStar(p, 5, 17, 7.5f, a);
                piece(star, i % 2 ? Rgb(0xFFD23F) : Rgb(0xFF9BC8), 2);
            }
            break;
        case ToppingKind::Hearts:
            for (size_t i = 0; i < 7; ++i) {
                auto [p, a] = spots[i];
                Path2D heart;
                heart.MoveTo({0, -12});
                heart.CubicTo({-18, 0}, {-12, 16}, {0, 7});
                heart.CubicTo({12, 16}, {18, 0}, {0, -12});
                heart.Close();
                // The turn of 0 to 360 degrees is mapped to -27 to 27, so the hearts lean a little
                // but none lies upside down. A turn of 180 gives 0, an upright heart.
                piece(heart.Transformed(Affine2::Translate(p.x, p.y) * Affine2::Rotate(a * 0.15f - 27)),
                      i % 2 ? Rgb(0xFF5C8A) : Rgb(0xFF9BC8), 2);
            }
            break;
        case ToppingKind::ChocolateChips:
            for (size_t i = 0; i < 9; ++i) {
                auto [p, a] = spots[i];
                Path2D chip;
                // Only the position of the spot is used, so the chips stand with their tips up.
                chip.MoveTo(p + Vector2(0, 13));
                chip.QuadTo(p + Vector2(4, 2), p + Vector2(12, -8));
                chip.LineTo(p + Vector2(-12, -8));
                chip.QuadTo(p + Vector2(-4, 2), p + Vector2(0, 13));
                chip.Close();
                piece(chip, Rgb(0x6B3E26), 0);
            }
            break;
        case ToppingKind::Candy:
            for (size_t i = 0; i < 9; ++i) {
                auto [p, a] = spots[i];
                piece(Path2D().AddCircle(p, 11), palette[i % 6], 2);
            }
            break;
    }
    return SpriteOf(canvas, topping.name);
}

}  // namespace content
