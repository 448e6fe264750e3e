// Buttons, cards, stars, bars and the other small pictures of the panels.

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
using engine::Vector4;

namespace {

Color ButtonBase(ButtonColor c) {
    switch (c) {
        case ButtonColor::Green:
            return Rgb(0x5BD35B);
        case ButtonColor::Blue:
            return Rgb(0x3FA7FF);
        case ButtonColor::Orange:
            return Rgb(0xFFA62B);
        case ButtonColor::Pink:
            return Rgb(0xFF6FAE);
        case ButtonColor::Purple:
            return Rgb(0x9B6BFF);
    }
    // Reached only by a value outside the enumerators; green then serves as the fallback.
    return Rgb(0x5BD35B);
}

// The names equal the last part of the BUTTON_ paths in panel_sprites.hpp.
const char* ButtonName(ButtonColor c) {
    switch (c) {
        case ButtonColor::Green:
            return "ButtonGreen";
        case ButtonColor::Blue:
            return "ButtonBlue";
        case ButtonColor::Orange:
            return "ButtonOrange";
        case ButtonColor::Pink:
            return "ButtonPink";
        case ButtonColor::Purple:
            return "ButtonPurple";
    }
    return "Button";
}

/// A raised candy button: a darker base below the face makes it look pressable.
void PaintRaised(Canvas2D& canvas, const CoverageMask& face, Color base, float lift) {
    CandyStyle s = CandyFrom(base, 3, 8);
    s.shadowOffset = {0, -lift - 4};
    // Grown by the same 3 pixels as the outline width given to CandyFrom, so that shadow, base and
    // face outline share one silhouette.
    CoverageMask outer = face.Grown(3);
    // The layers go from back to front: shadow, darker base, face. The shadow is dropped by hand
    // because the base has to lie between it and the face.
    canvas.DropShadow(outer, {0, -lift - 3}, 8, Color(0.1f, 0.12f, 0.3f, 0.35f));
    // The base is the outlined silhouette moved down by the lift, cut to whole pixels. With a lift
    // of 8, a strip 8 pixels high stays visible under the face.
    canvas.Fill(outer.Shifted(0, -static_cast<int>(lift)), Paint::Solid(Darker(base, 0.42f)));
    // A blur of 0 makes PaintCandy skip its own shadow, which would otherwise fall on the base
    // just painted.
    s.shadowBlur = 0;
    PaintCandy(canvas, face, s);
}

std::vector<Vector2> StarPoints(Vector2 c, float outer, float inner) {
    std::vector<Vector2> pts;
    for (int i = 0; i < 10; ++i) {
        // The ten corners are 36 degrees apart and start straight up at 90, with y pointing up.
        // Even ones are tips and odd ones notches, so the first notch sits at 126 degrees.
        float a = (90.0f + 36.0f * i) * engine::Mathf::Deg2Rad;
        float r = i % 2 == 0 ? outer : inner;
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return pts;
}

/// A star with rounded tips: the sharp star shrunk then grown again.
CoverageMask RoundStar(const Canvas2D& canvas, Vector2 c, float outer, float inner, float round) {
    // The polygon is drawn too large to make up for the shrinking. For outer 58, inner 27 and
    // round 6 it has radii 64 and 30.6; its edges then move in by 6 and out again by 3.6, and the
    // tips come back rounded.
    CoverageMask sharp =
        canvas.Rasterise(Path2D().AddPolygon(StarPoints(c, outer + round, inner + round * 0.6f)));
    return sharp.Shrunk(round).Grown(round * 0.6f);
}

void PaintSpeaker(CoverageMask& mask, Vector2 c, float s) {
    Path2D body;
    // Sizes are fractions of s, measured from c. The box ends at -0.25 s and the cone begins at
    // -0.35 s, so the two overlap and no seam opens between them.
    body.AddRoundedRect(c.x - 0.55f * s, c.y - 0.22f * s, 0.3f * s, 0.44f * s, 0.06f * s);
    body.AddPolygon({{c.x - 0.35f * s, c.y - 0.22f * s},
                     {c.x + 0.02f * s, c.y - 0.5f * s},
                     {c.x + 0.02f * s, c.y + 0.5f * s},
                     {c.x - 0.35f * s, c.y + 0.22f * s}});
    body.RasteriseInto(mask);
}

void PaintGearShape(CoverageMask& mask, Vector2 c, float r) {
    Path2D gear;
    gear.AddCircle(c, r * 0.72f);
    for (int i = 0; i < 8; ++i) {
        // The tooth is drawn pointing up from the origin, so it has to be rotated first and moved
        // to c afterwards. Its foot at 0.5 r lies inside the disc of 0.72 r, which leaves no gap
        // at the root.
        Affine2 t = Affine2::Translate(c.x, c.y) * Affine2::Rotate(45.0f * i);
        Path2D tooth;
        tooth.AddRoundedRect(-r * 0.17f, r * 0.5f, r * 0.34f, r * 0.5f, r * 0.08f);
        gear.Add(tooth.Transformed(t));
    }
    // The gear gets a mask of its own, so that cutting the hole cannot remove anything already in
    // the caller's mask. For r = 38 the hole has a radius of 11.4.
    CoverageMask g = gear.Rasterise(mask.width(), mask.height());
    g.Subtract(Path2D().AddCircle(c, r * 0.3f).Rasterise(mask.width(), mask.height()));
    mask.Unite(g);
}

void PaintPhone(CoverageMask& mask, Vector2 c, float s) {
    Path2D phone;
    phone.AddRoundedRect(c.x - 0.24f * s, c.y - 0.42f * s, 0.48f * s, 0.84f * s, 0.1f * s);
    CoverageMask m = phone.Rasterise(mask.width(), mask.height());
    Path2D screen;
    screen.AddRoundedRect(c.x - 0.16f * s, c.y - 0.26f * s, 0.32f * s, 0.58f * s, 0.04f * s);
    // Cutting the screen out leaves a frame through which the button face shows. The frame is 0.16
    // s thick at the bottom and 0.1 s at the top, about 10 and 6 pixels for s = 64.
    m.Subtract(screen.Rasterise(mask.width(), mask.height()));
    mask.Unite(m);
}

}  // namespace

std::shared_ptr<engine::Sprite> PaintPillButton(ButtonColor color) {
    const int w = 200, h = 120;
    Canvas2D canvas(w, h);
    // The round ends finish at x = 14 + 40 = 54, inside the side borders of 58, so stretching the
    // middle does not distort them. The 26 pixels below the face leave room for the lift and the
    // shadow.
    CoverageMask face = canvas.Rasterise(Path2D().AddRoundedRect(14, 26, w - 28, 80, 40));
    PaintRaised(canvas, face, ButtonBase(color), 8);
    // Nine-slice: the round ends and the shadow stay, the middle stretches.
    return SpriteOf(canvas, ButtonName(color), Vector4{58, 50, 58, 50});
}

std::shared_ptr<engine::Sprite> PaintCard() {
    const int size = 192;
    Canvas2D canvas(size, size);
    // The corners end 60 pixels from the left and 66 from the bottom, within the nine-slice border
    // of 72. A larger radius or margin needs a larger border.
    CoverageMask card = canvas.Rasterise(Path2D().AddRoundedRect(20, 26, size - 40, size - 40, 40));
    CandyStyle s;
    s.top = Rgb(0xFFFFFF);
    s.bottom = Rgb(0xEAF3FF);
    s.outline = Rgb(0x8CC4F5);
    s.outlineWidth = 5;
    s.shadowBlur = 14;
    s.shadowOffset = {0, -8};
    s.gloss = 0;
    s.rim = 0.1f;
    PaintCandy(canvas, card, s);
    CoverageMask inner = card.Shrunk(12);
    CoverageMask ring(inner.Grown(2.5f));
    ring.Subtract(inner);
    canvas.Fill(ring, Paint::Solid(Rgb(0xD3E7FB)));
    return SpriteOf(canvas, "Card", Vector4{72, 72, 72, 72});
}

std::shared_ptr<engine::Sprite> PaintStar(bool filled) {
    const int size = 144;
    Canvas2D canvas(size, size);
    const Vector2 c{72, 70};
    // Both states share this outline, and the white star uses the same numbers, so exchanging the
    // pictures does not move or resize the star.
    CoverageMask star = RoundStar(canvas, c, 58, 27, 6);
    if (filled) {
        CandyStyle s = CandyFrom(Rgb(0xFFC629), 5, 8);
        s.top = Rgb(0xFFF07A);
        s.bottom = Rgb(0xFFA51F);
        s.outline = Rgb(0xB35A00);
        s.gloss = 0.6f;
        PaintCandy(canvas, star, s);
    } else {
        // An empty slot: sunk into the card, cool grey-blue.
        CoverageMask outer = star.Grown(5);
        // The empty slot skips PaintCandy, which would add a raised look. Its edge is grown by 5,
        // the outline width of the filled star, to keep the two silhouettes equal.
        canvas.Fill(outer, Paint::Solid(Rgb(0xA9BCD6)));
        canvas.Fill(star, Paint::Linear({0, c.y + 58}, Rgb(0xB9C9DF), {0, c.y - 58}, Rgb(0xDCE6F3)));
        CoverageMask shade(star);
        // What remains after taking away the star moved down by 8 is a band along the upper edges.
        // Shading there, instead of at the bottom as PaintCandy's rim does, makes the slot look
        // hollow.
        shade.Subtract(star.Shifted(0, -8));
        shade = shade.Blurred(5).Intersect(star);
        canvas.Fill(shade, Paint::Solid(Rgb(0x7D93B3)), 0.6f);
    }
    return SpriteOf(canvas, filled ? "StarFilled" : "StarEmpty");
}

std::shared_ptr<engine::Sprite> PaintLevelBadge() {
    const int w = 200, h = 112;
    Canvas2D canvas(w, h);
    // The radius of 39 is half the height, which gives full round ends. They finish at x = 51,
    // inside the side borders of 54.
    CoverageMask face = canvas.Rasterise(Path2D().AddRoundedRect(12, 22, w - 24, 78, 39));
    CandyStyle s = CandyFrom(Rgb(0x8E63F5), 4, 8);
    s.outline = Rgb(0x4B2AA6);
    s.gloss = 0.5f;
    PaintCandy(canvas, face, s);
    return SpriteOf(canvas, "LevelBadge", Vector4{54, 44, 54, 44});
}

std::shared_ptr<engine::Sprite> PaintFinger() {
    // A cartoon hand pointing up, for "tap" and "hold" hints; the fingertip is at (70, 188).
    const int w = 184, h = 200;
    Canvas2D canvas(w, h);
    Path2D hand;
    hand.AddRoundedRect(44, 84, 36, 104, 18);  // index finger
    hand.AddRoundedRect(40, 18, 104, 96, 34);  // palm
    hand.AddRoundedRect(78, 70, 32, 62, 16);   // middle finger, folded
    hand.AddRoundedRect(104, 64, 30, 56, 15);  // ring finger, folded
    hand.AddRoundedRect(122, 56, 26, 46, 13);  // little finger
    Path2D thumb;
    // The thumb is laid out around the origin, close to its lower end, so that the rotation turns
    // it about its root before it is moved to the palm.
    thumb.AddRoundedRect(-16, -14, 32, 70, 16);
    hand.Add(thumb.Transformed(Affine2::Translate(40, 62) * Affine2::Rotate(40)));
    // Hand, creases and cuff are all laid out in the same coordinates and shifted by this one
    // transform; changing it for one of them would pull the drawing apart.
    const Affine2 place = Affine2::Translate(10, 0);
    CoverageMask m = canvas.Rasterise(hand.Transformed(place));
    CandyStyle s;
    s.top = Rgb(0xFFFFFF);
    s.bottom = Rgb(0xE6EDF7);
    s.outline = Rgb(0x33415C);
    s.outlineWidth = 5;
    s.shadowBlur = 8;
    s.shadowOffset = {4, -6};
    s.gloss = 0;
    s.rim = 0.2f;
    PaintCandy(canvas, m, s);
    // Creases between the folded fingers, and a cuff.
    Path2D lines;
    // Painted after the hand, because the fingers are merged into one silhouette and would show no
    // borders between them.
    lines.AddLine({80, 96}, {80, 120}, 4).AddLine({106, 90}, {106, 112}, 4).AddLine({124, 84}, {124, 100}, 4);
    canvas.Fill(lines.Transformed(place), Paint::Solid(Rgb(0x33415C)));
    CoverageMask cuff = canvas.Rasterise(Path2D().AddRoundedRect(46, 6, 92, 26, 10).Transformed(place));
    // The cuff covers the lower palm, so it is painted last, and a blur of 0 keeps it from
    // dropping a shadow on the hand.
    CandyStyle cs = CandyFrom(Rgb(0x3FA7FF), 4, 0);
    cs.outline = Rgb(0x33415C);
    PaintCandy(canvas, cuff, cs);
    return SpriteOf(canvas, "Finger");
}

std::shared_ptr<engine::Sprite> PaintChoicePlate() {
    const int size = 208;
    Canvas2D canvas(size, size);
    // The bottom margin is 22 against 16 at the sides, as the shadow is moved down by 8. The plate
    // is 176 high, so PaintCandy's rim comes to about 12 pixels.
    CoverageMask plate = canvas.Rasterise(Path2D().AddRoundedRect(16, 22, size - 32, size - 32, 44));
    CandyStyle s;
    s.top = Rgb(0xFFFFFF);
    s.bottom = Rgb(0xE3EEFB);
    s.outline = Rgb(0x9FCBF2);
    s.outlineWidth = 5;
    s.shadowBlur = 10;
    s.shadowOffset = {0, -8};
    s.gloss = 0;
    s.rim = 0.3f;
    PaintCandy(canvas, plate, s);
    return SpriteOf(canvas, "ChoicePlate");
}

std::shared_ptr<engine::Sprite> PaintWishBubble() {
    // A thought bubble for the ordered lolly; the small puffs trail to the bottom left.
    const int w = 280, h = 370;
    Canvas2D canvas(w, h);
    Path2D bubble;
    bubble.AddRoundedRect(30, 84, 230, 270, 100);
    // The puffs go into the same path as the bubble, so one gradient, outline and shadow cover the
    // whole. They stand about 5 pixels apart, and their outlines of 4 pixels each close that gap.
    bubble.AddCircle({52, 64}, 20).AddCircle({30, 34}, 12);
    CoverageMask m = canvas.Rasterise(bubble);
    CandyStyle s;
    s.top = Rgb(0xFFFFFF);
    s.bottom = Rgb(0xEEF4FC);
    s.outline = Rgb(0xB5C7E0);
    s.outlineWidth = 4;
    s.shadowBlur = 10;
    s.shadowOffset = {0, -7};
    s.gloss = 0;
    s.rim = 0.12f;
    PaintCandy(canvas, m, s);
    return SpriteOf(canvas, "WishBubble");
}

std::shared_ptr<engine::Sprite> PaintTargetFrame() {
    const int w = 240, h = 320;
    Canvas2D canvas(w, h);
    // The 28 pixels below the frame, against 16 on the other sides, take the outline of 6 and the
    // shadow that falls 7 lower.
    CoverageMask frame = canvas.Rasterise(Path2D().AddRoundedRect(16, 28, w - 32, h - 44, 36));
    CandyStyle s;
    s.top = Rgb(0xFFF7FB);
    s.bottom = Rgb(0xFFE2F0);
    s.outline = Rgb(0xFF8DC0);
    s.outlineWidth = 6;
    s.shadowBlur = 10;
    s.shadowOffset = {0, -7};
    s.gloss = 0;
    s.rim = 0.15f;
    PaintCandy(canvas, frame, s);
    return SpriteOf(canvas, "TargetFrame", Vector4{60, 60, 60, 60});
}

std::shared_ptr<engine::Sprite> PaintOutletMarker() {
    // A bouncy arrow pointing down at the flavour outlet.
    const int w = 96, h = 112;
    Canvas2D canvas(w, h);
    Path2D arrow;
    arrow.AddPolygon({{48, 14}, {86, 56}, {64, 56}, {64, 98}, {32, 98}, {32, 56}, {10, 56}});
    // Shrinking and growing by the same amount rounds the outward corners and leaves straight
    // edges where they were. A part thinner than 8 pixels would vanish in the first step.
    CoverageMask m = canvas.Rasterise(arrow).Shrunk(4).Grown(4);
    CandyStyle s = CandyFrom(Rgb(0xFFD23F), 4, 6);
    s.outline = Rgb(0xB36B00);
    PaintCandy(canvas, m, s);
    return SpriteOf(canvas, "OutletMarker");
}

std::shared_ptr<engine::Sprite> PaintInstructionPin() {
    // The pin under a flavour instruction icon: a round head with a point towards its region.
    const int w = 120, h = 164;
    Canvas2D canvas(w, h);
    Path2D pin;
    pin.AddCircle({60, 104}, 50);
    // The triangle's upper side is hidden in the head: at y = 72 the circle is about 38 pixels
    // wide to each side of the middle, the triangle 34.
    pin.AddPolygon({{26, 72}, {60, 24}, {94, 72}});
    CoverageMask m = canvas.Rasterise(pin).Shrunk(3).Grown(3);
    CandyStyle s;
    s.top = Rgb(0xFFFFFF);
    s.bottom = Rgb(0xE5EEF9);
    s.outline = Rgb(0x6E8DB8);
    s.outlineWidth = 4;
    s.shadowBlur = 7;
    s.gloss = 0;
    PaintCandy(canvas, m, s);
    return SpriteOf(canvas, "InstructionPin");
}

std::shared_ptr<engine::Sprite> PaintBar(BarPart part) {
    // Bars fill their picture edge to edge, so that a fill amount cuts the bar where it says.
    const bool vertical = part == BarPart::PourBack || part == BarPart::FillVertical;
    const int w = vertical ? 64 : 400, h = vertical ? 400 : 48;
    Canvas2D canvas(w, h);
    // Half the short side, which makes the ends full half circles: 32 for an upright bar, 24 for a
    // lying one.
    const float radius = (vertical ? w : h) * 0.5f;
    if (part == BarPart::Fill || part == BarPart::FillVertical) {
        CoverageMask bar = canvas.Rasterise(Path2D().AddRoundedRect(0, 0, float(w), float(h), radius));
        // Outline and shadow are both 0, since the body already touches the picture's edges and
        // neither would have room there.
        CandyStyle s = CandyFrom(Rgb(0x63D94A), 0, 0);
        s.top = Rgb(0xB5F57A);
        s.bottom = Rgb(0x3DB83A);
        s.gloss = 0.55f;
        s.shadowBlur = 0;
        // PaintCandy shades from top to bottom. The upright bar is shaded across its width
        // instead, so the colours stay the same at whatever height a fill amount cuts it.
        if (vertical) {
            // Shine down the left side of an upright bar.
            canvas.Fill(bar, Paint::Linear({0, 0}, Rgb(0x9BEA6A), {float(w), 0}, Rgb(0x3DB83A)));
            CoverageMask shine = canvas.Rasterise(Path2D().AddRoundedRect(10, 14, 12, h - 28.0f, 6));
            canvas.Fill(shine.Blurred(3), Paint::Solid(Color::white()), 0.45f);
        } else {
            PaintCandy(canvas, bar, s);
        }
        // The borders equal the radius at the two round ends and are 0 along the sides, so only
        // the straight part stretches.
        return SpriteOf(canvas, vertical ? "BarFillVertical" : "BarFill",
                        vertical ? Vector4{0, 32, 0, 32} : Vector4{24, 0, 24, 0});
    }
    CoverageMask outer = canvas.Rasterise(Path2D().AddRoundedRect(0, 0, float(w), float(h), radius));
    // The 5 pixels between outer and bar stay white as a rim around the dark groove.
    CoverageMask bar = outer.Shrunk(5);
    canvas.Fill(outer, Paint::Solid(Rgb(0xFFFFFF)));
    canvas.Fill(bar, Paint::Linear({0, float(h)}, Rgb(0x3A4A78), {0, 0}, Rgb(0x56679A)));
    CoverageMask shade(bar);
    // Moving the bar right leaves a strip on its left side, moving it down leaves one along the
    // top. Darkened, that strip makes the groove look sunken.
    shade.Subtract(vertical ? bar.Shifted(6, 0) : bar.Shifted(0, -6));
    shade = shade.Blurred(4).Intersect(bar);
    canvas.Fill(shade, Paint::Solid(Rgb(0x1C2547)), 0.6f);
    // The pour bar's target is a mark of its own, drawn over the fill (PaintPourMark).
    if (part == BarPart::PourBack) return SpriteOf(canvas, "BarPourBack");
    // The lying bar has nine-slice borders for its round ends; the pour bar above is returned
    // without any.
    return SpriteOf(canvas, "BarBack", Vector4{24, 0, 24, 0});
}

std::shared_ptr<engine::Sprite> PaintPourMark() {
    // "Stop here" across the pour bar: a band as thick as a quarter of the bar is wide, reaching
    // past both sides, with a point at each end aimed at the bar. Drawn over the fill, so that it
    // stays in sight while the liquid rises past it.
    const int w = POUR_MARK_WIDTH, h = POUR_MARK_HEIGHT;
    Canvas2D canvas(w, h);
    const float mid = h * 0.5f, band = 18, tip = 26;
    Path2D mark;
    // The band stops 26 pixels short of both picture sides. The points begin 8 pixels from the
    // sides and reach 10 pixels into the band, which joins the three parts in one mask.
    mark.AddRoundedRect(tip, mid - band * 0.5f, w - 2 * tip, band, 5);
    mark.AddPolygon({{8, mid - 14}, {tip + 10, mid}, {8, mid + 14}});
    mark.AddPolygon({{w - 8.0f, mid + 14}, {w - tip - 10.0f, mid}, {w - 8.0f, mid - 14}});
    CoverageMask m = canvas.Rasterise(mark);
    // Shadow and dark edge use the same growth of 3. The edge is filled before the mark itself, so
    // what stays visible of it is a 3-pixel contour.
    canvas.DropShadow(m.Grown(3), {0, -2}, 3, Color(0.05f, 0.07f, 0.2f, 0.45f));
    canvas.Fill(m.Grown(3), Paint::Solid(Rgb(0x2B3A67)));
    canvas.Fill(m, Paint::Linear({0, mid + band}, Rgb(0xFFF29A), {0, mid - band}, Rgb(0xFFC93A)));
    return SpriteOf(canvas, "PourMark");
}

std::shared_ptr<engine::Sprite> PaintPromptPlate() {
    // The plate behind a prompt: a pale pill with a dark rim and a soft shadow, so that dark
    // text reads over a bright shop, a white mould and brown chocolate alike.
    const int w = 240, h = 150;
    Canvas2D canvas(w, h);
    // The ends finish at x = 12 + 56 = 68, inside the side borders of 72, which leaves 96 pixels
    // in the middle to stretch.
    CoverageMask face = canvas.Rasterise(Path2D().AddRoundedRect(12, 20, w - 24.0f, 112, 56));
    CandyStyle s;
    s.top = Rgb(0xFFFFFF);
    s.bottom = Rgb(0xF1E9FB);
    s.outline = Rgb(0x5B3F86);
    s.outlineWidth = 5;
    s.shadowBlur = 8;
    s.shadowOffset = {0, -5};
    s.gloss = 0;
    PaintCandy(canvas, face, s);
    return SpriteOf(canvas, "PromptPlate", Vector4{72, 24, 72, 24});
}

std::shared_ptr<engine::Sprite> PaintSliderPart(SliderPart part) {
    // The track is 520 x 56; the bands cover the window's 500 x 40 edge to edge, so that a fill
    // amount of 1 - v starts exactly at the fraction v of the window.
    if (part == SliderPart::Handle) {
        Canvas2D canvas(44, 104);
        // The body is 22 pixels wide in a picture of 44. With the outline of 4 it leaves 7 pixels
        // free at each side for the soft shadow.
        CoverageMask m = canvas.Rasterise(Path2D().AddRoundedRect(11, 16, 22, 78, 11));
        CandyStyle s;
        s.top = Rgb(0xFFFFFF);
        s.bottom = Rgb(0xDDE7F5);
        s.outline = Rgb(0x2B3A67);
        s.outlineWidth = 4;
        s.shadowBlur = 5;
        s.shadowOffset = {0, -3};
        s.gloss = 0;
        PaintCandy(canvas, m, s);
        return SpriteOf(canvas, "SliderHandle");
    }
    if (part == SliderPart::GoodMarker) {
        Canvas2D canvas(176, 84);
        Path2D tag;
        tag.AddRoundedRect(10, 26, 156, 52, 26);
        // The pointer aims down at (88, 8), and its base at y = 30 lies 4 pixels inside the tag,
        // so both merge into one outline.
        tag.AddPolygon({{72, 30}, {88, 8}, {104, 30}});
        CoverageMask m = canvas.Rasterise(tag).Shrunk(2).Grown(2);
        CandyStyle s = CandyFrom(Rgb(0x4CD964), 4, 6);
        s.outline = Rgb(0x1E7A32);
        s.shadowOffset = {0, -3};
        PaintCandy(canvas, m, s);
        CoverageMask text = canvas.NewMask();
        TextStyle ts;
        ts.size = 32;
        // The text is placed at the middle of the tag: x from 10 to 166 gives 88, y from 26 to 78
        // gives 52.
        DrawText(text, "GOOD", {88, 52}, ts);
        // The grown text goes first and the white text over it, leaving a dark contour of 2.5
        // pixels around the letters.
        canvas.Fill(text.Grown(2.5f), Paint::Solid(Rgb(0x1E7A32)));
        canvas.Fill(text, Paint::Solid(Color::white()));
        return SpriteOf(canvas, "SliderGoodMarker");
    }
    if (part == SliderPart::Track) {
        Canvas2D canvas(520, 56);
        CoverageMask outer = canvas.Rasterise(Path2D().AddRoundedRect(0, 0, 520, 56, 28));
        // The margins of 10 and 8 pixels centre the 500 x 40 window in the track. The band
        // pictures have that size, so they need the same offset when laid over it.
        CoverageMask band = canvas.Rasterise(Path2D().AddRoundedRect(10, 8, 500, 40, 20));
        canvas.Fill(outer, Paint::Linear({0, 56}, Rgb(0xFFFFFF), {0, 0}, Rgb(0xD9E6F5)));
        // The early part: cold and not ready yet.
        canvas.Fill(band, Paint::Linear({0, 48}, Rgb(0x8FB8E8), {0, 8}, Rgb(0x5E8CCB)));
        CoverageMask shade(band);
        shade.Subtract(band.Shifted(0, -6));
        shade = shade.Blurred(4).Intersect(band);
        canvas.Fill(shade, Paint::Solid(Rgb(0x2B4A80)), 0.5f);
        return SpriteOf(canvas, "SliderTrack");
    }
    Canvas2D canvas(500, 40);
    // The remaining parts share this shape. For v = 0.6 a fill of 0.4 covers 200 of the 500
    // pixels, from x = 300 to the right end.
    CoverageMask band = canvas.Rasterise(Path2D().AddRoundedRect(0, 0, 500, 40, 20));
    if (part == SliderPart::GoodBand) {
        CandyStyle s = CandyFrom(Rgb(0x4CD964), 0, 0);
        s.gloss = 0.5f;
        PaintCandy(canvas, band, s);
        return SpriteOf(canvas, "SliderGood");
    }
    if (part == SliderPart::LateBand) {
        CandyStyle s = CandyFrom(Rgb(0xFF5A5A), 0, 0);
        s.gloss = 0.45f;
        PaintCandy(canvas, band, s);
        // Warning stripes on the late part.
        Path2D stripes;
        // Stripes are 12 pixels wide with gaps of 16 and lean 20 to the right. The loop starts
        // left of the picture because a stripe with its foot at -12 still shows at the top, from 8
        // to 20.
        for (int x = -40; x < 540; x += 28)
            stripes.AddPolygon({{float(x), 0}, {float(x + 12), 0}, {float(x + 32), 40}, {float(x + 20), 40}});
        CoverageMask sm = canvas.Rasterise(stripes);
        // Without this the stripes would also paint the corners outside the band's round ends.
        sm.Intersect(band);
        canvas.Fill(sm, Paint::Solid(Color::white()), 0.2f);
        return SpriteOf(canvas, "SliderLate");
    }
    // Translucent white, so the bands beneath stay visible through the elapsed part.
    canvas.Fill(band, Paint::Linear({0, 40}, Color(1, 1, 1, 0.6f), {0, 0}, Color(1, 1, 1, 0.35f)));
    return SpriteOf(canvas, "SliderElapsed");
}

std::shared_ptr<engine::Sprite> PaintTintablePill(bool raised) {
    // White and light grey, so that an image colour tints it into any button colour.
    const int w = 200, h = raised ? 120 : 100;
    Canvas2D canvas(w, h);
    if (raised) {
        // Face, lift of 8 and borders match PaintPillButton, so the tinted and the finished
        // buttons can replace each other without a change of layout.
        CoverageMask face = canvas.Rasterise(Path2D().AddRoundedRect(14, 26, w - 28.0f, 80, 40));
        CoverageMask outer = face.Grown(3);
        canvas.DropShadow(outer, {0, -11}, 8, Color(0.1f, 0.12f, 0.3f, 0.35f));
        // Painted between shadow and face, as in PaintRaised, with a fixed grey in place of a
        // darkened base colour.
        canvas.Fill(outer.Shifted(0, -8), Paint::Solid(Rgb(0x8C8C8C)));
        CandyStyle s;
        s.top = Rgb(0xFFFFFF);
        s.bottom = Rgb(0xE2E2E2);
        s.outline = Rgb(0xA6A6A6);
        s.outlineWidth = 3;
        s.shadowBlur = 0;
        s.gloss = 0.5f;
        PaintCandy(canvas, face, s);
        return SpriteOf(canvas, "PillButton", Vector4{58, 50, 58, 50});
    }
    // The flat pill reaches all four edges. Its radius of 50 equals the side borders, so the round
    // caps keep their shape and the middle 100 pixels stretch.
    CoverageMask face = canvas.Rasterise(Path2D().AddRoundedRect(0, 0, float(w), float(h), h * 0.5f));
    canvas.Fill(face, Paint::Solid(Color::white()));
    return SpriteOf(canvas, "Pill", Vector4{50, 0, 50, 0});
}

std::shared_ptr<engine::Sprite> PaintTintableStar() {
    const int size = 144;
    Canvas2D canvas(size, size);
    CoverageMask star = RoundStar(canvas, {72, 70}, 58, 27, 6);
    CandyStyle s;
    s.top = Rgb(0xFFFFFF);
    s.bottom = Rgb(0xD9D9D9);
    s.outline = Rgb(0x8A8A8A);
    s.outlineWidth = 5;
    s.shadowBlur = 8;
    s.shadowOffset = {0, -5};
    s.gloss = 0.5f;
    PaintCandy(canvas, star, s);
    return SpriteOf(canvas, "Star");
}

std::shared_ptr<engine::Sprite> PaintSettingsIcon(SettingsIcon icon) {
    const int size = 144;
    Canvas2D canvas(size, size);
    const Vector2 c{72, 76};
    // Indexed by the value of icon at the end, so the names must stand in the order of
    // SettingsIcon, and a new icon needs its name here.
    static const char* NAMES[] = {"SoundOn", "SoundOff", "ShakeOn", "ShakeOff", "Gear", "CloseButton"};
    const bool off = icon == SettingsIcon::SoundOff || icon == SettingsIcon::ShakeOff;
    Color base = icon == SettingsIcon::Close  ? Rgb(0xFF5A6E)
                 : icon == SettingsIcon::Gear ? Rgb(0x3FA7FF)
                 : off                        ? Rgb(0xA7B1C2)
                                              : Rgb(0x5BD35B);
    CoverageMask face = canvas.Rasterise(Path2D().AddCircle(c, 56));
    PaintRaised(canvas, face, base, 7);

    // The sign is collected in a mask before anything is painted, so that the slash of the "off"
    // icons can still be cut out of it.
    CoverageMask glyph = canvas.NewMask();
    switch (icon) {
        case SettingsIcon::SoundOn:
        case SettingsIcon::SoundOff: {
            PaintSpeaker(glyph, c + Vector2(-2, 0), 60);
            if (!off) {
                Path2D waves;
                std::vector<Vector2> a, b;
                for (int i = 0; i <= 16; ++i) {
                    // Seventeen points run from -45 to 45 degrees around a centre 4 pixels right
                    // of c. The radii of 14 and 27 with a stroke of 6 leave 7 pixels between the
                    // waves.
                    float t = (-45.0f + 90.0f * i / 16) * engine::Mathf::Deg2Rad;
                    a.push_back(c + Vector2(4 + 14 * std::cos(t), 14 * std::sin(t)));
                    b.push_back(c + Vector2(4 + 27 * std::cos(t), 27 * std::sin(t)));
                }
                waves.AddStroke(a, 6).AddStroke(b, 6);
                waves.RasteriseInto(glyph);
            }
            break;
        }
        case SettingsIcon::ShakeOn:
        case SettingsIcon::ShakeOff: {
            PaintPhone(glyph, c, 64);
            if (!off) {
                Path2D buzz;
                // The two zigzags mirror each other. The phone is about 15 pixels wide to each
                // side of c, so strokes starting at 26 stay clear of it.
                buzz.AddStroke({c + Vector2(-26, 16), c + Vector2(-33, 8), c + Vector2(-26, 0),
                                c + Vector2(-33, -8), c + Vector2(-26, -16)},
                               5);
                buzz.AddStroke({c + Vector2(26, 16), c + Vector2(33, 8), c + Vector2(26, 0),
                                c + Vector2(33, -8), c + Vector2(26, -16)},
                               5);
                buzz.RasteriseInto(glyph);
            }
            break;
        }
        case SettingsIcon::Gear:
            PaintGearShape(glyph, c, 38);
            break;
        case SettingsIcon::Close: {
            Path2D x;
            // Both strokes land in one mask, so their crossing is painted once and does not show
            // in the shadow or fill.
            x.AddLine(c + Vector2(-20, -20), c + Vector2(20, 20), 14)
                .AddLine(c + Vector2(-20, 20), c + Vector2(20, -20), 14);
            x.RasteriseInto(glyph);
            break;
        }
    }
    if (off) {
        // A red slash across the sign.
        CoverageMask slash =
            canvas.Rasterise(Path2D().AddLine(c + Vector2(-30, 30), c + Vector2(30, -30), 10));
        // The cut must come before the sign is painted. The slash is 10 wide, its white edge 14
        // and the cut 18, so 2 pixels of the button face separate the sign from the white edge on
        // both sides.
        glyph.Subtract(slash.Grown(4));
        PaintFlat(canvas, glyph, Color::white(), 0.3f, {0, -2}, 3);
        canvas.Fill(slash.Grown(2), Paint::Solid(Color::white()));
        canvas.Fill(slash, Paint::Solid(Rgb(0xFF4D5E)));
    } else {
        PaintFlat(canvas, glyph, Color::white(), 0.3f, {0, -2}, 3);
    }
    return SpriteOf(canvas, NAMES[static_cast<int>(icon)]);
}

}  // namespace content
