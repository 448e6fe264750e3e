// Lolly texture baking: the region map's red channel picks each pixel's flavour colour, in pour
// order, and a one-pour lolly is tinted instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/content.hpp"
#include "content/engine_setup.hpp"
#include "content/lolly_prefabs.hpp"
#include "content/meshes/region_map.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/model_controller.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/scene/game_scene.hpp"
#include "support/game_boot.hpp"

namespace {

using engine::Color;
using engine::Color32;
using engine::Texture2D;

const Color RED{1, 0, 0, 1};
const Color BLUE{0, 0, 1, 1};
const Color32 WHITE32{255, 255, 255, 255};

/// A one-row map with the given red values (green and blue set to noise the bake must ignore).
Texture2D MapOf(const std::vector<int>& reds, engine::TextureFormat format = engine::TextureFormat::RGB24) {
    Texture2D map(static_cast<int>(reds.size()), 1, format);
    for (size_t x = 0; x < reds.size(); ++x)
        map.SetPixel32(static_cast<int>(x), 0, {static_cast<uint8_t>(reds[x]), 200, 77, 255});
    return map;
}

/// Where a baked colour lies between `from` (0) and `to` (1), by its projection on the segment.
float BlendOf(Color c, Color from, Color to) {
    engine::Vector3 d{to.r - from.r, to.g - from.g, to.b - from.b};
    engine::Vector3 p{c.r - from.r, c.g - from.g, c.b - from.b};
    return (p.x * d.x + p.y * d.y + p.z * d.z) / (d.x * d.x + d.y * d.y + d.z * d.z);
}

/// The colour the GPU reads at (u, v) for the texture's filter mode (the level-0 image).
Color Sample(const Texture2D& texture, float u, float v) {
    if (texture.filterMode == engine::FilterMode::Bilinear) return texture.GetPixelBilinear(u, v);
    return texture.GetPixel(static_cast<int>(std::floor(u * texture.width())),
                            static_cast<int>(std::floor(v * texture.height())));
}

/// A mipmap level as the GPU makes it: each texel the mean of a `factor` x `factor` block.
Texture2D Downsampled(const Texture2D& texture, int factor) {
    Texture2D level(texture.width() / factor, texture.height() / factor, engine::TextureFormat::RGB24);
    level.filterMode = texture.filterMode;
    for (int y = 0; y < level.height(); ++y)
        for (int x = 0; x < level.width(); ++x) {
            Color sum{0, 0, 0, 0};
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i)
                    sum = sum + texture.GetPixel(x * factor + i, y * factor + j);
            level.SetPixel(x, y, sum * (1.0f / float(factor * factor)));
        }
    return level;
}

/// The band edge of a two-region lolly as the screen shows it: the texture drawn turned by
/// `degrees` about the edge's middle at `pixelsPerTexel`, sampled once per screen pixel. For every
/// screen column the edge's height is where the blend from RED to BLUE crosses one half
/// (interpolated between pixels); the answer is the largest distance of those heights from their
/// least-squares line, in screen pixels. A straight edge drawn smoothly gives almost nothing; a
/// point-sampled one gives the half pixel of a stair-step.
float EdgeJaggedness(const Texture2D& texture, float edgeV, float degrees, float pixelsPerTexel) {
    const float angle = degrees * engine::Mathf::Deg2Rad;
    const float cs = std::cos(angle), sn = std::sin(angle);
    const int columns = 60, rows = 64;
    std::vector<float> xs, ys;
    for (int sx = 0; sx < columns; ++sx) {
        float previous = 0, previousY = 0;
        for (int sy = 0; sy < rows; ++sy) {
            // Screen offset from the edge's middle, turned back into texels.
            float dx = sx - columns / 2.0f, dy = sy - rows / 2.0f;
            float tx = (cs * dx + sn * dy) / pixelsPerTexel, ty = (-sn * dx + cs * dy) / pixelsPerTexel;
            float u = 0.5f + tx / texture.width(), v = edgeV + ty / texture.height();
            float t = BlendOf(Sample(texture, u, v), RED, BLUE);
            // Region 1 (RED) is the top band: the blend falls from BLUE to RED going up.
            float s = 1 - t;
            if (sy > 0 && previous < 0.5f && s >= 0.5f) {
                xs.push_back(float(sx));
                ys.push_back(previousY + (0.5f - previous) / (s - previous));
                break;
            }
            previous = s;
            previousY = float(sy);
        }
    }
    EXPECT_GT(xs.size(), size_t(columns * 3 / 4)) << "the edge was not found";
    if (xs.size() < 2) return 1e9f;
    double n = double(xs.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        sx += xs[i], sy += ys[i], sxx += xs[i] * xs[i], sxy += xs[i] * ys[i];
    }
    double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx), offset = (sy - slope * sx) / n;
    float worst = 0;
    for (size_t i = 0; i < xs.size(); ++i)
        worst = std::max(worst, float(std::fabs(ys[i] - (slope * xs[i] + offset))));
    return worst;
}

TEST(MakingBake, TwoPoursColourTheirRegionsAndTheOutsideTakesTheNearestColour) {
    // Two outside, region 2, outside, region 1, two outside, region 3 (never poured).
    Texture2D map = MapOf({0, 0, 25, 0, 15, 0, 0, 35});
    auto baked = game::BakeRegionTexture(map, {RED, BLUE});
    ASSERT_EQ(baked->width(), 8);
    EXPECT_EQ(baked->format(), engine::TextureFormat::RGB24);
    EXPECT_EQ(baked->filterMode, engine::FilterMode::Bilinear);
    const Color32 blue = Color32::From(BLUE), red = Color32::From(RED);
    const Color32 want[] = {blue, blue, blue, red, red, red, WHITE32, WHITE32};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(baked->GetPixel32(x, 0), want[x]) << "pixel " << x;
}

TEST(MakingBake, RegionBoundariesFollowStepsOfTen) {
    std::vector<Color> colours;
    for (int k = 0; k < game::MAX_REGIONS; ++k)
        colours.push_back({k / 25.0f, 1 - k / 25.0f, 0.5f, 1});
    struct Case {
        int red;
        int region;  // 0: white
    };
    const Case cases[] = {{0, 0},  {9, 0},  {10, 1},   {19, 1},   {20, 2},
                          {29, 2}, {30, 3}, {249, 24}, {250, 25}, {255, 25}};
    for (auto format : {engine::TextureFormat::RGB24, engine::TextureFormat::RGBA32})
        for (const Case& c : cases) {
            auto baked = game::BakeRegionTexture(MapOf({c.red}, format), colours);
            Color32 want = c.region == 0 ? WHITE32 : Color32::From(colours[c.region - 1]);
            EXPECT_EQ(baked->GetPixel32(0, 0), want) << "red " << c.red;
        }
}

TEST(MakingBake, NoColoursLeaveEveryPixelWhite) {
    for (const auto& reds : {std::vector<int>{10, 20, 255}, std::vector<int>{0, 5, 9}}) {
        auto baked = game::BakeRegionTexture(MapOf(reds), {});
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(baked->GetPixel32(x, 0), WHITE32);
    }
}

/// The shipped size of a two-region round bar's map.
std::shared_ptr<Texture2D> TwoBandMap() {
    return content::MakeRegionMap(content::LollyShapeId::RoundBar, 2, content::REGION_MAP_WIDTH,
                                  content::REGION_MAP_HEIGHT);
}

/// The map row just below the first row of region 1 (the top band) in the middle column.
int EdgeRow(const Texture2D& map) {
    const int x = map.width() / 2;
    for (int y = 0; y + 1 < map.height(); ++y)
        if (map.GetPixel32(x, y).r / 10 == 2 && map.GetPixel32(x, y + 1).r / 10 == 1) return y;
    return -1;
}

TEST(MakingBake, TheBandEdgeIsARampAcrossItsWholeWidth) {
    auto map = TwoBandMap();
    auto baked = game::BakeRegionTexture(*map, {RED, BLUE});
    const int edge = EdgeRow(*map);
    ASSERT_GT(edge, 2);
    for (int x = 0; x < map->width(); ++x) {
        if (map->GetPixel32(x, edge).r / 10 != 2 || map->GetPixel32(x, edge + 1).r / 10 != 1) continue;
        // Up the column from BLUE to RED: falling blend, two values between, the ends exact.
        float below = BlendOf(baked->GetPixel(x, edge - 1), RED, BLUE);
        float low = BlendOf(baked->GetPixel(x, edge), RED, BLUE);
        float high = BlendOf(baked->GetPixel(x, edge + 1), RED, BLUE);
        float above = BlendOf(baked->GetPixel(x, edge + 2), RED, BLUE);
        EXPECT_NEAR(below, 1, 0.01f) << "column " << x;
        EXPECT_NEAR(low, 2 / 3.0f, 0.02f) << "column " << x;
        EXPECT_NEAR(high, 1 / 3.0f, 0.02f) << "column " << x;
        EXPECT_NEAR(above, 0, 0.01f) << "column " << x;
    }
}

TEST(MakingBake, TheBandEdgeShowsNoStairStepsWhenTurnedAtAnySize) {
    auto map = TwoBandMap();
    auto baked = game::BakeRegionTexture(*map, {RED, BLUE});
    const float edgeV = (EdgeRow(*map) + 1.0f) / float(map->height());
    struct Case {
        int mipFactor;  // 1: the texture itself; 2, 4: the mipmap levels a small lolly reads
        float pixelsPerTexel;
    };
    for (Case c : {Case{1, 3.0f}, Case{1, 1.0f}, Case{2, 1.0f}, Case{4, 1.0f}})
        for (float degrees : {7.0f, 20.0f, -33.0f}) {
            Texture2D level = c.mipFactor == 1 ? *baked : Downsampled(*baked, c.mipFactor);
            EXPECT_LT(EdgeJaggedness(level, edgeV, degrees, c.pixelsPerTexel), 0.15f)
                << "mipmap 1/" << c.mipFactor << ", " << c.pixelsPerTexel << " pixels a texel, turned "
                << degrees << " degrees";
        }
}

TEST(MakingBake, SmallMipmapsOfTheLollyBringNoWhiteInAtTheOutline) {
    auto baked = game::BakeRegionTexture(*TwoBandMap(), {RED, BLUE});
    // RED, BLUE and their blends have no green: white from outside the outline would add some.
    for (int factor : {2, 4, 8, 16}) {
        Texture2D level = Downsampled(*baked, factor);
        int greenest = 0;
        for (int y = 0; y < level.height(); ++y)
            for (int x = 0; x < level.width(); ++x)
                greenest = std::max<int>(greenest, level.GetPixel32(x, y).g);
        EXPECT_EQ(greenest, 0) << "mipmap 1/" << factor;
    }
}

/// The real content with a level controller and a scene controller that never start: enough for
/// CreateTexture, which reads only saved keys, the pours and the chosen mould.
class MakingCreateTexture : public testsupport::GameBoot {
  protected:
    MakingCreateTexture() { engineSystems = true; }
    void SetUp() override {
        GameBoot::SetUp();
        anchor = engine::GameObject::Create("popsiclePos")->transform();
        scene = engine::GameObject::Create("GameScene")->AddComponent<game::GameScene>();
        scene->popsiclePos = anchor;
        manager = engine::GameObject::Create("GameManager")->AddComponent<game::GameManager>();
    }
    engine::Material* BodyMaterial() {
        game::PopsicleSetting* lolly = manager->popsicle.Get();
        if (!lolly || !lolly->Body()) return nullptr;
        return lolly->Body()->GetComponent<engine::MeshRenderer>()->material();
    }
    /// The region map of the mould Model1 as its record names it.
    std::shared_ptr<Texture2D> Model1Map() {
        return engine::Resources::Load<Texture2D>(
            "PopsiclePrefab/Textures/1" +
            std::to_string(engine::SaveStore::GetInt(game::G::POPSICLE_PROCEPURAL_INDEX, 0)));
    }
    /// Every map pixel of region k (1-based) whose neighbours are of region k or outside has
    /// colours[k - 1] in `baked`; one with another region beside it is a blend of the colours
    /// poured; the others take a poured colour too (the nearest region pixel's).
    void ExpectBakedFrom(const Texture2D& map, const Texture2D& baked, const std::vector<Color>& colours) {
        ASSERT_EQ(map.width(), baked.width());
        ASSERT_EQ(map.height(), baked.height());
        auto regionAt = [&](int x, int y) { return map.GetPixel32(x, y).r / 10; };
        int mismatches = 0, coloured = 0, blends = 0, whites = 0;
        for (int y = 0; y < map.height(); ++y)
            for (int x = 0; x < map.width(); ++x) {
                int region = regionAt(x, y);
                bool inside = region >= 1 && region <= static_cast<int>(colours.size());
                whites += baked.GetPixel32(x, y) == WHITE32;
                if (!inside) continue;
                ++coloured;
                bool edge = false;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) {
                        int other = regionAt(x + i, y + j);
                        edge |= other != 0 && other != region;
                    }
                blends += edge;
                if (!edge) mismatches += !(baked.GetPixel32(x, y) == Color32::From(colours[region - 1]));
            }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(whites, 0);
        EXPECT_GT(blends, 0);
        EXPECT_GT(coloured, map.width() * map.height() / 3);
    }

    engine::Transform* anchor = nullptr;
    game::GameScene* scene = nullptr;
    game::GameManager* manager = nullptr;
};

TEST_F(MakingCreateTexture, OnePourTintsTheLollyWithTheFlavourColour) {
    engine::SaveStore::SetString(game::G::GAME_MODEL_NAME, "Model1");
    manager->pickedColors = {RED};
    manager->pickedTasteColor = "0.2,0.4,0.6";
    manager->CreateTexture();
    ASSERT_TRUE(manager->popsicle);
    engine::Material* material = BodyMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->color(), (Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(material->mainTexture(), nullptr);
    EXPECT_FALSE(material->HasFloat("_TextureScale"));  // SetMaterialValue is for baked lollies only
    EXPECT_FALSE(manager->popsicle->gameObject()->activeSelf());
    EXPECT_EQ(manager->popsicle->transform()->parent(), anchor);
}

TEST_F(MakingCreateTexture, TwoPoursBakeTheRegionMapInPourOrder) {
    engine::SaveStore::SetString(game::G::GAME_MODEL_NAME, "Model1");
    engine::SaveStore::SetInt(game::G::POPSICLE_PROCEPURAL_INDEX, 1);
    manager->pickedColors = {RED, BLUE};
    manager->CreateTexture();
    engine::Material* material = BodyMaterial();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->mainTexture(), nullptr);
    EXPECT_EQ(material->mainTexture()->format(), engine::TextureFormat::RGB24);
    EXPECT_FLOAT_EQ(material->GetFloat("_TextureScale"), manager->popsicle->TextureScale);
    EXPECT_FLOAT_EQ(material->GetFloat("_ZScale"), manager->popsicle->ZScale);
    auto map = Model1Map();
    ASSERT_NE(map, nullptr);
    ExpectBakedFrom(*map, *material->mainTexture(), {RED, BLUE});
}

TEST_F(MakingCreateTexture, AMouldPouredFromTheOtherEndSwapsTheColourOrder) {
    engine::SaveStore::SetString(game::G::GAME_MODEL_NAME, "Model1");
    engine::SaveStore::SetInt(game::G::POPSICLE_PROCEPURAL_INDEX, 1);
    auto* model = engine::GameObject::Create("Model1")->AddComponent<game::ModelController>();
    model->needUpsideDown = true;
    manager->curModelCtrl = model;
    manager->pickedColors = {RED, BLUE};
    manager->CreateTexture();
    EXPECT_EQ(manager->pickedColors, (std::vector<Color>{BLUE, RED}));
    engine::Material* material = BodyMaterial();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->mainTexture(), nullptr);
    ExpectBakedFrom(*Model1Map(), *material->mainTexture(), {BLUE, RED});
}

TEST_F(MakingCreateTexture, AnEmptyMouldNameIsReportedAndMakesNoLolly) {
    manager->pickedColors = {RED, BLUE};
    manager->CreateTexture();
    EXPECT_FALSE(manager->popsicle);
}

}  // namespace
