// The draw list: order, fill clipping of rect and uv, canvas-group alpha, raw images, batches.

#include "gui_fixture.hpp"

namespace engine::testing {
namespace {

using GuiDraw = GuiFixture;
using GuiImage = GuiFixture;

// Checks the list of quads that Gui::BuildDrawList makes from the widget tree: screen rectangles,
// uv parts, colours, textures and batches. Tests build widgets through the fixture's Box under the
// current canvas, change image, group or transform fields, then build the list and read its quads
// by index. On the 1080 x 1920 screen a box at {0, 0} is centred on pixel (540, 960), which is
// where the 540 and 960 in the expected numbers come from. The list comes back by reference and
// its storage is used again by later builds, so values to compare across builds are copied first.
std::shared_ptr<Sprite> RightHalfSprite() {
    auto tex = std::make_shared<Texture2D>(128, 64);
    auto sprite = Sprite::FromTexture(tex, "half");
    sprite->rect = {64, 0, 64, 32};  // uv (0.5, 0) .. (1, 0.5)
    return sprite;
}

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

TEST_F(GuiImage, FillClipsBothTheRectangleAndThePicture) {
    struct Case {
        FillMethod method;
        FillOrigin origin;
        Rect rect;  // in pixels: the image spans x 340..740, y 910..1010
        Rect uv;
    };
    // The sprite's uv is {0.5, 0, 0.5, 0.5}, so a quarter fill keeps 0.25 * 0.5 = 0.125 of it
    // along the fill axis. Filling from the far side moves the start by the missing three
    // quarters: Right starts at x 340 + 300 = 640 and uv 0.5 + 0.375 = 0.875, Top at y 910 + 75 =
    // 985 and uv 0.375.
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, {340, 910, 100, 100}, {0.5f, 0, 0.125f, 0.5f}},
        {FillMethod::Horizontal, FillOrigin::Right, {640, 910, 100, 100}, {0.875f, 0, 0.125f, 0.5f}},
        {FillMethod::Vertical, FillOrigin::Bottom, {340, 910, 400, 25}, {0.5f, 0, 0.5f, 0.125f}},
        {FillMethod::Vertical, FillOrigin::Top, {340, 985, 400, 25}, {0.5f, 0.375f, 0.5f, 0.125f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.origin));
        Runtime::Reset();
        // Box with a null parent hangs the widget under this member, so it must hold the new
        // canvas before Box is called.
        canvas = Gui::CreateCanvas("Canvas");
        auto* img = Box("Bar", nullptr, {0, 0}, {400, 100})->GetComponent<Image>();
        img->sprite = RightHalfSprite();
        img->type = ImageType::Filled;
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->SetFillAmount(0.25f);
        const auto& list = Gui::BuildDrawList();
        ASSERT_EQ(list.quads.size(), 1u);
        ExpectRect(list.quads[0].rect, c.rect.x, c.rect.y, c.rect.width, c.rect.height);
        ExpectRect(list.quads[0].uv, c.uv.x, c.uv.y, c.uv.width, c.uv.height);
        EXPECT_EQ(list.quads[0].texture, img->sprite->texture);
    }
}

TEST_F(GuiImage, FillAmountIsClampedAndEmptyDrawsNothing) {
    auto* img = Box("Bar", nullptr, {0, 0}, {400, 100})->GetComponent<Image>();
    img->type = ImageType::Filled;
    img->SetFillAmount(0);
    // An amount of 0 leaves the quad out altogether; the list holds no zero-width quad.
    EXPECT_TRUE(Gui::BuildDrawList().quads.empty());
    img->SetFillAmount(-3);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0);
    img->SetFillAmount(7);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1);
    ExpectRect(Gui::BuildDrawList().quads.at(0).rect, 340, 910, 400, 100);
    // A simple image ignores the fill amount.
    img->type = ImageType::Simple;
    img->SetFillAmount(0.5f);
    ExpectRect(Gui::BuildDrawList().quads.at(0).rect, 340, 910, 400, 100);
}

TEST_F(GuiImage, PreserveAspectFitsTheSpriteInside) {
    auto* img = Box("Icon", nullptr, {0, 0}, {400, 100})->GetComponent<Image>();
    img->sprite = RightHalfSprite();  // 64 x 32: twice as wide as tall
    img->preserveAspect = true;
    // The scale is the smaller of 400 / 64 and 100 / 32, that is 3.125, which gives 200 x 100. The
    // spare width is split evenly, so the picture stays centred on x 540.
    ExpectRect(Gui::BuildDrawList().quads.at(0).rect, 540 - 100, 910, 200, 100);
}

TEST_F(GuiImage, SlicedKeepsTheCornersAtTheirSize) {
    auto* img = Box("Frame", nullptr, {0, 0}, {400, 200})->GetComponent<Image>();
    auto tex = std::make_shared<Texture2D>(64, 64);
    img->sprite = Sprite::FromTexture(tex, "frame");
    img->sprite->border = {16, 16, 16, 16};
    img->type = ImageType::Sliced;
    const auto& q = Gui::BuildDrawList().quads;
    ASSERT_EQ(q.size(), 9u);
    // The box starts at (340, 860). Corners keep the border's 16 units on screen and take 16 / 64
    // = 0.25 of the texture.
    ExpectRect(q[0].rect, 340, 860, 16, 16);
    ExpectRect(q[0].uv, 0, 0, 0.25f, 0.25f);
    // Index 4 is the middle of the 3 x 3 grid. It takes up all the stretching: 400 - 2 * 16 = 368
    // wide and 200 - 2 * 16 = 168 high.
    ExpectRect(q[4].rect, 356, 876, 368, 168);
    ExpectRect(q[4].uv, 0.25f, 0.25f, 0.5f, 0.5f);
}

TEST_F(GuiDraw, DrawsInHierarchyOrderWithGroupAlpha) {
    GameObject* panel = Box("Panel", nullptr, {0, 0}, {600, 600});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* inner = Box("Inner", panel->transform(), {0, 0}, {300, 300});
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    inner->GetComponent<Image>()->color = Color(1, 0, 0, 0.8f);
    GameObject* raw = Gui::CreateWidget("Coin", panel->transform());
    auto* rawImage = raw->AddComponent<RawImage>();
    rawImage->texture = std::make_shared<Texture2D>(8, 8);
    rawImage->uvRect = {0.5f, 0, 0.5f, 0.5f};
    GameObject* hidden = Box("Hidden", nullptr, {0, 0}, {10, 10});
    hidden->SetActive(false);
    Box("Last", nullptr, {0, 0}, {10, 10});

    const auto& list = Gui::BuildDrawList();
    // Panel, Inner, Coin and Last, in tree order; the inactive Hidden adds no quad.
    ASSERT_EQ(list.quads.size(), 4u);
    EXPECT_EQ(list.quads[0].color, Color(1, 1, 1, 0.5f));
    // Nested groups multiply: 0.5 * 0.5 = 0.25, and then the image's own alpha of 0.8 gives 0.2.
    EXPECT_EQ(list.quads[1].color, Color(1, 0, 0, 0.8f * 0.25f));
    EXPECT_EQ(list.quads[2].texture, rawImage->texture);
    ExpectRect(list.quads[2].uv, 0.5f, 0, 0.5f, 0.5f);
    EXPECT_EQ(list.quads[2].color.a, 0.5f);
    ExpectRect(list.quads[3].rect, 535, 955, 10, 10);
    // Plain, plain, textured, plain: three runs.
    ASSERT_EQ(list.batches.size(), 3u);
    // Panel and Inner share a run because neither has a texture. Last has none either but cannot
    // join them, as the coin is drawn in between and the order must hold.
    EXPECT_EQ(list.batches[0].count, 2u);
    EXPECT_EQ(list.batches[1].texture, rawImage->texture.get());

    // Inner and Coin vanish along with Panel, which leaves Last.
    panel->GetComponent<CanvasGroup>()->alpha = 0;
    EXPECT_EQ(Gui::BuildDrawList().quads.size(), 1u);  // faded out whole
}

TEST_F(GuiDraw, SpinningWidgetGivesItsTurnedCorners) {
    GameObject* coin = Box("Coin", nullptr, {0, 0}, {100, 50});
    coin->transform()->SetLocalEulerAngles({0, 0, 90});
    const auto& q = Gui::BuildDrawList().quads.at(0);
    ExpectRect(q.rect, 540 - 25, 960 - 50, 50, 100);
    // Corner 0 is (-50, -25) from the centre before the turn. A quarter turn anticlockwise takes
    // it to (25, -50), while the bounding rectangle becomes 50 x 100.
    EXPECT_NEAR(q.corners[0].x, 540 + 25, 1e-3f);  // bottom left went to the lower right
    EXPECT_NEAR(q.corners[0].y, 960 - 50, 1e-3f);
}

TEST_F(GuiDraw, ReusesItsStorageWhenNothingChanged) {
    for (int i = 0; i < 20; ++i)
        Box("W" + std::to_string(i), nullptr, {0, 0}, {10, 10});
    const auto& first = Gui::BuildDrawList();
    const GuiQuad* data = first.quads.data();
    // Copied by value, since the next build may write its number into the same list that `first`
    // refers to.
    uint64_t build = first.build;
    const auto& second = Gui::BuildDrawList();
    EXPECT_EQ(second.quads.data(), data);
    EXPECT_EQ(second.quads.size(), 20u);
    EXPECT_EQ(second.build, build + 1);
}

}  // namespace
}  // namespace engine::testing
