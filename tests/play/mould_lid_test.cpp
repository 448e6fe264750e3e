// The shut lid of the mould box covers whatever lies in the tray. A level with toppings is played
// by the built-in player up to the freezing; for as long as the lid stays shut, every topping
// piece (the whole box of its mesh) and every drop of the liquid (its centre and its radius up)
// lies in the lid's hollow: under the lid's inner surface and not through the lid itself, before
// the freezing shake and while it throws the liquid about (the box's walls and the lid hold it).

#include <cmath>
#include <string>
#include <vector>

#include "content/meshes/prop_meshes.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/mesh.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_renderer_component.hpp"
#include "engine/fluid/fluid_solver_component.hpp"
#include "engine/procedural/mesh_checks.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/making/mould_controller.hpp"
#include "game/scene/game_scene.hpp"
#include "play_fixture.hpp"

namespace playtest {

namespace {

using engine::Vector3;

using engine::mesh_checks::CrossRay;

}  // namespace

using game::G;
using game::GamePhase;

class PlayMouldLid : public PlayTest {
  protected:
    game::MouldController* box() const { return game::GameScene::instance.Get()->mouldController.Get(); }
    engine::Transform* lid() const { return box()->lid->transform(); }
    const engine::Mesh& LidMesh() const { return *box()->lid->GetComponent<engine::MeshRenderer>()->mesh; }
    bool LidShut() const {
        return engine::Quaternion::Angle(lid()->localRotation(), engine::Quaternion::identity()) < 0.05f;
    }

    /// Why the world point `world` is not covered by the shut lid with `room` to spare above it
    /// (empty when it is). Looked at in the lid's own frame, up its y axis (a little slanted, so
    /// that the ray does not run along the mesh's edges).
    std::string Uncovered(Vector3 world, float room) const {
        Vector3 p = lid()->InverseTransformPoint(world);
        const Vector3 up = Vector3(0.0071f, 1.0f, 0.0123f).Normalized();
        engine::mesh_checks::RayCrossings crossings = CrossRay(LidMesh(), p, up);
        if (crossings.count == 0) return "nothing of the lid above it";
        if (crossings.count % 2 == 1) return "inside the lid's shell";
        if (crossings.nearest < room)
            return "only " + std::to_string(crossings.nearest) + " below the lid's inner surface";
        return "";
    }

    /// Checks every topping piece (each corner of its mesh's box) and every drop of the liquid (its
    /// centre and its radius up); returns how many were looked at.
    size_t CheckItIsAllCovered(const std::string& when) {
        size_t looked = 0;
        for (const auto& handle : gm()->seasonings) {
            engine::GameObject* piece = handle.Get();
            if (!piece || !piece->activeInHierarchy()) continue;
            auto* renderer = piece->GetComponent<engine::MeshRenderer>();
            if (!renderer || !renderer->mesh) continue;
            engine::Bounds b = renderer->mesh->bounds();
            for (int corner = 0; corner < 8; ++corner) {
                Vector3 local((corner & 1) ? b.max.x : b.min.x, (corner & 2) ? b.max.y : b.min.y,
                              (corner & 4) ? b.max.z : b.min.z);
                Vector3 world = piece->transform()->TransformPoint(local);
                std::string why = Uncovered(world, 0);
                EXPECT_EQ(why, "") << when << ": topping piece " << piece->name << " at box y "
                                   << box()->transform()->InverseTransformPoint(world).y;
                if (!why.empty()) break;  // one corner tells
            }
            ++looked;
        }
        const engine::FluidSolver& fluid = gm()->os->solver();
        const float radius = fluid.params().particleRadius;
        for (size_t i = 0; i < fluid.ParticleCount(); ++i) {
            Vector3 world = fluid.ParticlePosition(i);
            const std::string why = Uncovered(world, radius);
            EXPECT_EQ(why, "") << when << ": drop " << i << " at box y "
                               << box()->transform()->InverseTransformPoint(world).y;
            if (!why.empty()) break;  // one drop tells
            ++looked;
        }
        return looked;
    }

    game::AutoPlayer player{host, game::AutoSkill::Perfect, 99};
};

TEST_F(PlayMouldLid, EveryToppingPieceAndDropLiesUnderTheShutLidWhileItFreezes) {
    const game::GameData& gd = *G::dc().gd;
    int level = 0;
    for (int id = 1; id <= static_cast<int>(gd.levelDatasDict.size()) && level == 0; ++id)
        if (auto data = gd.levelDatasDict.Find(id); data && data->materialType != 0) level = id;
    ASSERT_GT(level, 0) << "no level with toppings";
    SetSavedLevel(level);
    Boot();
    ASSERT_TRUE(player.PlayUntil([&] { return phase() == GamePhase::Freezing && LidShut(); }, 60))
        << "stopped in phase " << game::GamePhaseName(phase());
    ASSERT_GT(gm()->seasonings.size(), 20u);
    ASSERT_GT(gm()->os->solver().ParticleCount(), 100u);

    // From the lid landing to its opening, every quarter of a second: the pieces and the liquid,
    // before the box shakes and while it does (the shake throws drops up against the lid).
    const engine::Vector3 still = gm()->MouldShakePos->localPosition();
    int moments = 0, shakingMoments = 0;
    float since = 0;
    ASSERT_TRUE(player.PlayUntil(
        [&] {
            if (phase() != GamePhase::Freezing || !LidShut() || HasFailure()) return true;
            if (since <= 0) {
                ++moments;
                const bool shaking = (gm()->MouldShakePos->localPosition() - still).Magnitude() > 1e-4f;
                if (shaking) ++shakingMoments;
                EXPECT_GT(CheckItIsAllCovered("moment " + std::to_string(moments)), 20u);
                since = 0.25f;
            }
            since -= STEP;
            return false;
        },
        30));
    EXPECT_GE(moments, 6) << "the lid stays shut for a second and a half at least";
    EXPECT_GE(shakingMoments, 2) << "the box shakes while it freezes";
}

// All of it under the shut lid, the liquid is not drawn from the lid's landing to its opening;
// the opening shows it again, a failed early one (on the unfrozen liquid) as well.
TEST_F(PlayMouldLid, TheLiquidIsNotDrawnUnderTheShutLidAndShowsAgainWhenItOpens) {
    SetSavedLevel(8);
    Boot();
    auto* fluid = engine::Camera::main()->GetComponent<engine::FluidRendererComponent>();
    ASSERT_NE(fluid, nullptr);
    ASSERT_TRUE(player.PlayUntil(
        [&] { return phase() == GamePhase::PourWater && gm()->os->solver().ParticleCount() > 100; }, 60));
    EXPECT_TRUE(fluid->isActiveAndEnabled()) << "the liquid shows while it is poured";
    ASSERT_TRUE(player.PlayUntil([&] { return phase() == GamePhase::Freezing && LidShut(); }, 60));
    ASSERT_TRUE(player.PlayUntil([&] { return !fluid->enabled(); }, 0.5f))
        << "still drawn under the shut lid";
    EXPECT_TRUE(LidShut());
    EXPECT_GT(gm()->os->solver().ParticleCount(), 100u) << "the liquid is still there, only not drawn";

    game::GameScene::instance.Get()->OpenMouldFail();
    EXPECT_TRUE(fluid->enabled()) << "an early opening shows the unfrozen liquid";
}

}  // namespace playtest
