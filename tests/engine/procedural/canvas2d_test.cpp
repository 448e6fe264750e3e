/*
 * Each test paints on a small canvas and checks either the blended colour of single pixels or the
 * texture exported from it, with tolerances where blending or blurring makes exact values
 * unsuitable. Shapes reach the canvas as paths to fill or as a rasterised mask that casts a
 * shadow. Gradients are sampled directly, without a canvas, and text is drawn straight into a mask
 * whose bounds are then measured.
 */
#include <gtest/gtest.h>

#include "engine/procedural/canvas2d.hpp"
#include "engine/procedural/text_mask.hpp"

namespace {

using engine::Canvas2D;
using engine::Color;
using engine::CoverageMask;
using engine::Paint;
using engine::Path2D;

Path2D Everything(int w, int h) {
    Path2D p;
    p.AddPolygon({{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}});
    return p;
}

TEST(ProceduralCanvas, ComposesSourceOverWithAlpha) {
    Canvas2D canvas(4, 4);
    canvas.Fill(Everything(4, 4), Paint::Solid({0, 0, 1, 1}));
    // The last argument scales the paint's alpha, so red covers a quarter of the opaque blue: red
    // 0.25, blue 1 - 0.25 = 0.75, alpha 0.25 + 0.75 = 1.
    canvas.Fill(Everything(4, 4), Paint::Solid({1, 0, 0, 1}), 0.25f);
    Color c = canvas.PixelAt(1, 1);
    EXPECT_NEAR(c.r, 0.25f, 1e-5f);
    EXPECT_NEAR(c.b, 0.75f, 1e-5f);
    EXPECT_NEAR(c.a, 1.0f, 1e-5f);

    // Half-transparent paint on a clear canvas keeps its colour, with half alpha.
    Canvas2D clear(4, 4);
    clear.Fill(Everything(4, 4), Paint::Solid({0.2f, 0.4f, 0.6f, 0.5f}));
    auto texture = clear.ToTexture("t");
    engine::Color32 px = texture->GetPixel32(2, 2);
    // Channels are scaled by 255 without the alpha multiplied in: 0.2 gives 51, not 26. The alpha,
    // 127.5, rounds up to 128.
    EXPECT_EQ(px.r, 51);
    EXPECT_EQ(px.g, 102);
    EXPECT_EQ(px.b, 153);
    EXPECT_EQ(px.a, 128);
    EXPECT_EQ(texture->name, "t");
    EXPECT_EQ(texture->format(), engine::TextureFormat::RGBA32);
}

TEST(ProceduralCanvas, GradientsReachTheirEndColours) {
    Paint linear = Paint::Linear({0, 0}, Color(0, 0, 0, 1), {10, 0}, Color(1, 1, 1, 1));
    // Only the position along the axis counts, so y = 3 has no effect. Here -5 / 10 clamps to the
    // first stop and 15 / 10 below to the last.
    EXPECT_NEAR(linear.At(-5, 3).r, 0.0f, 1e-6f);
    EXPECT_NEAR(linear.At(5, 3).r, 0.5f, 1e-6f);
    EXPECT_NEAR(linear.At(15, 3).r, 1.0f, 1e-6f);
    Paint radial = Paint::Radial({0, 0}, 10,
                                 {{0, Color(1, 0, 0, 1)}, {0.5f, Color(0, 1, 0, 1)}, {1, Color(0, 0, 1, 1)}});
    EXPECT_NEAR(radial.At(0, 0).r, 1.0f, 1e-6f);
    // Distance 5 of radius 10 is 0.5, exactly the green stop; distance 30 lies past the rim and
    // holds the last colour.
    EXPECT_NEAR(radial.At(0, 5).g, 1.0f, 1e-6f);
    EXPECT_NEAR(radial.At(30, 0).b, 1.0f, 1e-6f);
    // A gradient needs stops, so an empty list throws.
    EXPECT_THROW(Paint::Linear({0, 0}, {1, 0}, {}), std::invalid_argument);
}

TEST(ProceduralCanvas, ShadowIsSoftAndOffset) {
    Canvas2D canvas(64, 64);
    CoverageMask box = canvas.Rasterise(Path2D().AddRoundedRect(16, 24, 32, 24, 6));
    // The offset moves the box's rows 24 to 48 down to 16 to 40. Row 20 is then inside the shadow,
    // row 12 is 4 pixels outside it, and row 52 is 12 pixels past its upper edge.
    canvas.DropShadow(box, {0, -8}, 6, Color(0, 0, 0, 0.5f));
    // Below the box the shadow shows, fading out; above it there is almost none.
    EXPECT_GT(canvas.PixelAt(32, 20).a, 0.2f);
    EXPECT_LT(canvas.PixelAt(32, 12).a, canvas.PixelAt(32, 20).a);
    EXPECT_LT(canvas.PixelAt(32, 52).a, 0.05f);
}

TEST(ProceduralCanvas, ClearPixelsTakeTheirNeighboursColour) {
    // So that bilinear filtering does not pull a light fringe round dark shapes.
    Canvas2D canvas(16, 16);
    canvas.Fill(Path2D().AddPolygon({{4, 4}, {12, 4}, {12, 12}, {4, 12}}),
                Paint::Solid({0.1f, 0.1f, 0.1f, 1}));
    auto texture = canvas.ToTexture("dark");
    // Column 3 is the first clear one beside the square. The paint is about 26 of 255, so a red
    // below 40 shows that the colour was spread outward while alpha stayed 0.
    engine::Color32 edge = texture->GetPixel32(3, 8);
    EXPECT_EQ(edge.a, 0);
    EXPECT_LT(edge.r, 40);
    engine::Color32 far = texture->GetPixel32(0, 0);
    EXPECT_EQ(far.a, 0);
}

TEST(ProceduralText, DrawsCentredText) {
    if (!engine::Font::Default()) GTEST_SKIP() << "no panel font installed";
    CoverageMask mask(200, 100);
    engine::TextStyle style;
    style.size = 60;
    ASSERT_TRUE(engine::DrawText(mask, "88", {100, 50}, style));
    engine::PixelBox box = mask.Bounds();
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR((box.x0 + box.x1) * 0.5f, 100.0f, 4.0f);
    EXPECT_NEAR((box.y0 + box.y1) * 0.5f, 50.0f, 4.0f);
    EXPECT_NEAR(box.y1 - box.y0, engine::CapHeight(style), 4.0f);
    EXPECT_GT(engine::TextWidth("888", style), engine::TextWidth("88", style));
    // The fitted size must drop below the style's own 60 for these words to fit in a width of 50.
    EXPECT_LT(engine::FitTextSize("WIDE WORDS", style, 50), 60.0f);
}

}  // namespace
