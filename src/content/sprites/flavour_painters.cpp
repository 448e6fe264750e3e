// Flavour badges (stickers in the outline of the flavour's fruit) and bottle labels.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "content/sprites/panel_painters.hpp"
#include "content/sprites/sprite_style.hpp"
#include "engine/procedural/text_mask.hpp"

namespace content {

using engine::Affine2;
using engine::Canvas2D;
using engine::Color;
using engine::CoverageMask;
using engine::Paint;
using engine::Path2D;
using engine::TextStyle;
using engine::Vector2;

namespace {

constexpr int BADGE_SIZE = 192;

/// A leaf: two arcs meeting at both ends, from `base` along `direction` degrees.
Path2D Leaf(Vector2 base, float length, float width, float direction, float tolerance) {
    // The control points lie `width` off the axis, but a quadratic curve gets only halfway to its
    // control point. The leaf is therefore `width` across in all, half of it on each side. It is
    // built along the x axis from the origin, so turning it before the move keeps its foot at
    // `base`.
    Path2D p(tolerance);
    p.MoveTo({0, 0});
    p.QuadTo({length * 0.5f, width}, {length, 0});
    p.QuadTo({length * 0.5f, -width}, {0, 0});
    p.Close();
    return p.Transformed(Affine2::Translate(base.x, base.y) * Affine2::Rotate(direction));
}

/// Curve tolerance for a path built in unit coordinates and drawn through `t`: a tenth of a
/// pixel once scaled.
float Tol(const Affine2& t) {
    // The square root of the determinant is the mean scale of `t`, taken without its sign so that
    // a mirrored transform works too. A badge glyph of radius 70 gets about 0.0011 units. The
    // lower bound avoids a division by zero for a collapsed transform.
    return 0.08f / std::max(1e-3f, std::sqrt(std::fabs(t.a * t.d - t.b * t.c)));
}

/// Unit-sized shapes (about -1..1) placed by `t`.
void AddStrawberry(CoverageMask& mask, const Affine2& t) {
    // The glyphs below share one method: parts are built in unit coordinates, rasterised at the
    // size of `mask`, cut against each other in local masks and united with `mask` last. Cutting
    // in `mask` itself would also remove what the caller had drawn there.
    Path2D body(Tol(t));
    body.MoveTo({0, -1.0f});
    body.CubicTo({-0.75f, -0.55f}, {-0.95f, 0.35f}, {-0.55f, 0.55f});
    body.QuadTo({0, 0.72f}, {0.55f, 0.55f});
    body.CubicTo({0.95f, 0.35f}, {0.75f, -0.55f}, {0, -1.0f});
    body.Close();
    CoverageMask bodyMask = body.Transformed(t).Rasterise(mask.width(), mask.height());
    Path2D seeds(Tol(t));
    const Vector2 seedAt[] = {{-0.45f, 0.25f}, {0, 0.3f},      {0.45f, 0.25f},
                              {-0.25f, -0.1f}, {0.25f, -0.1f}, {-0.45f, -0.35f},
                              {0.45f, -0.35f}, {0, -0.45f},    {0, -0.75f}};
    for (Vector2 s : seedAt)
        seeds.AddEllipse(s, 0.07f, 0.1f);
    // Seeds are holes, not a second colour: a glyph is a single mask, so its details can show only
    // as whatever lies beneath it.
    bodyMask.Subtract(seeds.Transformed(t).Rasterise(mask.width(), mask.height()));
    Path2D crown(Tol(t));
    crown.AddStar({0, 0.7f}, 5, 0.42f, 0.16f, 180);
    crown.AddLine({0, 0.75f}, {0.08f, 1.05f}, 0.12f);
    CoverageMask crownMask = crown.Transformed(t).Rasterise(mask.width(), mask.height());
    // The crown is grown before it is cut out of the body, and the plain crown is added
    // afterwards, which leaves a clear line between them. The line scales with the glyph: 5.6
    // pixels at radius 70, about 3 at 38.
    bodyMask.Subtract(crownMask.Grown(std::fabs(t.a) * 0.08f));
    mask.Unite(bodyMask).Unite(crownMask);
}

void AddMango(CoverageMask& mask, const Affine2& t) {
    // A long kidney lying steeply tilted, its stalk and a long leaf at the upper end: unlike the
    // round orange, it is half again as long as it is wide.
    Path2D body(Tol(t));
    body.MoveTo({0, 0.62f});
    body.CubicTo({0.5f, 0.62f}, {0.55f, 0.1f}, {0.45f, -0.4f});
    body.CubicTo({0.35f, -0.85f}, {-0.1f, -1.02f}, {-0.35f, -0.8f});
    body.CubicTo({-0.6f, -0.55f}, {-0.42f, -0.2f}, {-0.38f, 0.1f});
    body.CubicTo({-0.35f, 0.45f}, {-0.3f, 0.62f}, {0, 0.62f});
    body.Close();
    // The rotation stands on the right, so it acts first, in unit coordinates about the glyph's
    // centre, before scaling and placing.
    const Affine2 tilt = t * Affine2::Rotate(-38);
    CoverageMask bodyMask = body.Transformed(tilt).Rasterise(mask.width(), mask.height());
    // Drawn through `tilt` like the body, so the leaf's 20 degrees end up as -18 in the picture.
    Path2D leaf = Leaf({0.08f, 0.62f}, 0.7f, 0.22f, 20, Tol(t));
    leaf.AddStroke({{0.02f, 0.55f}, {0.02f, 0.75f}, {-0.06f, 0.9f}}, 0.11f);
    CoverageMask leafMask = leaf.Transformed(tilt).Rasterise(mask.width(), mask.height());
    // The gap is measured with `t.a`, not `tilt.a`, since the rotation would shrink that entry by
    // its cosine and it would no longer be the scale.
    bodyMask.Subtract(leafMask.Grown(std::fabs(t.a) * 0.08f));
    // A shine along the fruit's back.
    Path2D shine(Tol(t));
    shine.AddStroke({{0.22f, 0.35f}, {0.3f, 0.0f}, {0.25f, -0.35f}}, 0.1f);
    bodyMask.Subtract(shine.Transformed(tilt).Rasterise(mask.width(), mask.height()));
    mask.Unite(bodyMask).Unite(leafMask);
}

void AddLimeWedge(CoverageMask& mask, const Affine2& t) {
    // Half a slice, lying on its cut: a rind arch round flesh parted into segments.
    auto halfDisc = [&](float radius) {
        Path2D p(Tol(t));
        p.MoveTo({-radius, -0.35f});
        p.ArcTo({0, -0.35f}, radius, radius, 180, 0);
        p.Close();
        return p;
    };
    CoverageMask rind = halfDisc(1.0f).Transformed(t).Rasterise(mask.width(), mask.height());
    CoverageMask flesh = halfDisc(0.8f).Transformed(t).Rasterise(mask.width(), mask.height());
    // Taking away the grown flesh leaves a rind between about 0.87 and 1, open along the cut.
    rind.Subtract(flesh.Grown(std::fabs(t.a) * 0.07f));
    Path2D cuts(Tol(t));
    // Three cuts at 45, 90 and 135 degrees part the flesh into four segments. They reach 0.85,
    // just past its radius of 0.8, so that no bridge is left at the rim. The small circle at the
    // hub clears the point where the segments would meet.
    for (int i = 1; i < 4; ++i) {
        float a = engine::Mathf::PI * i / 4;
        cuts.AddLine({0, -0.35f}, {std::cos(a) * 0.85f, -0.35f + std::sin(a) * 0.85f}, 0.09f);
    }
    cuts.AddCircle({0, -0.35f}, 0.1f);
    flesh.Subtract(cuts.Transformed(t).Rasterise(mask.width(), mask.height()));
    mask.Unite(rind).Unite(flesh);
}

void AddLemon(CoverageMask& mask, const Affine2& t) {
    Path2D body(Tol(t));
    // Long and pointed at both ends, beside the round orange.
    body.AddEllipse({0, -0.05f}, 0.86f, 0.5f);
    body.AddCircle({-0.86f, -0.05f}, 0.13f);
    body.AddCircle({0.86f, -0.05f}, 0.13f);
    // Only the fruit is tilted. The leaf below goes through `t` and keeps its own 60 degrees.
    Affine2 tilt = t * Affine2::Rotate(-28);
    CoverageMask bodyMask = body.Transformed(tilt).Rasterise(mask.width(), mask.height());
    Path2D leaf = Leaf({0.05f, 0.5f}, 0.6f, 0.25f, 60, Tol(t));
    CoverageMask leafMask = leaf.Transformed(t).Rasterise(mask.width(), mask.height());
    bodyMask.Subtract(leafMask.Grown(std::fabs(t.a) * 0.08f));
    mask.Unite(bodyMask).Unite(leafMask);
}

void AddOrange(CoverageMask& mask, const Affine2& t) {
    Path2D body(Tol(t));
    body.AddCircle({0, -0.12f}, 0.82f);
    CoverageMask bodyMask = body.Transformed(t).Rasterise(mask.width(), mask.height());
    Path2D leaf = Leaf({0.02f, 0.68f}, 0.6f, 0.25f, 30, Tol(t));
    leaf.AddLine({0, 0.6f}, {-0.05f, 0.9f}, 0.12f);
    CoverageMask leafMask = leaf.Transformed(t).Rasterise(mask.width(), mask.height());
    bodyMask.Subtract(leafMask.Grown(std::fabs(t.a) * 0.08f));
    Path2D dimples(Tol(t));
    dimples.AddCircle({-0.35f, 0.1f}, 0.06f).AddCircle({0.3f, -0.3f}, 0.06f).AddCircle({-0.1f, -0.5f}, 0.06f);
    bodyMask.Subtract(dimples.Transformed(t).Rasterise(mask.width(), mask.height()));
    mask.Unite(bodyMask).Unite(leafMask);
}

void AddBlueberries(CoverageMask& mask, const Affine2& t) {
    const Vector2 at[] = {{-0.45f, -0.4f}, {0.45f, -0.4f}, {0, 0.38f}};
    const float r = 0.52f;
    // The berries are put together in a mask of their own because each one cuts into those before
    // it. Neighbours lie 0.9 apart with a radius of 0.52, so they overlap, and the order of `at`
    // decides which is in front: the upper berry, being last, lies over both lower ones.
    CoverageMask all(mask.width(), mask.height());
    for (Vector2 c : at) {
        CoverageMask berry =
            Path2D(Tol(t)).AddCircle(c, r).Transformed(t).Rasterise(mask.width(), mask.height());
        // Each berry sits in front of the ones drawn before it, parted by a thin gap.
        all.Subtract(berry.Grown(std::fabs(t.a) * 0.07f));
        Path2D crown(Tol(t));
        crown.AddStar(c + Vector2(0, 0.12f), 5, 0.2f, 0.08f);
        // The crown is cut from the single berry before it joins the others, so it cannot make a
        // hole in a neighbour.
        berry.Subtract(crown.Transformed(t).Rasterise(mask.width(), mask.height()));
        all.Unite(berry);
    }
    mask.Unite(all);
}

void AddGrapes(CoverageMask& mask, const Affine2& t) {
    Path2D bunch(Tol(t));
    // No gaps are cut here; the spacing makes them. Grapes in a row are 0.54 apart and those in
    // adjoining rows about 0.525, against a diameter of 0.5, which leaves roughly 2.8 and 1.7
    // pixels at radius 70. A larger radius would soon melt the bunch into one blob.
    const float r = 0.25f;
    const Vector2 at[] = {{-0.54f, 0.25f}, {0, 0.25f},     {0.54f, 0.25f},
                          {-0.27f, -0.2f}, {0.27f, -0.2f}, {0, -0.65f}};
    for (Vector2 c : at)
        bunch.AddCircle(c, r);
    Path2D top = Leaf({0.05f, 0.55f}, 0.55f, 0.22f, 35, Tol(t));
    top.AddStroke({{0, 0.45f}, {-0.05f, 0.7f}, {-0.2f, 0.9f}}, 0.11f);
    mask.Unite(bunch.Transformed(t).Rasterise(mask.width(), mask.height()))
        .Unite(top.Transformed(t).Rasterise(mask.width(), mask.height()));
}

void AddCherries(CoverageMask& mask, const Affine2& t) {
    Path2D fruit(Tol(t));
    fruit.AddCircle({-0.42f, -0.5f}, 0.38f).AddCircle({0.45f, -0.42f}, 0.38f);
    Path2D stems(Tol(t));
    // The stems start a little below the top of each cherry (-0.2 against -0.12, -0.1 against
    // -0.04), so they join the fruit without a gap. Both end at the point where the leaf begins.
    stems.AddStroke({{-0.42f, -0.2f}, {-0.3f, 0.3f}, {0.05f, 0.75f}}, 0.11f);
    stems.AddStroke({{0.45f, -0.1f}, {0.3f, 0.35f}, {0.05f, 0.75f}}, 0.11f);
    stems.Add(Leaf({0.05f, 0.75f}, 0.55f, 0.22f, 10, Tol(t)));
    mask.Unite(fruit.Transformed(t).Rasterise(mask.width(), mask.height()))
        .Unite(stems.Transformed(t).Rasterise(mask.width(), mask.height()));
}

void AddCoconut(CoverageMask& mask, const Affine2& t) {
    // A little palm with two coconuts under its crown: the sign of coconut everywhere.
    Path2D trunk(Tol(t));
    trunk.AddStroke({{0.18f, -0.95f}, {0.12f, -0.55f}, {0.02f, -0.15f}, {-0.06f, 0.3f}}, 0.24f);
    Path2D crown(Tol(t));
    const Vector2 top{-0.06f, 0.36f};
    // Angles and lengths go together by index. The nearly upright middle leaf is the shortest, so
    // that it ends at about 0.98 and stays within the unit size.
    const float angles[] = {170, 130, 85, 40, 5};
    const float lengths[] = {0.9f, 0.82f, 0.62f, 0.82f, 0.9f};
    for (int i = 0; i < 5; ++i)
        crown.Add(Leaf(top, lengths[i], 0.26f, angles[i], Tol(t)));
    Path2D nuts(Tol(t));
    nuts.AddCircle({-0.2f, 0.18f}, 0.15f).AddCircle({0.1f, 0.16f}, 0.15f);
    CoverageMask crownMask = crown.Transformed(t).Rasterise(mask.width(), mask.height());
    CoverageMask nutMask = nuts.Transformed(t).Rasterise(mask.width(), mask.height());
    CoverageMask trunkMask = trunk.Transformed(t).Rasterise(mask.width(), mask.height());
    // The nuts are cut out of both trunk and crown and so appear in front. Trunk and crown are not
    // parted from each other and merge into one shape.
    const float gap = std::fabs(t.a) * 0.07f;
    trunkMask.Subtract(nutMask.Grown(gap));
    crownMask.Subtract(nutMask.Grown(gap));
    mask.Unite(trunkMask).Unite(crownMask).Unite(nutMask);
}

void AddLetter(CoverageMask& mask, const std::string& name, Vector2 center, float radius) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::string letter =
        name.empty() ? "?"
                     : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    // In UTF-8 a byte from 0x80 up is only part of a longer character and cannot be drawn alone,
    // so such names get the question mark, as empty ones do.
    if (static_cast<unsigned char>(name.empty() ? 0 : name[0]) >= 0x80) letter = "?";
    TextStyle style;
    style.size = radius * 1.7f;
    DrawText(mask, letter, center, style);
}

}  // namespace

// Adds the flavour's sign to `mask` without clearing what it holds. `center` and `radius` are in
// pixels of the mask.
void AddFlavourGlyph(CoverageMask& mask, const FlavourArt& flavour, Vector2 center, float radius) {
    // Scales first and then moves: with centre {96, 98} and radius 70 the unit point {0, 1} lands
    // on {96, 168}.
    const Affine2 t = Affine2::Translate(center.x, center.y) * Affine2::Scale(radius, radius);
    switch (flavour.glyph) {
        case FlavourGlyph::Strawberry:
            AddStrawberry(mask, t);
            break;
        case FlavourGlyph::Mango:
            AddMango(mask, t);
            break;
        case FlavourGlyph::Lime:
            AddLimeWedge(mask, t);
            break;
        case FlavourGlyph::Lemon:
            AddLemon(mask, t);
            break;
        case FlavourGlyph::Orange:
            AddOrange(mask, t);
            break;
        case FlavourGlyph::Blueberry:
            AddBlueberries(mask, t);
            break;
        case FlavourGlyph::Grape:
            AddGrapes(mask, t);
            break;
        case FlavourGlyph::Cherry:
            AddCherries(mask, t);
            break;
        case FlavourGlyph::Coconut:
            AddCoconut(mask, t);
            break;
        case FlavourGlyph::Letter:
            // The letter is the one sign placed directly in pixels, as text has no unit-sized path
            // to send through `t`.
            AddLetter(mask, flavour.name, center, radius);
            break;
    }
}

std::shared_ptr<engine::Sprite> PaintFlavourBadge(const FlavourArt& flavour) {
    // A sticker in the fruit's own outline, so that flavours of one hue (mango and orange, cherry
    // and strawberry) still differ at a glance: the fruit in its colour, details cut through to
    // a thick border round it. The border is white, or a darker shade of the flavour for one so
    // near white (coconut) that a white border would swallow it.
    Canvas2D canvas(BADGE_SIZE, BADGE_SIZE);
    const Vector2 c{96, 98};
    CoverageMask fruit = canvas.NewMask();
    AddFlavourGlyph(fruit, flavour, c, 70);
    // Testing the smallest channel means that all three must be high. A bright yellow with little
    // blue is thus not pale and keeps the white border.
    const bool pale = std::min({flavour.color.r, flavour.color.g, flavour.color.b}) > 0.75f;
    // Growing by 11 closes the cuts inside the fruit, which are far narrower than 22 pixels, so
    // the sticker is a solid backing that shows through them. Shrinking and growing again by 4
    // rounds its corners and drops thin spikes, while the border stays about 11 wide.
    CoverageMask sticker = fruit.Grown(11).Shrunk(4).Grown(4);
    CandyStyle border;
    border.top = pale ? Darker(flavour.color, 0.38f) : Rgb(0xFFFFFF);
    border.bottom = pale ? Darker(flavour.color, 0.5f) : Rgb(0xE4ECF7);
    border.outline = Darker(flavour.color, pale ? 0.7f : 0.45f);
    border.outlineWidth = 3;
    border.shadowBlur = 6;
    border.shadowOffset = {0, -5};
    border.gloss = 0;
    // The sticker has to be painted before the fruit, which covers all of it but the border and
    // the cut details.
    PaintCandy(canvas, sticker, border);
    CandyStyle body = CandyFrom(flavour.color, 0, 0);
    body.gloss = 0.4f;
    PaintCandy(canvas, fruit, body);
    return SpriteOf(canvas, flavour.name);
}

std::shared_ptr<engine::Texture2D> PaintBottleLabel(const FlavourArt& flavour) {
    // The bottle's wrap: the flavour's colour with a white label band carrying the sign.
    const int w = 256, h = 256;
    Canvas2D canvas(w, h);
    CoverageMask all = canvas.Rasterise(Path2D().AddPolygon({{0, 0}, {256, 0}, {256, 256}, {0, 256}}));
    canvas.Fill(all,
                Paint::Linear({0, 256}, Lighter(flavour.color, 0.2f), {0, 0}, Darker(flavour.color, 0.15f)));
    // Vertical shine as on a round bottle.
    canvas.Fill(all, Paint::Linear({0, 0}, {256, 0},
                                   {{0, Color(0, 0, 0, 0.18f)},
                                    {0.25f, Color(1, 1, 1, 0.28f)},
                                    {0.4f, Color(1, 1, 1, 0.0f)},
                                    {0.85f, Color(0, 0, 0, 0.0f)},
                                    {1, Color(0, 0, 0, 0.2f)}}));
    // The band overhangs the canvas by 20 on each side, as much as its corner radius, so the round
    // corners fall outside and it runs straight off both edges. That lets it meet itself when the
    // label is wrapped round the bottle.
    CoverageMask band = canvas.Rasterise(Path2D().AddRoundedRect(-20, 78, 296, 100, 20));
    canvas.Fill(band.Grown(5), Paint::Solid(Darker(flavour.color, 0.3f)));
    canvas.Fill(band, Paint::Linear({0, 178}, Rgb(0xFFFFFF), {0, 78}, Rgb(0xEEF2F8)));
    FlavourArt onLabel = flavour;
    CoverageMask glyph = canvas.NewMask();
    // Centred on the band, which covers y 78 to 178: a radius of 38 reaches from 90 to 166 and
    // leaves about 12 pixels free above and below.
    AddFlavourGlyph(glyph, onLabel, {128, 128}, 38);
    canvas.Fill(
        glyph, Paint::Solid(Luminance(flavour.color) > 0.78f ? Darker(flavour.color, 0.55f) : flavour.color));
    auto texture = canvas.ToTexture(flavour.name);
    // Repeating lets texture coordinates beyond 0..1 carry on round the bottle instead of
    // stretching the edge pixels.
    texture->wrapMode = engine::WrapMode::Repeat;
    return texture;
}

}  // namespace content
