#include <gtest/gtest.h>

#include <string>

#include "content/lolly_catalog.hpp"
#include "content/meshes/mould_meshes.hpp"
#include "content/meshes/region_layout.hpp"
#include "engine/core/resources.hpp"
#include "game/data/data_center.hpp"
#include "game/data/data_manager.hpp"
#include "game/data/g.hpp"
#include "game/data/game_data.hpp"
#include "game/data/region_record.hpp"

namespace {

using content::LollyShapeId;

/// A configuration of moulds only, parsed as the game parses its file.
std::shared_ptr<game::GameData> Moulds(const std::string& models) {
    std::string error;
    auto json = game::DataManager::ParseJson("{\"popsicleModels\": [" + models + "]}", "test", &error);
    EXPECT_TRUE(json) << error;
    auto gd = game::DataManager::MapDocument<game::GameData>(*json, "test", &error);
    EXPECT_TRUE(gd) << error;
    gd->Init();
    return gd;
}

std::string Model(int id, const std::string& name, const std::string& param) {
    return "{\"id\": " + std::to_string(id) + ", \"modelName\": \"" + name + "\", \"param_\": \"" + param +
           "\"}";
}

TEST(ContentLollyCatalog, NamedShapesWinAndOthersFollowTheirPlace) {
    auto gd = Moulds(Model(1, "Model1", "0;0;1;2;a") + "," + Model(2, "Heart", "0;0;1;2;a") + "," +
                     Model(3, "Model3", "0;0;1;2;a") + "," + Model(4, "Model1", "0;0;1;2;a"));
    struct Case {
        const char* name;
        LollyShapeId shape;
    };
    const Case cases[] = {
        {"Model1", LollyShapeId::RoundBar},   // first place; its second record shares the first's shape
        {"Heart", LollyShapeId::Heart},       // named after a shape, whatever its place
        {"Model3", LollyShapeId::Heart},      // third place
        {"Unknown", LollyShapeId::RoundBar},  // not configured: the first shape
        {"Star", LollyShapeId::Star},         // not configured but named after a shape
    };
    for (const Case& c : cases)
        EXPECT_EQ(content::LollyShapeForModel(*gd, c.name), c.shape) << c.name;
    EXPECT_EQ(content::MouldShapeAt("Model9", 7), LollyShapeId::Rocket);  // wraps round the six shapes
}

TEST(ContentLollyCatalog, PicturesShowTheMouldsOwnShapeAndRegionCuts) {
    auto gd = Moulds(Model(1, "Model1", "2;-0.2,0.2,0.5;1,1,1;2;a,b,c") + "," +
                     Model(2, "Model2", "0;0.2;1;2;a") + "," + Model(3, "Model3", "broken"));
    content::SpriteCatalog catalog = content::LollyCatalog(*gd);
    ASSERT_EQ(catalog.moulds.size(), 3u);

    // Three regions: the two cuts of the mould body and region map, as rising heights.
    const content::MouldArt& three = *catalog.FindMould("Model1");
    const content::Outline& roundBar = content::LollyOutline(LollyShapeId::RoundBar);
    EXPECT_EQ(three.outline, roundBar);
    content::MouldRegionSet set = content::MakeRegionSet(LollyShapeId::RoundBar, 3);
    content::Box2 bounds = engine::BoundsOf(roundBar);
    ASSERT_EQ(three.regionBorders.size(), 2u);
    ASSERT_EQ(set.cutsY.size(), 2u);
    // cutsY descend (region 0 is the top band); the borders rise.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(three.regionBorders[i], (set.cutsY[1 - i] - bounds.min.y) / bounds.size().y, 1e-4f) << i;

    const content::MouldArt& one = *catalog.FindMould("Model2");
    EXPECT_EQ(one.outline, content::LollyOutline(LollyShapeId::Rocket));
    EXPECT_TRUE(one.regionBorders.empty());
    // A record that does not parse still gets its picture, split by equal area when drawn.
    EXPECT_EQ(catalog.FindMould("Model3")->outline, content::LollyOutline(LollyShapeId::Heart));
    EXPECT_TRUE(catalog.FindMould("Model3")->regionBorders.empty());
    EXPECT_TRUE(catalog.Problems().empty());
}

TEST(ContentLollyCatalog, ShippedMouldsAgreeWithTheirRecords) {
    engine::Resources::SetAssetRoot(engine::Resources::DefaultAssetRoot());
    ASSERT_TRUE(game::G::dc().Load());
    const game::GameData& gd = *game::G::dc().gd;
    content::SpriteCatalog catalog = content::LollyCatalog(gd);
    for (const auto& model : gd.popsicleModels) {
        std::optional<game::RegionRecord> record = game::RegionRecord::Parse(model->param_);
        ASSERT_TRUE(record) << model->modelName;
        LollyShapeId shape = content::LollyShapeForModel(gd, model->modelName);
        content::MouldRegionSet set = content::MakeRegionSet(shape, record->regionCount());
        // The record's layout is the region count's, and each pour lands in its own region.
        EXPECT_EQ(record->type, set.layout) << model->modelName;
        ASSERT_EQ(record->emitterPosX.size(), set.regions.size()) << model->modelName;
        for (size_t k = 0; k < set.regions.size(); ++k) {
            EXPECT_NEAR(record->emitterPosX[k], set.regions[k].pourX, 0.002f) << model->modelName << " " << k;
            EXPECT_GE(record->emitterPosX[k], set.regions[k].mouldLow) << model->modelName << " " << k;
            EXPECT_LE(record->emitterPosX[k], set.regions[k].mouldHigh) << model->modelName << " " << k;
        }
        // A region's pour time is how long its emitter takes to pour the region's volume.
        for (size_t k = 0; k < set.regions.size(); ++k) {
            bool own = !model->emitterSpeeds.empty();
            float speed = own ? model->emitterSpeeds[k] : gd.userControl.globalEmitterSpeed;
            float radius = own ? model->emitterSizes[k] : gd.userControl.globalEmitterSize;
            float volume = set.regions[k].area * content::LOLLY_DEPTH;
            float flow = speed * 3.14159265f * radius * radius;
            EXPECT_NEAR(record->emitterTimes[k], volume / flow, 0.03f) << model->modelName << " " << k;
        }
        EXPECT_EQ(catalog.FindMould(model->modelName)->regionBorders.size() + 1, set.regions.size());
    }
}

}  // namespace
