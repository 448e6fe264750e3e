/*
 * Tests ModelController, which shows one of a mould's region sets, reports the cuts between
 * regions and hides the highlights on start. Most tests use a small mould built by hand with known
 * cuts; the last one loads each configured mould's prefabs and compares them with its region
 * record. The fixture first loads the index scene and runs a frame, so GameManager and the
 * configured data are in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_collider_component.hpp"
#include "engine/platform/headless_host.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/data/region_record.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/model_controller.hpp"
#include "game/making/region_segment.hpp"
#include "support/game_boot.hpp"

using namespace game;
using engine::GameObject;
using engine::SaveStore;

namespace {

class ModelControllerTest : public testsupport::GameBoot {
  protected:
    void SetUp() override {
        GameBoot::SetUp();
        engine::SceneManager::LoadSceneImmediate(Scenes::INDEX_SCENE);
        host.RunFrames(1);
        ASSERT_NE(GameManager::instance.Get(), nullptr);
    }

    /// A mould root with three region sets (cuts on 1 and 2) and two highlights.
    ModelController* HandMadeMould() {
        GameObject* root = GameObject::Create("mould");
        auto* controller = root->AddComponent<ModelController>();
        controller->region0 = GameObject::Create("region0", root->transform());
        controller->region1 = GameObject::Create("region1", root->transform());
        controller->region2 = GameObject::Create("region2", root->transform());
        // region0 gets no RegionSegment, so the type 0 layout has no cuts of its own;
        // GetActiveRegionCuts then answers {0.0f}, not an empty list.
        controller->region1->AddComponent<RegionSegment>()->cuts = {0.1f};
        controller->region2->AddComponent<RegionSegment>()->cuts = {-0.2f, 0.3f};
        controller->gaoliangParent = GameObject::Create("gaoliangParent", root->transform());
        GameObject::Create("a", controller->gaoliangParent->transform());
        GameObject::Create("b", controller->gaoliangParent->transform());
        return controller;
    }

    // Flags are in the order region0, region1, region2, so type 2 reads {false, false, true}.
    static std::vector<bool> Shown(ModelController* c) {
        return {c->region0->activeSelf(), c->region1->activeSelf(), c->region2->activeSelf()};
    }

    engine::HeadlessHost host{false};
};

TEST_F(ModelControllerTest, RegionTypeShowsExactlyOneSetAndRemembersTheLastPositiveType) {
    ModelController* mould = HandMadeMould();
    struct Case {
        int type;
        std::vector<bool> shown;
        int remembered;
        std::vector<float> cuts;
    };
    // The rows share one mould and depend on their order. Cuts follow the remembered type, not the
    // visible set: after type 2, going back to 0 shows region0 but still returns {-0.2, 0.3},
    // whereas the first row returns {0.0} because no positive type was set yet.
    const Case cases[] = {
        {0, {true, false, false}, 0, {0.0f}},
        {2, {false, false, true}, 2, {-0.2f, 0.3f}},
        {0, {true, false, false}, 2, {-0.2f, 0.3f}},  // 0 keeps the last positive type
        {1, {false, true, false}, 1, {0.1f}},
        {5, {false, false, false}, 5, {0.0f}},  // no such layout: nothing shown, no cuts
    };
    for (const Case& c : cases) {
        mould->SetRegionType(c.type);
        EXPECT_EQ(Shown(mould), c.shown) << "type " << c.type;
        EXPECT_EQ(mould->regionType(), c.remembered) << "type " << c.type;
        EXPECT_EQ(mould->GetActiveRegionCuts(), c.cuts) << "type " << c.type;
    }
}

TEST_F(ModelControllerTest, StartHidesEveryHighlight) {
    ModelController* mould = HandMadeMould();
    // The mould was added after the frame in SetUp, so its start happens in this one.
    host.RunFrames(1);
    for (engine::Transform* child : mould->gaoliangParent->transform()->children())
        EXPECT_FALSE(child->gameObject()->activeSelf()) << child->gameObject()->name;
}

TEST_F(ModelControllerTest, SetRegionSavesAndShowsTheRecordsLayout) {
    ModelController* mould = HandMadeMould();
    // The leading 2 is the layout type; the extra field at the end must not make parsing fail.
    std::optional<RegionRecord> record = RegionRecord::Parse("2;-0.4,0,0.5;1.2,1.1,1.3;2.5;x,y,z;ignored");
    ASSERT_TRUE(record);
    mould->SetRegion(*record);
    // The default of -1 differs from the expected 2, so a key that was never saved fails the
    // check.
    EXPECT_EQ(SaveStore::GetInt(G::POPSICLE_PROCEPURAL_INDEX, -1), 2);
    EXPECT_EQ(Shown(mould), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(mould->GetActiveRegionCuts(), (std::vector<float>{-0.2f, 0.3f}));
}

// Every configured mould's body matches its region record: the highlights carry the record's
// names, and each pour position lies inside its region of the shown layout.
TEST_F(ModelControllerTest, ConfiguredMouldsMatchTheirRegionRecords) {
    for (const auto& model : G::dc().gd->popsicleModels) {
        // Adds the mould's name to failure messages. A failed ASSERT below ends the whole test, so
        // moulds later in the list are then not checked.
        SCOPED_TRACE(model->modelName);
        const std::optional<RegionRecord>& record = model->region;
        ASSERT_TRUE(record) << model->regionError;
        GameObject* body = engine::Resources::Instantiate("ModelPrefab/" + model->modelName);
        ASSERT_NE(body, nullptr);
        ASSERT_NE(engine::Resources::Instantiate("ModelBPrefab/" + model->modelName), nullptr);
        ASSERT_NE(engine::Resources::Instantiate("SaucePrefab/" + model->modelName), nullptr);
        auto* mould = body->GetComponent<ModelController>();
        ASSERT_NE(mould, nullptr);
        EXPECT_NE(body->GetComponentInChildren<engine::FluidColliderComponent>(), nullptr);
        for (const std::string& name : record->highlightNames)
            EXPECT_NE(mould->gaoliangParent->transform()->Find(name), nullptr) << name;

        // n regions need n - 1 cuts, and the layout type equals that number: three regions mean
        // type 2.
        ASSERT_EQ(record->type, record->regionCount() - 1) << "layout type and region count disagree";
        mould->SetRegionType(record->type);
        std::vector<float> cuts = mould->GetActiveRegionCuts();
        // A single region has no inner boundary, but a layout without cuts reports {0.0f};
        // clearing it makes the count below come out as 0.
        if (record->type == 0) cuts.clear();
        ASSERT_EQ(static_cast<int>(cuts.size()), record->regionCount() - 1);
        for (int k = 0; k < record->regionCount(); ++k) {
            // The outer regions have a cut on one side only, so -10 and 10 stand in for the open
            // ends. With cuts {-0.2, 0.3} the ranges are -10 to -0.2, -0.2 to 0.3 and 0.3 to 10.
            // Both comparisons are strict, so a pour position exactly on a cut fails.
            float low = k == 0 ? -10.0f : cuts[k - 1];
            float high = k + 1 < record->regionCount() ? cuts[k] : 10.0f;
            EXPECT_GT(record->emitterPosX[k], low) << "region " << k;
            EXPECT_LT(record->emitterPosX[k], high) << "region " << k;
        }
    }
}

}  // namespace
