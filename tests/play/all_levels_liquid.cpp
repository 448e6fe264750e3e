// The mould box holds the liquid on every level. The built-in player plays all the shipped levels
// as a careful person does (now and then a late release, which heaps the liquid over the tray);
// in every frame in which the box is shown, every drop of the flavours lies within the box: over
// its inner floor and between its walls, whether it is being poured, lies in the tray, or is
// thrown about by the freezing shake. Drops above the wall tops count as inside (the stream from
// the bottle falls into the open box); drops beside the box or under its floor do not.
//
// A run of every level takes a minute or two, so this is a program of its own, started early in
// a parallel run.

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "content/meshes/prop_meshes.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_emitter_component.hpp"
#include "engine/fluid/fluid_solver_component.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/making/mould_controller.hpp"
#include "game/scene/game_scene.hpp"
#include "play_fixture.hpp"

namespace playtest {

using engine::Vector3;
using game::G;

class PlayAllLevels : public PlayTest {
  protected:
    /// The box's root while it is shown, else nullptr.
    engine::GameObject* ShownBox() const {
        game::GameScene* scene = game::GameScene::instance.Get();
        game::MouldController* box = scene ? scene->mouldController.Get() : nullptr;
        return box && box->gameObject()->activeInHierarchy() ? box->gameObject() : nullptr;
    }

    /// Why the box-root point `p` lies outside the box (empty when it is inside).
    static std::string Outside(Vector3 p) {
        if (p.y < 0) return "under the floor";
        if (std::fabs(p.x) > content::MOULD_BOX_INNER_HALF_LENGTH) return "beyond an end wall";
        if (std::fabs(p.z) > content::MOULD_BOX_INNER_HALF_WIDTH) return "beyond a side wall";
        return "";
    }

    /// Notes, per level, the first drop of the flavours found outside the shown box.
    void CheckTheDrops() {
        game::GameManager* manager = gm();
        engine::GameObject* box = ShownBox();
        if (!manager || !box || !manager->os || !manager->levelData) return;
        const engine::FluidEmitter* chocolate = nullptr;
        if (engine::GameObject* emitter = manager->chocolateEmitter.Get())
            if (auto* component = emitter->GetComponent<engine::FluidEmitterComponent>())
                chocolate = component->emitter().get();
        const engine::FluidSolver& fluid = manager->os->solver();
        ++framesLooked;
        for (size_t i = 0; i < fluid.ParticleCount(); ++i) {
            if (chocolate && fluid.ParticleEmitter(i) == chocolate) continue;
            Vector3 p = box->transform()->InverseTransformPoint(fluid.ParticlePosition(i));
            std::string why = Outside(p);
            if (why.empty()) continue;
            const int level = manager->levelData->id;
            if (!escapes.count(level)) {
                std::ostringstream note;
                note << "level " << level << ", phase " << game::GamePhaseName(manager->gp) << ": drop " << i
                     << " of " << fluid.ParticleCount() << " " << why << " at box (" << p.x << ", " << p.y
                     << ", " << p.z << ")";
                escapes[level] = note.str();
            }
            return;
        }
    }

    std::map<int, std::string> escapes;
    long framesLooked = 0;
};

TEST_F(PlayAllLevels, NoDropOfTheFlavoursEverLeavesTheShownBox) {
    const int levels = static_cast<int>(G::dc().gd->levelDatasDict.size());
    ASSERT_GT(levels, 0);
    Boot();
    game::AutoPlayer player(host, game::AutoSkill::Good, 5);
    // A careful player fails a level now and then and plays it again; every level is served in
    // the end.
    ASSERT_TRUE(player.PlayUntil(
        [&] {
            CheckTheDrops();
            return SavedInt(G::GAME_LEVEL, 1) > levels;
        },
        120.0f * static_cast<float>(levels)))
        << player.error() << " (at level " << SavedInt(G::GAME_LEVEL, 1) << ")";
    EXPECT_GT(framesLooked, 0);
    for (const auto& [level, note] : escapes)
        ADD_FAILURE() << note;
}

}  // namespace playtest
