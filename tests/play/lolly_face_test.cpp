// The served lolly shows its front to the player: the built-in player plays a level up to the
// serving, and through the show-off spin and at the hand-over the lolly's front (the face that lay
// up in the mould, where the toppings fell) points at the main camera, with every topping on it.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <ostream>
#include <string>

#include "engine/core/camera.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/transform.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/scene/game_scene.hpp"
#include "play_fixture.hpp"

namespace playtest {

using engine::Vector3;
using game::G;

/// A level to serve, and whether it has a dip.
struct FaceCase {
    int level;
    bool dip;
};

void PrintTo(const FaceCase& c, std::ostream* out) {
    *out << "level " << c.level << (c.dip ? ", dipped" : ", plain");
}

class PlayLollyFace : public PlayTest, public ::testing::WithParamInterface<FaceCase> {
  protected:
    game::PopsicleSetting* lolly() const { return gm()->popsicle.Get(); }
    engine::Transform* anchor() const { return game::GameScene::instance->popsiclePos.Get(); }

    /// The middle of the lolly's body, in world.
    Vector3 BodyMiddle() const {
        engine::GameObject* body = lolly()->Body();
        return body->transform()->TransformPoint(
            body->GetComponent<engine::MeshRenderer>()->mesh->bounds().center());
    }
    /// The lolly's front normal in world: the anchor's +y as it was when the lolly was put under
    /// the spin centre, carried along with the lolly since.
    Vector3 Front() const { return lolly()->transform()->TransformDirection(frontInLolly).Normalized(); }
    /// Cosine between the front normal and the direction from the lolly to the main camera.
    float FrontToCamera() const {
        Vector3 toCamera = engine::Camera::main()->transform()->position() - BodyMiddle();
        return Vector3::Dot(Front(), toCamera.Normalized());
    }

    /// Every topping piece on the lolly lies in front of its middle plane (the side that the
    /// camera sees while the front points at it).
    void ExpectToppingsInFront(const char* when) const {
        const Vector3 middle = BodyMiddle(), front = Front();
        for (const auto& handle : gm()->seasonings) {
            engine::GameObject* piece = handle.Get();
            if (!piece || !piece->activeInHierarchy()) continue;
            const Vector3 p = piece->transform()->position();
            EXPECT_GT(Vector3::Dot(p - middle, front), 0.0f) << piece->name << " " << when;
        }
    }

    Vector3 frontInLolly{};
};

TEST_P(PlayLollyFace, TheFrontAndItsToppingsFaceThePlayerThroughTheSpinAndAtTheHandOver) {
    const FaceCase c = GetParam();
    SetSavedLevel(c.level);
    Boot();
    if (HasFatalFailure()) return;
    ASSERT_EQ(gm()->levelData->sauceType != 0, c.dip);
    ASSERT_NE(gm()->levelData->materialType, 0) << "a level with toppings";
    game::AutoPlayer player(host, game::AutoSkill::Perfect, 5);
    auto spinning = [&] {
        return gm()->popsicle && gm()->popsicleCenter &&
               lolly()->transform()->parent() == gm()->popsicleCenter.Get();
    };
    ASSERT_TRUE(player.PlayUntil(spinning, 120)) << player.error();
    frontInLolly = lolly()->transform()->InverseTransformDirection(anchor()->up());

    int toppings = 0;
    for (const auto& piece : gm()->seasonings)
        if (piece && piece->activeInHierarchy() && piece->transform()->IsChildOf(lolly()->transform()))
            ++toppings;
    EXPECT_GT(toppings, 0) << "toppings stuck to the lolly";

    // The spin runs from 0.1 s to 2.1 s after the lolly is put under the spin centre.
    host.RunSeconds(0.1f);
    const float atStart = FrontToCamera();
    EXPECT_GT(atStart, 0.7f) << "at the spin's start";
    ExpectToppingsInFront("at the spin's start");
    float lowest = atStart, atMiddle = 0, turned = 0;
    bool onScreen = true;
    const int spinFrames = static_cast<int>(std::lround(2.0f / STEP));
    for (int frame = 1; frame <= spinFrames; ++frame) {
        host.RunFrames(1);
        lowest = std::min(lowest, FrontToCamera());
        turned = std::max(turned, engine::Quaternion::Angle(gm()->popsicleCenter->localRotation(),
                                                            engine::Quaternion::identity()));
        onScreen = onScreen && WhollyOnScreen(lolly()->Body());
        if (frame == spinFrames / 2) {
            atMiddle = FrontToCamera();
            ExpectToppingsInFront("in the middle of the spin");
        }
    }
    EXPECT_GT(atMiddle, 0.7f) << "in the middle of the spin";
    EXPECT_GT(lowest, 0.7f) << "somewhere in the spin";
    EXPECT_GT(turned, 179.0f) << "the lolly went round";
    EXPECT_TRUE(onScreen) << "the lolly stays on screen through the spin";

    // The hand-over: the camera back at its start view, the lolly in the customer's hand.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return (engine::Camera::main()->transform()->position() - gm()->origCameraPos).Magnitude() <
                   1e-4f;
        },
        1.5f));
    const float atHandOver = FrontToCamera();
    EXPECT_GT(atHandOver, 0.7f) << "at the hand-over";
    ExpectToppingsInFront("at the hand-over");
    EXPECT_TRUE(WhollyOnScreen(lolly()->Body())) << "the lolly in the hand is on screen";
    std::cout << "front to camera, level " << c.level << ": start " << atStart << ", middle " << atMiddle
              << ", lowest in the spin " << lowest << ", hand-over " << atHandOver << "\n";
}

// Every mould, on the first levels with toppings, plain and dipped.
INSTANTIATE_TEST_SUITE_P(Levels, PlayLollyFace,
                         ::testing::Values(FaceCase{7, false}, FaceCase{11, false}, FaceCase{16, false},
                                           FaceCase{20, false}, FaceCase{8, true}, FaceCase{13, true}),
                         [](const ::testing::TestParamInfo<FaceCase>& info) {
                             return std::string(info.param.dip ? "Dipped" : "Plain") + "Level" +
                                    std::to_string(info.param.level);
                         });

}  // namespace playtest
