// Text labels: fonts, measuring, line breaks, alignment and the glyph atlas.

#include <algorithm>

#include "gui_fixture.hpp"

namespace engine::testing {
namespace {

using GuiText = GuiFixture;

// Checks text from loading the font through measuring and line breaks to glyph quads taken from an
// atlas. Label gives a widget a rectangle and a Text, and the tests then change its fields and ask
// again: preferredWidth and layout answer in canvas units for the current fields. BuildDrawList
// turns the same layout into quads in screen pixels, with textures from the atlas. The last test
// covers the UTF-8 decoder by itself.
Text* Label(GameObject* go, const std::string& s, int size, Vector2 rectSize) {
    go->GetComponent<RectTransform>()->SetSizeDelta(rectSize);
    auto* t = go->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    return t;
}

TEST_F(GuiText, LoadsThePanelFontAndRefusesBadFiles) {
    ASSERT_NE(Font::Default(), nullptr);
    EXPECT_TRUE(Font::Default()->HasGlyph(U'A'));
    std::string error;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    // On Linux this is normally a plain text file, so loading gets past opening it and fails on
    // the content, with a different error from the missing file above.
    EXPECT_EQ(Font::Load("/etc/hostname", &error), nullptr);
    EXPECT_NE(error.find("not a TrueType"), std::string::npos);
}

TEST_F(GuiText, MeasuredWidthGrowsWithTheTextAndIgnoresTheScreen) {
    Text* t = Label(Gui::CreateWidget("L", canvas->transform()), "", 40, {1000, 100});
    float previous = 0;
    for (const char* s : {"L", "Le", "Lev", "Level", "Level 12"}) {
        t->text = s;
        float w = t->preferredWidth();
        EXPECT_GT(w, previous) << s;
        previous = w;
    }
    t->fontSize = 80;
    // Twice the font size gives twice the width of the last string, within one percent.
    EXPECT_NEAR(t->preferredWidth(), 2 * previous, previous * 0.01f);
    t->fontSize = 40;
    Screen::SetSize(540, 960);
    // The width is in canvas units, so halving the screen scale must not change it.
    EXPECT_FLOAT_EQ(t->preferredWidth(), previous);
}

TEST_F(GuiText, BreaksLinesAtNewlinesAndBeforeTheWidthRunsOut) {
    Text* t = Label(Gui::CreateWidget("L", canvas->transform()), "HOLD TO SQUEEZE", 60, {300, 400});
    const TextLayout& wrapped = t->layout();
    ASSERT_GE(wrapped.lines.size(), 2u);
    for (const auto& line : wrapped.lines)
        EXPECT_LE(line.width, 300.01f);
    // No line starts with the space it broke at.
    for (const auto& line : wrapped.lines)
        EXPECT_NE(wrapped.glyphs[line.firstGlyph].codepoint, U' ');
    // Baselines are measured upwards, so the first line has the larger one and the difference is
    // positive.
    float lineHeight = wrapped.lines[0].baseline - wrapped.lines[1].baseline;
    EXPECT_GT(lineHeight, 50);

    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(t->layout().lines.size(), 1u);
    EXPECT_GT(t->layout().width, 300);

    // Overflow is still set, so newlines alone break lines here. The two in a row make an empty
    // line, which is kept at index 2 with no glyphs.
    t->text = "TAP\nTO\n\nPLAY";
    EXPECT_EQ(t->layout().lines.size(), 4u);
    EXPECT_EQ(t->layout().lines[2].glyphCount, 0u);

    t->horizontalOverflow = HorizontalWrapMode::Wrap;
    t->text = "WWWWWWWWWWWWWWWWWWWW";  // one word wider than the rectangle breaks between letters
    EXPECT_GE(t->layout().lines.size(), 2u);
    for (const auto& line : t->layout().lines)
        EXPECT_LE(line.width, 300.01f);
}

TEST_F(GuiText, AlignsLinesAndTheBlock) {
    Text* t = Label(Gui::CreateWidget("L", canvas->transform()), "Level 1", 50, {600, 300});
    struct Case {
        TextAnchor anchor;
        float xShare;     // where the free width goes: 0 left, 0.5 centre, 1 right
        int verticalRow;  // 0 top, 1 middle, 2 bottom
    };
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},
                          {TextAnchor::MiddleCenter, 0.5f, 1},
                          {TextAnchor::LowerRight, 1, 2},
                          {TextAnchor::UpperRight, 1, 0},
                          {TextAnchor::LowerCenter, 0.5f, 2}};
    Font& f = *Font::Default();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        t->alignment = c.anchor;
        const TextLayout& l = t->layout();
        ASSERT_EQ(l.lines.size(), 1u);
        // The free width is what the line leaves of the 600 units. Left alignment puts none of it
        // before the line, centre half and right all.
        EXPECT_NEAR(l.lines[0].x, (600 - l.lines[0].width) * c.xShare, 1e-3f);
        // Descent is added, not subtracted, so it is negative below the baseline. Top and bottom
        // are then the edges of the single line, counted up from the bottom of the rectangle.
        float top = l.lines[0].baseline + f.Ascent(50);
        float bottom = l.lines[0].baseline + f.Descent(50);
        const float measured[] = {top, (top + bottom) * 0.5f, bottom};
        const float expected[] = {300, 150, 0};
        // The row picks which edge to compare: the top against 300, the middle against 150 or the
        // bottom against 0.
        EXPECT_NEAR(measured[c.verticalRow], expected[c.verticalRow], 1e-3f);
    }
}

TEST_F(GuiText, DrawsGlyphsFromOneCachedAtlas) {
    Text* t = Label(Gui::CreateWidget("L", canvas->transform()), "AA A", 64, {800, 200});
    t->alignment = TextAnchor::MiddleRight;
    t->color = Color(1, 0, 0, 1);
    const auto& q = Gui::BuildDrawList().quads;
    ASSERT_EQ(q.size(), 3u);  // the space has no picture
    EXPECT_EQ(q[0].texture, q[2].texture);
    ASSERT_NE(q[0].texture, nullptr);
    EXPECT_EQ(q[0].uv, q[1].uv);  // one picture per glyph and bucket
    EXPECT_LT(q[0].rect.x, q[1].rect.x);
    // The tolerance leaves room for the gap between a glyph's picture and the end of its advance.
    EXPECT_NEAR(q[2].rect.x + q[2].rect.width, 540 + 400, 8.0f);  // right aligned to the edge
    EXPECT_EQ(q[0].color, Color(1, 0, 0, 1));

    // The glyph's place in the atlas holds its coverage.
    const Texture2D& atlas = *q[0].texture;
    // Multiplying uv by the atlas size gives the glyph's pixel range, with x1 and y1 as exclusive
    // ends in the loops below.
    int x0 = static_cast<int>(q[0].uv.x * atlas.width()), y0 = static_cast<int>(q[0].uv.y * atlas.height());
    int x1 = static_cast<int>((q[0].uv.x + q[0].uv.width) * atlas.width());
    int y1 = static_cast<int>((q[0].uv.y + q[0].uv.height) * atlas.height());
    float maxAlpha = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            maxAlpha = std::max(maxAlpha, atlas.GetPixel(x, y).a);
    // At least one pixel well covered shows that the glyph was really drawn where its uv points.
    EXPECT_GT(maxAlpha, 0.5f);

    // Copied before the second build, so that a change made by that build would show.
    uint64_t version = atlas.version();
    Gui::BuildDrawList();
    EXPECT_EQ(atlas.version(), version);  // nothing rasterised again

    // A half-size screen draws from a smaller bucket at half the size.
    Screen::SetSize(540, 960);
    const auto& small = Gui::BuildDrawList().quads;
    ASSERT_EQ(small.size(), 3u);
    EXPECT_NE(small[0].texture, nullptr);
    // The right edge, 540 + 400 on the full screen, halves along with the scale.
    EXPECT_NEAR(small[2].rect.x + small[2].rect.width, 270 + 200, 4.0f);
}

TEST_F(GuiText, DecodesUtf8AndMarksBadBytes) {
    std::u32string out;
    // One, two and three byte sequences in a row, each giving one code point.
    DecodeUtf8("a\xC3\xA9\xE2\x82\xAC", out);
    EXPECT_EQ(out, U"a\u00E9\u20AC");
    // The output is replaced and not appended to: the text of the first call is gone from the
    // result.
    DecodeUtf8("x\xC3", out);  // cut short
    EXPECT_EQ(out, U"x\uFFFD");
    // The literal is in two parts because b is a hexadecimal digit and would otherwise be read as
    // part of the escape.
    DecodeUtf8(
        "\xFF"
        "b",
        out);
    // The bad byte gives one replacement mark, and decoding goes on with the byte after it.
    EXPECT_EQ(out, U"\uFFFDb");
}

}  // namespace
}  // namespace engine::testing
