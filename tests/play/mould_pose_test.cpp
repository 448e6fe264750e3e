// Where the mould, the bottle, the flavour icons, the stick and the lolly stand from the pours to
// the opening, played through the panel and the finger: the pours land on their regions, each
// icon is on its region's side, and opening the mould turns nothing.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/lolly_catalog.hpp"
#include "content/meshes/mould_meshes.hpp"
#include "content/meshes/prop_meshes.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/button.hpp"
#include "game/data/region_record.hpp"
#include "game/making/mould_controller.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"
#include "play_fixture.hpp"

namespace playtest {

namespace {
// Levels of the shipped configuration without toppings or dip: a two-region round bar and a
// three-region rocket.
constexpr int TWO_REGION_LEVEL = 4;
constexpr int THREE_REGION_LEVEL = 10;
/// Half the width of a flavour icon's pin (110 canvas units, pixels at the test's screen size).
constexpr float ICON_HALF_WIDTH = 55;
}  // namespace

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using game::G;
using game::GamePhase;

class PlayMouldPose : public PlayTest {
  protected:
    game::TapPanel* panel() const { return gm()->tapPanel.Get(); }
    game::GameScene* scene() const { return game::GameScene::instance.Get(); }
    bool Shown(engine::GameObject* object) const { return object && object->activeInHierarchy(); }
    Transform* Mould() const { return gm()->modelObj->transform(); }
    Vector3 OnScreen(Vector3 world) const { return engine::Camera::main()->WorldToScreenPoint(world); }
    /// A point on the mould's top face at mould x.
    Vector3 MouldTop(float x) const { return Mould()->TransformPoint({x, content::MOULD_TRAY_HEIGHT, 0}); }

    /// Boots `level`, opens the box and picks the right mould; the icons are then placed.
    void ChooseTheMould(int level) {
        SetSavedLevel(level);
        Boot();
        ASSERT_NO_FATAL_FAILURE(TapTheBoxOpen());
        ASSERT_NO_FATAL_FAILURE(ClickMould(MouldButton()));
        ASSERT_TRUE(WaitUntil([&] { return FlavourButtonsShown(); }, 3));
        ASSERT_TRUE(gm()->modelObj);
    }
    bool FlavourButtonsShown() const {
        engine::GameObject* buttons = panel()->EmitterButtons.Get();
        if (!Shown(buttons)) return false;
        for (Transform* button : buttons->transform()->children())
            if (!button->gameObject()->activeInHierarchy()) return false;
        return true;
    }
    std::vector<int> Order() const { return *game::ParseIntList(SavedString(G::GAME_CUR_TASTE)); }
    /// The regions of the chosen mould's record, as its body lays them out.
    content::MouldRegionSet Regions() const {
        const game::PopsicleModel& model = *G::dc().gd->popsicleModelsDict.Find(gm()->levelData->modelId);
        std::optional<game::RegionRecord> record = game::RegionRecord::Parse(model.param_);
        return content::MakeRegionSet(content::LollyShapeForModel(model.modelName), record->regionCount());
    }
    /// Clicks the button of flavour `id`; the bottle then slides over the next region.
    void PickFlavour(int id) {
        std::string wanted = G::dc().gd->popsiclesDict.Find(id)->popsicleTasteName;
        int button = -1;
        for (int i = 0; i < 3 && button < 0; ++i)
            if (SavedString((std::string(G::GAME_TASTE_WATER) + std::to_string(i)).c_str()) == wanted)
                button = i;
        ASSERT_GE(button, 0);
        ASSERT_TRUE(Click("TapPanel/EmitterButtons/" + std::to_string(button)));
        ASSERT_TRUE(WaitForPhase(GamePhase::PourWater, 1));
    }
    /// Pours every region with its flavour; `atPour` looks at the rig once it is in place.
    void PourEveryRegion(const std::function<void(size_t)>& atPour) {
        std::vector<int> order = Order();
        for (size_t pour = 0; pour < order.size(); ++pour) {
            PickFlavour(order[pour]);
            if (HasFatalFailure()) return;
            atPour(pour);
            Hold(ScenePoint(), gm()->EmitterTimes[pour] + 0.1f);
            ASSERT_EQ(phase(), GamePhase::Waiting);
            if (pour + 1 < order.size()) {
                host.RunSeconds(1.0f);
                ASSERT_TRUE(WaitUntil([&] { return FlavourButtonsShown(); }, 1));
            }
        }
    }
};

/// Each pour's stream falls from over its own region, and each flavour icon lies on the side of
/// the mould where its region is, in the regions' order from left to right.
class PlayMouldPoseRegions : public PlayMouldPose, public ::testing::WithParamInterface<int> {};

TEST_P(PlayMouldPoseRegions, EachPourFallsOnItsRegionAndEachIconSitsOnItsRegionsSide) {
    ChooseTheMould(GetParam());
    if (HasFatalFailure()) return;
    content::MouldRegionSet regions = Regions();
    const size_t count = regions.regions.size();
    ASSERT_EQ(Order().size(), count);

    // The stick end is the screen's right, the lolly's top its left.
    float middle = OnScreen(MouldTop(0)).x;
    EXPECT_GT(OnScreen(MouldTop(content::MOULD_STICK_END_X)).x, middle + 100);

    Transform* icons = gm()->TasteInstructionParent->transform();
    ASSERT_EQ(static_cast<size_t>(icons->childCount()), count);
    std::vector<float> iconX, regionX;
    for (size_t k = 0; k < count; ++k) {
        iconX.push_back(icons->GetChild(static_cast<int>(k))->position().x);
        regionX.push_back(OnScreen(MouldTop(regions.regions[k].pourX)).x);
    }
    for (size_t k = 0; k < count; ++k) {
        SCOPED_TRACE("region " + std::to_string(k + 1));
        // The icons' offsets are a little short of the view's scale (230 canvas units a mould
        // unit, where the view shows about 300), so an icon overlaps its region's band without
        // always having its centre in it; never on the other side of the mould.
        float low = OnScreen(MouldTop(regions.regions[k].mouldLow)).x;
        float high = OnScreen(MouldTop(regions.regions[k].mouldHigh)).x;
        EXPECT_GT(iconX[k], std::min(low, high) - ICON_HALF_WIDTH);
        EXPECT_LT(iconX[k], std::max(low, high) + ICON_HALF_WIDTH);
        if (std::abs(regionX[k] - middle) > ICON_HALF_WIDTH) {
            EXPECT_EQ(iconX[k] > middle, regionX[k] > middle);
        }
        for (size_t j = k + 1; j < count; ++j)
            EXPECT_EQ(iconX[k] < iconX[j], regionX[k] < regionX[j]) << "and region " << j + 1;
    }

    PourEveryRegion([&](size_t pour) {
        const content::MouldRegion& region = regions.regions[pour];
        Vector3 outlet = Mould()->InverseTransformPoint(gm()->EmitterOutlet->transform()->position());
        EXPECT_NEAR(outlet.x, region.pourX, 1e-3) << "pour " << pour + 1;
        EXPECT_GT(outlet.x, region.mouldLow) << "pour " << pour + 1;
        EXPECT_LT(outlet.x, region.mouldHigh) << "pour " << pour + 1;
        EXPECT_NEAR(outlet.z, 0, 1e-3) << "pour " << pour + 1;
        EXPECT_GT(outlet.y, content::MOULD_TRAY_HEIGHT) << "pour " << pour + 1;
        Vector3 down = Mould()->InverseTransformDirection(gm()->EmitterOutlet->transform()->forward());
        EXPECT_LT(down.y, -0.999f) << "the stream runs straight down";
    });
}

INSTANTIATE_TEST_SUITE_P(Moulds, PlayMouldPoseRegions,
                         ::testing::Values(TWO_REGION_LEVEL, THREE_REGION_LEVEL));

TEST_F(PlayMouldPose, OpeningTurnsNothingAndTheLollyComesOutOfItsCavityWithTheStickIn) {
    ChooseTheMould(TWO_REGION_LEVEL);
    if (HasFatalFailure()) return;
    // The open lid leans back over the far wall, out of the view of the mould.
    game::MouldController* box = scene()->mouldController.Get();
    Transform* lid = box->lid->transform();
    const float freeEdge = 2 * content::MOULD_BOX_OUTER_HALF_WIDTH;
    Vector3 hinge = lid->position(), edge = lid->TransformPoint({0, 0, freeEdge});
    Vector3 centre = box->transform()->position();
    EXPECT_GT(hinge.z, centre.z + content::MOULD_BOX_INNER_HALF_WIDTH);
    EXPECT_GT(edge.z, hinge.z);
    EXPECT_GT(OnScreen(edge).y, OnScreen(hinge).y);

    PourEveryRegion([](size_t) {});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Shown(panel()->toAddSeasoningBtn ? panel()->toAddSeasoningBtn->gameObject() : nullptr);
        },
        2));
    host.RunSeconds(1.1f);  // the button's pop-in
    ASSERT_TRUE(Click("TapPanel/toAddSeasoningBtn"));
    ASSERT_EQ(phase(), GamePhase::CloseMould);

    // The stick waits beyond the stick end, on the screen's right, and slides in from there.
    Transform* stick = scene()->stick->transform();
    EXPECT_GT(OnScreen(stick->position()).x, OnScreen(MouldTop(content::MOULD_STICK_END_X)).x + 100);
    ASSERT_TRUE(WaitForPhase(GamePhase::Freezing, 2.5f));
    host.RunSeconds(1.0f);
    // Shut, the lid's plate lies on the tray in the mould's own frame.
    Transform* plate = box->libModel->transform()->GetChild(0);
    EXPECT_LT((plate->position() - Mould()->position()).Magnitude(), 1e-3f);
    EXPECT_LT(Quaternion::Angle(plate->rotation(), Mould()->rotation()), 0.1f);

    // Open in the middle of the good part, while the box shakes.
    float goodMiddle = (gm()->openMouldOriginValue + std::min(gm()->openMouldEndValue, 1.0f)) / 2;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return gm()->openMouldTimer / gm()->openMouldMaxTimer >= goodMiddle &&
                   Shown(panel()->FinishOpenBtn.Get());
        },
        gm()->openMouldMaxTimer + 1));
    Transform* shake = gm()->MouldShakePos.Get();
    Transform* anchor = scene()->popsiclePos.Get();
    const Quaternion shakeBefore = shake->rotation(), anchorBefore = anchor->rotation();
    const Quaternion stickBefore = stick->rotation();
    const Vector3 stickAt = stick->position();
    ASSERT_TRUE(Click("TapPanel/FinishOpenBtn"));
    ASSERT_EQ(phase(), GamePhase::FinishOpenMould);
    // The shake rolls the box by a degree at most; the opening puts it back and turns nothing.
    EXPECT_LT(Quaternion::Angle(shake->rotation(), shakeBefore), 1.5f);
    EXPECT_LT(Quaternion::Angle(anchor->rotation(), anchorBefore), 1.5f);
    EXPECT_LT(Quaternion::Angle(stick->rotation(), stickBefore), 1.5f);
    EXPECT_LT((stick->position() - stickAt).Magnitude(), 0.15f);

    // The lolly lies where it froze, in the cavity, and the stick is in it.
    game::PopsicleSetting* lolly = gm()->popsicle.Get();
    ASSERT_NE(lolly, nullptr);
    content::Pose inMould = content::LollyPoseInMould();
    EXPECT_LT((lolly->transform()->position() - Mould()->TransformPoint(inMould.position)).Magnitude(),
              1e-3f);
    EXPECT_LT(Quaternion::Angle(lolly->transform()->rotation(), Mould()->rotation() * inMould.rotation),
              0.1f);
    EXPECT_EQ(stick->parent(), lolly->transform());
    EXPECT_LT(stick->localPosition().Magnitude(), 1e-3f);
    EXPECT_LT(Quaternion::Angle(stick->localRotation(), Quaternion::identity()), 0.1f);

    // While the lid swings open, the box keeps still.
    const Quaternion boxOpen = box->transform()->rotation();
    for (int frame = 0; frame < 80; ++frame) {
        host.RunFrames(1);
        ASSERT_LT(Quaternion::Angle(box->transform()->rotation(), boxOpen), 1e-3f) << "frame " << frame;
    }
}

}  // namespace playtest
