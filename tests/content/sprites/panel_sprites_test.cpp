/*
 * Checks the drawn pictures of the panel: that they load, carry the right names, look different
 * enough, and are refused when the catalog does not know them or describes them badly. The fixture
 * registers a test catalog before each test and clears the shared registry afterwards; tests that
 * need another catalog must clear and register again themselves. Most judgements rest on pixels,
 * counting those more than half opaque, while the edge checks look at the raw alpha.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "content/sprites/panel_sprites.hpp"
#include "content/sprites/test_catalog.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/texture2d.hpp"

namespace {

using engine::Resources;
using engine::Sprite;
using engine::Texture2D;
namespace paths = content::sprite_paths;

/// Alpha bounds of a rectangle of a texture: whether anything is painted there, and how wide.
struct Painted {
    // The starting bounds lie the wrong way round, so the first painted pixel sets both. An area
    // with nothing painted keeps pixels at 0 and minX above maxX.
    int pixels = 0;
    int minX = 1 << 30, maxX = -1;
};
// The upper limits are exclusive, so neighbouring areas can share a border value without counting
// a pixel twice. The bounds found are columns of the whole texture, not of the area.
Painted PaintedIn(const Texture2D& t, int x0, int y0, int x1, int y1) {
    Painted p;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (t.GetPixel32(x, y).a > 128) {
                ++p.pixels;
                p.minX = std::min(p.minX, x);
                p.maxX = std::max(p.maxX, x);
            }
    return p;
}

class ContentSpritesPanel : public ::testing::Test {
  protected:
    // Clearing first keeps pictures of an earlier registration from answering for this catalog.
    // The problems are kept for a test to look at, not checked here.
    void SetUp() override {
        Resources::UnregisterAll();
        catalog = sprites_test::TestCatalog();
        problems = content::RegisterPanelSprites(catalog);
    }
    void TearDown() override { Resources::UnregisterAll(); }
    content::SpriteCatalog catalog;
    std::vector<std::string> problems;
};

TEST_F(ContentSpritesPanel, EveryPathLoadsAPaintedSprite) {
    EXPECT_TRUE(problems.empty());
    // These pictures are painted right up to their edges, so the clear-edge check below skips
    // them.
    const std::set<std::string> fullBleed{
        paths::BAR_BACK,     paths::BAR_FILL,    paths::POUR_BAR_BACK, paths::BAR_FILL_VERTICAL, paths::PILL,
        paths::SLIDER_TRACK, paths::SLIDER_GOOD, paths::SLIDER_LATE,   paths::SLIDER_ELAPSED};
    auto list = content::PanelSpritePaths(catalog);
    // A set drops duplicates, so equal sizes mean that each path is listed once.
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size()) << "paths repeat";
    for (const std::string& path : list) {
        auto sprite = Resources::Load<Sprite>(path);
        ASSERT_TRUE(sprite) << path;
        ASSERT_TRUE(sprite->texture) << path;
        const Texture2D& t = *sprite->texture;
        EXPECT_EQ(sprite->rect.width, static_cast<float>(t.width())) << path;
        // More than a twentieth of the area must be painted: for a picture of 256 by 256 that is
        // over 3276 pixels.
        EXPECT_GT(PaintedIn(t, 0, 0, t.width(), t.height()).pixels, t.width() * t.height() / 20) << path;
        // A picture ends clear at its edges, so it never shows a cut border; bars and bands are
        // drawn edge to edge on purpose.
        if (!fullBleed.count(path)) {
            // Collects the highest alpha along all four edges. Up to 15 of 255 is let through,
            // which leaves room for a faint soft rim.
            int worst = 0;
            for (int x = 0; x < t.width(); ++x)
                worst = std::max({worst, int(t.GetPixel32(x, 0).a), int(t.GetPixel32(x, t.height() - 1).a)});
            for (int y = 0; y < t.height(); ++y)
                worst = std::max({worst, int(t.GetPixel32(0, y).a), int(t.GetPixel32(t.width() - 1, y).a)});
            EXPECT_LT(worst, 16) << path;
        }
        // The same sprite comes back: it is drawn once.
        EXPECT_EQ(Resources::Load<Sprite>(path), sprite) << path;
    }
    for (const std::string& path : content::PanelTexturePaths(catalog))
        EXPECT_TRUE(Resources::Load<Texture2D>(path)) << path;
}

// The name must be the last part of the path without its folder, since that is what is compared
// when the name is read back. It has to match letter for letter, as with Angery.
TEST_F(ContentSpritesPanel, SpritesCarryTheNamesTheGameReadsBack) {
    struct Case {
        std::string path, name;
    };
    const Case cases[] = {
        {std::string(paths::MODEL) + "Model2", "Model2"},
        {std::string(paths::SEASONING) + "nuts", "nuts"},
        {std::string(paths::TASTE) + "mango", "mango"},
        {std::string(paths::TARGET_POPSICLE) + "target_3", "target_3"},
        {std::string(paths::GREAT_NUMBER) + "7", "7"},
        {std::string(paths::GOOD_NUMBER) + "percent", "percent"},
        {std::string(paths::EMOJI) + "Angery", "Angery"},
    };
    for (const Case& c : cases) {
        auto sprite = Resources::Load<Sprite>(c.path);
        ASSERT_TRUE(sprite) << c.path;
        EXPECT_EQ(sprite->name, c.name);
    }
}

TEST_F(ContentSpritesPanel, FamiliesDrawConfiguredNamesAndRefuseOthers) {
    for (const auto& f : catalog.flavours) {
        EXPECT_TRUE(Resources::Load<Sprite>(paths::TASTE + f.name)) << f.name;
        EXPECT_TRUE(Resources::Load<Texture2D>(paths::BOTTLE_TEXTURE + f.name)) << f.name;
    }
    const std::string unknown[] = {
        std::string(paths::TASTE) + "pickle",     std::string(paths::MODEL) + "Model99",
        std::string(paths::SEASONING) + "gravel", std::string(paths::TARGET_POPSICLE) + "target_99",
        std::string(paths::GREAT_NUMBER) + "x",   std::string(paths::EMOJI) + "Bored"};
    for (const std::string& path : unknown)
        EXPECT_FALSE(Resources::Load<Sprite>(path)) << path;
    EXPECT_FALSE(Resources::Load<Texture2D>(std::string(paths::BOTTLE_TEXTURE) + "pickle"));
    // Configured names are known before their first load; unknown ones are not.
    EXPECT_TRUE(Resources::Exists(std::string(paths::TASTE) + "lime"));
    // This test has not loaded target_5, so the answer comes from the registration alone.
    EXPECT_TRUE(Resources::Exists(std::string(paths::TARGET_POPSICLE) + "target_5"));
    EXPECT_FALSE(Resources::Exists(std::string(paths::TASTE) + "pickle"));
}

TEST_F(ContentSpritesPanel, FlavoursDifferBeyondColour) {
    // Two flavours of the same colour still get different badges: the sign tells them apart.
    content::SpriteCatalog twins;
    twins.flavours = {{"a_lime", {0.5f, 0.5f, 0.5f}, content::FlavourGlyph::Lime},
                      {"a_grape", {0.5f, 0.5f, 0.5f}, content::FlavourGlyph::Grape}};
    // The fixture has already registered its own catalog, which lacks these two flavours, so it is
    // replaced.
    Resources::UnregisterAll();
    content::RegisterPanelSprites(twins);
    auto a = Resources::Load<Sprite>(std::string(paths::TASTE) + "a_lime");
    auto b = Resources::Load<Sprite>(std::string(paths::TASTE) + "a_grape");
    ASSERT_TRUE(a && b);
    // Counts pixels whose red differs by more than 60 of 255, which leaves out small differences
    // in shading. With equal flavour colours, over 500 of them must come from the drawing itself.
    int differing = 0;
    for (int y = 0; y < a->texture->height(); ++y)
        for (int x = 0; x < a->texture->width(); ++x)
            if (std::abs(a->texture->GetPixel32(x, y).r - b->texture->GetPixel32(x, y).r) > 60) ++differing;
    EXPECT_GT(differing, 500);
}

TEST_F(ContentSpritesPanel, FlavourBadgesDifferInOutlineNotOnlyInHue) {
    // Each badge's outline follows its fruit, so that two badges of one hue (mango and orange)
    // are told apart by shape. Compared as silhouettes, each at its best alignment: every pair
    // overlaps clearly less than a shape overlaps itself.
    struct Silhouette {
        // A badge reduced to one flag per pixel, row by row, with count holding the number of
        // flags set.
        std::string name;
        std::vector<bool> in;
        int w = 0, h = 0, count = 0;
    };
    std::vector<Silhouette> all;
    for (const auto& f : catalog.flavours) {
        // Letter badges stand for flavours without a fruit sign, so they have no fruit outline to
        // compare.
        if (f.glyph == content::FlavourGlyph::Letter) continue;
        auto sprite = Resources::Load<Sprite>(paths::TASTE + f.name);
        ASSERT_TRUE(sprite && sprite->texture) << f.name;
        const Texture2D& t = *sprite->texture;
        Silhouette s{f.name, std::vector<bool>(static_cast<size_t>(t.width()) * t.height()), t.width(),
                     t.height()};
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
                if (t.GetPixel32(x, y).a > 128) {
                    s.in[static_cast<size_t>(y) * t.width() + x] = true;
                    ++s.count;
                }
        all.push_back(std::move(s));
    }
    // Shared pixels divided by the pixels of both shapes together, at the best of 13 by 13 shifts.
    // With counts of 1000 and 800 and 720 shared, the result is 720 / 1080, about 0.67; identical
    // shapes reach 1 at shift 0.
    auto overlap = [](const Silhouette& a, const Silhouette& b) {
        double best = 0;
        for (int dy = -12; dy <= 12; dy += 2)
            for (int dx = -12; dx <= 12; dx += 2) {
                int both = 0;
                for (int y = 0; y < a.h; ++y)
                    for (int x = 0; x < a.w; ++x) {
                        // Pixels shifted beyond b are not shared but still count in the union. The
                        // range tests must stay ahead of the lookup, which would otherwise read
                        // outside b's flags.
                        int bx = x + dx, by = y + dy;
                        if (a.in[static_cast<size_t>(y) * a.w + x] && bx >= 0 && by >= 0 && bx < b.w &&
                            by < b.h && b.in[static_cast<size_t>(by) * b.w + bx])
                            ++both;
                    }
                best = std::max(best, double(both) / (a.count + b.count - both));
            }
        return best;
    };
    // Hue in degrees of a flavour's colour.
    auto hue = [this](const std::string& name) {
        engine::Color c = catalog.FindFlavour(name)->color;
        float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b}), d = hi - lo;
        // A grey has no hue and would divide by zero below, so it counts as 0 degrees.
        if (d <= 0) return 0.0f;
        float h = hi == c.r   ? std::fmod((c.g - c.b) / d, 6.0f)
                  : hi == c.g ? (c.b - c.r) / d + 2
                              : (c.r - c.g) / d + 4;
        // Adding 360 before the last fmod brings negative hues into range: (1, 0, 0.5) gives -0.5,
        // so -30 degrees, and ends as 330. An orange of (1, 0.5, 0) ends as 30.
        return std::fmod(h * 60 + 360, 360.0f);
    };
    // Guards against a comparison that passes because there is little to compare: nine badges give
    // 36 pairs.
    ASSERT_GE(all.size(), 9u);
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const double shared = overlap(all[i], all[j]);
            float apart = std::fabs(hue(all[i].name) - hue(all[j].name));
            // Hue is a circle, so the shorter way round counts: 350 and 10 differ by 340, which
            // becomes 20 and brings in the stricter limit of 0.72. From 30 degrees on, 0.88
            // applies.
            apart = std::min(apart, 360 - apart);
            // Flavours of near hues must be told apart by outline alone.
            EXPECT_LT(shared, apart < 30 ? 0.72 : 0.88)
                << all[i].name << " and " << all[j].name << ", hues " << apart << " degrees apart";
        }
}

// Each broken entry has one fault: an unknown flavour, an unknown mould, and a mould with only two
// points, which enclose no area. Each must give one report and leave the sound entries usable.
TEST_F(ContentSpritesPanel, BrokenCatalogEntriesAreReportedAndRefusedAlone) {
    content::SpriteCatalog broken = sprites_test::TestCatalog();
    broken.targets.push_back({"target_bad_flavour", "Model1", {"strawberry", "pickle"}});
    broken.targets.push_back({"target_bad_mould", "Model42", {"mango"}});
    broken.moulds.push_back({"Flat", {{0, 0}, {1, 0}}, {}});
    Resources::UnregisterAll();
    auto reported = content::RegisterPanelSprites(broken);
    EXPECT_EQ(reported.size(), 3u);
    EXPECT_FALSE(Resources::Load<Sprite>(std::string(paths::TARGET_POPSICLE) + "target_bad_flavour"));
    EXPECT_FALSE(Resources::Load<Sprite>(std::string(paths::TARGET_POPSICLE) + "target_bad_mould"));
    EXPECT_FALSE(Resources::Load<Sprite>(std::string(paths::MODEL) + "Flat"));
    EXPECT_FALSE(Resources::Exists(std::string(paths::TARGET_POPSICLE) + "target_bad_flavour"));
    // A sound target from the same registration still loads, so one bad entry does not spoil the
    // rest.
    EXPECT_TRUE(Resources::Load<Sprite>(std::string(paths::TARGET_POPSICLE) + "target_1"));
}

TEST_F(ContentSpritesPanel, CoinSheetHasFourFramesOfATurningCoin) {
    auto sheet = Resources::Load<Texture2D>(paths::COIN_SHEET);
    ASSERT_TRUE(sheet);
    // Both sides must be even, or the halves below would not split the sheet into four equal
    // frames.
    ASSERT_EQ(sheet->width() % 2, 0);
    ASSERT_EQ(sheet->height() % 2, 0);
    const int hw = sheet->width() / 2, hh = sheet->height() / 2;
    // Texture rectangles of 0.5 x 0.5 with v up: (0, 0.5) front, (0.5, 0.5) turning,
    // (0, 0) edge, (0.5, 0) turning back.
    Painted front = PaintedIn(*sheet, 0, hh, hw, 2 * hh);
    Painted turning = PaintedIn(*sheet, hw, hh, 2 * hw, 2 * hh);
    Painted edge = PaintedIn(*sheet, 0, 0, hw, hh);
    Painted back = PaintedIn(*sheet, hw, 0, 2 * hw, hh);
    for (const Painted* p : {&front, &turning, &edge, &back})
        EXPECT_GT(p->pixels, hw * hh / 20);
    // One less than the number of columns spanned, which does not matter as widths are only
    // compared with each other. Taking the difference also cancels the offset of the frames on the
    // right.
    auto width = [](const Painted& p) { return p.maxX - p.minX; };
    EXPECT_GT(width(front), width(turning));
    EXPECT_GT(width(turning), width(edge));
    EXPECT_EQ(width(turning), width(back));
    // Frames keep clear of the quarter borders, so bilinear sampling never bleeds between them.
    for (int i = 0; i < sheet->width(); ++i) {
        // One index walks the middle row and the middle column, which takes the sheet to be
        // square. These are the first lines of the upper and of the right-hand frames.
        EXPECT_LT(sheet->GetPixel32(i, hh).a, 8);
        EXPECT_LT(sheet->GetPixel32(hw, i).a, 8);
    }
}

// Borders x and z are taken from the width, y and w from the height. Each pair must leave a middle
// part to stretch: in a picture 64 wide, borders of 20 and 20 leave 24.
TEST_F(ContentSpritesPanel, NineSliceBordersFitTheirPictures) {
    for (const char* path :
         {paths::BUTTON_GREEN, paths::CARD, paths::LEVEL_BADGE, paths::BAR_BACK, paths::TARGET_FRAME}) {
        auto s = Resources::Load<Sprite>(path);
        ASSERT_TRUE(s) << path;
        EXPECT_GT(s->border.x, 0) << path;
        EXPECT_LT(s->border.x + s->border.z, s->rect.width) << path;
        EXPECT_LT(s->border.y + s->border.w, s->rect.height) << path;
    }
}

}  // namespace
