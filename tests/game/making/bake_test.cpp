// Lolly texture baking: the region map's red channel picks each pixel's flavour colour, in pour
// order, and a one-pour lolly is tinted instead.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "content/content.hpp"
#include "content/engine_setup.hpp"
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

TEST(MakingBake, TwoPoursColourTheirRegionsAndLeaveTheRestWhite) {
    Texture2D map = MapOf({24, 12, 5, 33});
    auto baked = game::BakeRegionTexture(map, {RED, BLUE});
    ASSERT_EQ(baked->width(), 4);
    EXPECT_EQ(baked->format(), engine::TextureFormat::RGB24);
    EXPECT_EQ(baked->GetPixel32(0, 0), Color32::From(BLUE));  // region 2
    EXPECT_EQ(baked->GetPixel32(1, 0), Color32::From(RED));   // region 1
    EXPECT_EQ(baked->GetPixel32(2, 0), WHITE32);              // outside every region
    EXPECT_EQ(baked->GetPixel32(3, 0), WHITE32);              // region 3, never poured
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
    std::vector<int> reds;
    for (const Case& c : cases)
        reds.push_back(c.red);
    for (auto format : {engine::TextureFormat::RGB24, engine::TextureFormat::RGBA32}) {
        auto baked = game::BakeRegionTexture(MapOf(reds, format), colours);
        for (size_t i = 0; i < reds.size(); ++i) {
            Color32 want = cases[i].region == 0 ? WHITE32 : Color32::From(colours[cases[i].region - 1]);
            EXPECT_EQ(baked->GetPixel32(static_cast<int>(i), 0), want) << "red " << cases[i].red;
        }
    }
}

TEST(MakingBake, NoColoursLeaveEveryPixelWhite) {
    auto baked = game::BakeRegionTexture(MapOf({10, 20, 255}), {});
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(baked->GetPixel32(x, 0), WHITE32);
}

/// The real content with a level controller and a scene controller that never start: enough for
/// CreateTexture, which reads only saved keys, the pours and the chosen mould.
class MakingCreateTexture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::Reset();
        std::random_device rd;
        saveDir = std::filesystem::temp_directory_path() / ("frostmill-bake-" + std::to_string(rd()));
        std::filesystem::create_directories(saveDir);
        engine::Resources::SetAssetRoot(engine::Resources::DefaultAssetRoot());
        std::string error;
        ASSERT_TRUE(game::G::dc().LoadOrReport(&error)) << error;
        ASSERT_TRUE(engine::SaveStore::OpenDefault(saveDir, &error)) << error;
        content::InstallEngine({true, saveDir});
        content::RegisterContent();
        anchor = engine::GameObject::Create("popsiclePos")->transform();
        scene = engine::GameObject::Create("GameScene")->AddComponent<game::GameScene>();
        scene->popsiclePos = anchor;
        manager = engine::GameObject::Create("GameManager")->AddComponent<game::GameManager>();
    }
    void TearDown() override {
        engine::Runtime::Reset();
        content::ShutdownEngine();
        engine::SaveStore::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(saveDir, ec);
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
    /// Every map pixel of region k (1-based) has colours[k - 1] in `baked`, the others white.
    void ExpectBakedFrom(const Texture2D& map, const Texture2D& baked, const std::vector<Color>& colours) {
        ASSERT_EQ(map.width(), baked.width());
        ASSERT_EQ(map.height(), baked.height());
        int mismatches = 0, coloured = 0;
        for (int y = 0; y < map.height(); ++y)
            for (int x = 0; x < map.width(); ++x) {
                int region = map.GetPixel32(x, y).r / 10;
                bool inside = region >= 1 && region <= static_cast<int>(colours.size());
                Color32 want = inside ? Color32::From(colours[region - 1]) : WHITE32;
                coloured += inside;
                mismatches += !(baked.GetPixel32(x, y) == want);
            }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(coloured, map.width() * map.height() / 3);
    }

    std::filesystem::path saveDir;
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
