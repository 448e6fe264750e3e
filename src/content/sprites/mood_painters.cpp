// The mood bubble's six pictures: a round emoji face in a white speech bubble.

#include <cmath>
#include <stdexcept>

#include "content/sprites/panel_painters.hpp"
#include "content/sprites/sprite_style.hpp"

namespace content {

using engine::Canvas2D;
using engine::Color;
using engine::CoverageMask;
using engine::Paint;
using engine::Path2D;
using engine::Vector2;

namespace {

constexpr int SIZE = 224;
// Centre and radius of the face disc, which the features are placed from as offsets. Y grows
// upwards, so eyes and brows sit at positive offsets and mouths at negative ones. PaintBubble
// repeats this centre as plain numbers, so moving the face means changing it there as well.
const Vector2 FACE{112, 122};
constexpr float FACE_RADIUS = 70;

const Color INK = Rgb(0x5B2E1A);

// Returns n + 1 points with both ends included, so n must be at least 1. Angles are in degrees,
// counter-clockwise from the right: 20 to 160 passes over the top and gives an arch, while 215 to
// 325 passes under the centre and gives a smile. The product with i is already a float when it is
// divided by n, so no fraction is lost.
std::vector<Vector2> ArcPoints(Vector2 c, float rx, float ry, float from, float to, int n = 24) {
    std::vector<Vector2> pts;
    for (int i = 0; i <= n; ++i) {
        float a = (from + (to - from) * i / n) * engine::Mathf::Deg2Rad;
        pts.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
    return pts;
}

void Ink(Canvas2D& canvas, const Path2D& path, Color color = INK) {
    canvas.Fill(path, Paint::Solid(color));
}

void PaintBubble(Canvas2D& canvas) {
    Path2D bubble;
    bubble.AddCircle({112, 122}, 92);
    // The tail points to the lower left. Its two base corners lie about 85 and 80 pixels from the
    // centre, inside the circle of 92, so tail and circle rasterise into one mask and the outline
    // runs round both without a line between them.
    bubble.AddPolygon({{52, 62}, {30, 16}, {92, 44}});
    CoverageMask mask = canvas.Rasterise(bubble);
    CandyStyle s;
    s.top = Rgb(0xFFFFFF);
    s.bottom = Rgb(0xE7EEF8);
    s.outline = Rgb(0xB8C6DA);
    s.outlineWidth = 3;
    s.shadowBlur = 9;
    s.shadowOffset = {0, -6};
    s.gloss = 0;
    s.rim = 0.15f;
    PaintCandy(canvas, mask, s);
}

void PaintFace(Canvas2D& canvas, Color top, Color bottom) {
    CoverageMask face = canvas.Rasterise(Path2D().AddCircle(FACE, FACE_RADIUS));
    CandyStyle s;
    s.top = top;
    s.bottom = bottom;
    s.outline = Darker(bottom, 0.35f);
    s.outlineWidth = 3;
    // The face lies flat on the bubble, so only the bubble casts a shadow.
    s.shadowBlur = 0;
    s.gloss = 0.4f;
    s.rim = 0.3f;
    PaintCandy(canvas, face, s);
}

void Blush(Canvas2D& canvas, Color color = Rgb(0xFF7B8C)) {
    Path2D cheeks;
    cheeks.AddEllipse(FACE + Vector2(-44, -14), 14, 9).AddEllipse(FACE + Vector2(44, -14), 14, 9);
    // The blur softens the cheeks and is not clipped to the face. It need not be: the outer tip of
    // a cheek is about 60 pixels from the centre, well within the radius of 70.
    CoverageMask m = canvas.Rasterise(cheeks).Blurred(4);
    canvas.Fill(m, Paint::Solid(color), 0.55f);
}

void DotEyes(Canvas2D& canvas, float dy = 12, float r = 9) {
    Path2D eyes;
    eyes.AddEllipse(FACE + Vector2(-25, dy), r, r * 1.25f).AddEllipse(FACE + Vector2(25, dy), r, r * 1.25f);
    Ink(canvas, eyes);
    Path2D shine;
    // Both highlights are shifted 3 pixels to the right of their eye's centre, not mirrored, so
    // the light seems to come from one side.
    shine.AddCircle(FACE + Vector2(-22, dy + 5), r * 0.35f).AddCircle(FACE + Vector2(28, dy + 5), r * 0.35f);
    Ink(canvas, shine, Color::white());
}

void HappyEyes(Canvas2D& canvas) {
    Path2D eyes;
    eyes.AddStroke(ArcPoints(FACE + Vector2(-25, 8), 13, 12, 20, 160), 7);
    eyes.AddStroke(ArcPoints(FACE + Vector2(25, 8), 13, 12, 20, 160), 7);
    Ink(canvas, eyes);
}

void OpenSmile(Canvas2D& canvas) {
    Path2D mouth;
    mouth.MoveTo(FACE + Vector2(-32, -18));
    mouth.LineTo(FACE + Vector2(32, -18));
    // The arc starts at (32, -18), where the line ended, and sweeps clockwise through the lowest
    // point (0, -48) back to the start, giving a half disc with a flat top.
    mouth.ArcTo(FACE + Vector2(0, -18), 32, 30, 0, -180);
    mouth.Close();
    CoverageMask m = canvas.Rasterise(mouth);
    canvas.Fill(m, Paint::Solid(Rgb(0x7A2230)));
    CoverageMask tongue = canvas.Rasterise(Path2D().AddEllipse(FACE + Vector2(0, -44), 18, 12));
    // The tongue ellipse reaches down to -56, below the mouth's -48, so it must be cut to the
    // mouth mask. The teeth are cut the same way, and their top edge at -18 meets the flat lip.
    tongue.Intersect(m);
    canvas.Fill(tongue, Paint::Solid(Rgb(0xFF6F86)));
    CoverageMask teeth = canvas.Rasterise(Path2D().AddRoundedRect(FACE.x - 26, FACE.y - 26, 52, 8, 3));
    teeth.Intersect(m);
    canvas.Fill(teeth, Paint::Solid(Color::white()));
}

void PaintSad(Canvas2D& canvas) {
    PaintFace(canvas, Rgb(0xFFE680), Rgb(0xF5B53C));
    Path2D brows;
    // The inner ends are higher than the outer ones (38 against 30), which reads as worry.
    // PaintAngery slopes its brows the other way.
    brows.AddLine(FACE + Vector2(-38, 30), FACE + Vector2(-14, 38), 6);
    brows.AddLine(FACE + Vector2(38, 30), FACE + Vector2(14, 38), 6);
    Ink(canvas, brows);
    DotEyes(canvas, 10, 8);
    Path2D mouth;
    // The arc's centre lies below the mouth, so the stroke bends upwards into a frown: its middle
    // is at -26 and its ends at -34.
    mouth.AddStroke(ArcPoints(FACE + Vector2(0, -42), 22, 16, 30, 150), 7);
    Ink(canvas, mouth);
    // A tear.
    Path2D tear;
    tear.MoveTo(FACE + Vector2(-30, -2));
    tear.CubicTo(FACE + Vector2(-24, -14), FACE + Vector2(-20, -22), FACE + Vector2(-30, -26));
    tear.CubicTo(FACE + Vector2(-40, -22), FACE + Vector2(-36, -14), FACE + Vector2(-30, -2));
    tear.Close();
    CoverageMask t = canvas.Rasterise(tear);
    // The grown mask goes down first and the drop over it, which leaves a 2 pixel rim. Swapping
    // the two fills would hide the drop. The other outlined features here rely on the same order.
    canvas.Fill(t.Grown(2), Paint::Solid(Rgb(0x2C7BD6)));
    canvas.Fill(t,
                Paint::Linear(FACE + Vector2(0, -2), Rgb(0xBFE6FF), FACE + Vector2(0, -26), Rgb(0x54A8F2)));
}

void PaintIdle(Canvas2D& canvas) {
    PaintFace(canvas, Rgb(0xFFE680), Rgb(0xF5B53C));
    DotEyes(canvas);
    Path2D mouth;
    mouth.AddStroke(ArcPoints(FACE + Vector2(0, -10), 18, 12, 215, 325), 7);
    Ink(canvas, mouth);
    Blush(canvas);
}

void PaintHappy(Canvas2D& canvas) {
    PaintFace(canvas, Rgb(0xFFE680), Rgb(0xF5B53C));
    HappyEyes(canvas);
    OpenSmile(canvas);
    Blush(canvas);
}

void PaintWink(Canvas2D& canvas) {
    PaintFace(canvas, Rgb(0xFFE680), Rgb(0xF5B53C));
    Path2D eyes;
    eyes.AddEllipse(FACE + Vector2(-25, 12), 9, 11);
    // Three points form a ">" whose tip points outwards, for the closed eye. The open eye is drawn
    // by hand because DotEyes always draws a pair.
    eyes.AddStroke({FACE + Vector2(14, 20), FACE + Vector2(34, 12), FACE + Vector2(14, 4)}, 7);
    Ink(canvas, eyes);
    Ink(canvas, Path2D().AddCircle(FACE + Vector2(-22, 17), 3), Color::white());
    Path2D mouth;
    mouth.AddStroke(ArcPoints(FACE + Vector2(0, -8), 26, 20, 205, 335), 7);
    Ink(canvas, mouth);
    Path2D tongue;
    // The tongue's top at -22 lies above the mouth line there, at about -26, so it has to be
    // painted after the mouth to hang out over it.
    tongue.AddRoundedRect(FACE.x + 2, FACE.y - 44, 20, 22, 10);
    CoverageMask t = canvas.Rasterise(tongue);
    canvas.Fill(t.Grown(2.5f), Paint::Solid(INK));
    canvas.Fill(t, Paint::Solid(Rgb(0xFF6F86)));
    Blush(canvas);
}

void PaintShock(Canvas2D& canvas) {
    PaintFace(canvas, Rgb(0xFFF0A0), Rgb(0xF7C04A));
    Path2D brows;
    brows.AddStroke(ArcPoints(FACE + Vector2(-26, 34), 14, 8, 30, 150), 6);
    brows.AddStroke(ArcPoints(FACE + Vector2(26, 34), 14, 8, 30, 150), 6);
    Ink(canvas, brows);
    Path2D whites;
    whites.AddCircle(FACE + Vector2(-25, 10), 16).AddCircle(FACE + Vector2(25, 10), 16);
    CoverageMask w = canvas.Rasterise(whites);
    // The rings stay separate: grown by 3, each eye reaches to 12 pixels from the face's middle
    // line.
    canvas.Fill(w.Grown(3), Paint::Solid(INK));
    canvas.Fill(w, Paint::Solid(Color::white()));
    Ink(canvas, Path2D().AddCircle(FACE + Vector2(-25, 8), 7).AddCircle(FACE + Vector2(25, 8), 7));
    CoverageMask mouth = canvas.Rasterise(Path2D().AddEllipse(FACE + Vector2(0, -34), 14, 18));
    canvas.Fill(mouth.Grown(2), Paint::Solid(INK));
    canvas.Fill(mouth, Paint::Solid(Rgb(0x7A2230)));
    // A drop of sweat on the brow.
    Path2D sweat;
    // The drop's tip is about 73 pixels from the face centre, so it pokes just past the face's
    // edge of 70 but stays on the bubble.
    Vector2 s = FACE + Vector2(52, 38);
    sweat.MoveTo(s + Vector2(0, 14));
    sweat.CubicTo(s + Vector2(6, 4), s + Vector2(10, -6), s + Vector2(0, -8));
    sweat.CubicTo(s + Vector2(-10, -6), s + Vector2(-6, 4), s + Vector2(0, 14));
    sweat.Close();
    CoverageMask sw = canvas.Rasterise(sweat);
    canvas.Fill(sw.Grown(2), Paint::Solid(Rgb(0x2C7BD6)));
    canvas.Fill(sw, Paint::Solid(Rgb(0xBFE6FF)));
}

void PaintAngery(Canvas2D& canvas) {
    PaintFace(canvas, Rgb(0xFFA36B), Rgb(0xE8443A));
    Path2D brows;
    brows.AddLine(FACE + Vector2(-42, 36), FACE + Vector2(-12, 24), 8);
    brows.AddLine(FACE + Vector2(42, 36), FACE + Vector2(12, 24), 8);
    Ink(canvas, brows, Rgb(0x4A1510));
    Path2D eyes;
    eyes.AddEllipse(FACE + Vector2(-24, 8), 8, 9).AddEllipse(FACE + Vector2(24, 8), 8, 9);
    Ink(canvas, eyes, Rgb(0x4A1510));
    Path2D mouth;
    mouth.AddStroke(ArcPoints(FACE + Vector2(0, -44), 24, 16, 35, 145), 8);
    Ink(canvas, mouth, Rgb(0x4A1510));
    // The cross-shaped vein of cartoon anger.
    Vector2 v = FACE + Vector2(44, 46);
    Path2D vein;
    for (int k = 0; k < 4; ++k) {
        // The four spokes point along the diagonals: 45, 135, 225 and 315 degrees.
        float a = (45.0f + 90.0f * k) * engine::Mathf::Deg2Rad;
        Vector2 d{std::cos(a), std::sin(a)};
        // The second term is d turned by a quarter, so each spoke runs from 4 to 13 pixels out and
        // ends 3 pixels to the side. For k = 0 it goes from about (2.8, 2.8) to (7.1, 11.3), and
        // the four together look like a pinwheel.
        vein.AddStroke({v + d * 4, v + d * 13 + Vector2(-d.y, d.x) * 3}, 5);
    }
    CoverageMask vm = canvas.Rasterise(vein);
    canvas.Fill(vm.Grown(2.5f), Paint::Solid(Color::white()));
    canvas.Fill(vm, Paint::Solid(Rgb(0xC8102E)));
}

}  // namespace

std::shared_ptr<engine::Sprite> PaintMood(int expression) {
    // The order must match the switch below and MOOD_NAMES in panel_sprites.cpp, which builds the
    // resource paths from the same values. A new mood needs an entry in each, since the default
    // case would otherwise draw it as the angry face.
    static const char* NAMES[MOOD_COUNT] = {"Sad", "Idle", "Happy", "Wink", "Shock", "Angery"};
    // Checked before anything is drawn, because the value later indexes NAMES and the default case
    // stands for 5 alone.
    if (expression < 0 || expression >= MOOD_COUNT)
        throw std::invalid_argument("no mood picture for expression " + std::to_string(expression));
    Canvas2D canvas(SIZE, SIZE);
    PaintBubble(canvas);
    switch (expression) {
        case 0:
            PaintSad(canvas);
            break;
        case 1:
            PaintIdle(canvas);
            break;
        case 2:
            PaintHappy(canvas);
            break;
        case 3:
            PaintWink(canvas);
            break;
        case 4:
            PaintShock(canvas);
            break;
        default:
            PaintAngery(canvas);
            break;
    }
    return SpriteOf(canvas, NAMES[expression]);
}

}  // namespace content
