#pragma once
// The scene controller of the game scene: the furniture, the mould box, the lolly anchor, and the
// stick and chocolate coat made for each level.

#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class ParticleRendererComponent;
}  // namespace engine

namespace game {

class MouldController;

class GameScene : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    static inline engine::Handle<GameScene> instance;

    bool isFail = false;
    // Scene data.
    engine::Handle<engine::GameObject> Environment;   // the room around the counter
    engine::Handle<engine::GameObject> desktop;       // the counter's top
    engine::Handle<engine::GameObject> singleLight;   // the main light, put back when the room returns
    engine::Handle<engine::GameObject> zhuobu;        // (桌布) the table cloth
    engine::Handle<engine::Transform> g1, g2;         // two points of the chocolate's surface line in the dip
    engine::Handle<engine::Transform> popsiclePos;    // the lolly's anchor (it hangs there in the dip)
    engine::Handle<MouldController> mouldController;  // the mould box
    // Run time.
    engine::Handle<engine::GameObject> sauce;  // the chocolate coat of the chosen mould, hidden until dipped
    engine::Handle<engine::GameObject> stick;  // the stick, waiting beside the mould until it is pushed in
    engine::Handle<engine::GameObject> extraSauce;  // the coat cut at the dip line: what shows
    // Tuning.
    float mouldUpTime = 1.5f;
    std::vector<engine::Color> cameraBackground = {{0.254902f, 0.4862745f, 0.9137255f, 1},
                                                   {0.9294118f, 0.9176471f, 0.4431373f, 1},
                                                   {0.9490196f, 0.7019608f, 0.2627451f, 1},
                                                   {0.9568627f, 0.4352941f, 0.3490196f, 1},
                                                   {0.4941176f, 0.372549f, 1.0f, 1}};
    int rnd = 0;  // the level's background colour, an index into `cameraBackground`

    void Awake() override;
    /// Prepares the scene for the level: box shut, stick waiting, table cloth coloured.
    void OnInit();
    void LoadStick();
    /// Plain background of the level's colour instead of the room (from mould choice to serving).
    void EnterSoildColor();
    /// Back to the room: the table cloth returns, then the surroundings and the light (the desk
    /// stays hidden until the scene is loaded again).
    void ExitSoildColor();
    void RandomCameraBackgroundColor();
    /// Creates the chocolate coat of the chosen mould under the anchor, hidden; it becomes `sauce`.
    void LoadSauce();
    /// The main camera's fluid renderer draws exactly these particle renderers from now on.
    void MainCameraAddParticle(
        const std::vector<engine::Handle<engine::ParticleRendererComponent>>& targetParticleLst);
    /// Whether the main camera draws the liquid (it does again whenever it is given particles or
    /// the lid opens): not while the shut lid hides all of it.
    void ShowLiquid(bool shown);
    /// Turns the lid open by -120 degrees about x over `mouldUpTime`; returns the tween so that the
    /// caller can name it and keep it for playing backwards. The liquid shows from its start.
    engine::Tween OpenMouldBase(std::function<void()> callback = {});

    // ---- Failure presentation (scene/game_scene_fail.cpp) ----
    /// An opening before the good part of the window: the shake stops, the failure panel shows,
    /// the lid opens on the unfinished lolly and the customer is shocked.
    void OpenMouldFail();

    // ---- Chocolate dip (scene/game_scene_dip.cpp) ----
    /// Cuts the coat at the dip line (the line through g1 and g2): the part below it becomes
    /// `extraSauce`, a new object under `parent`, and the whole coat is hidden. A coat that cannot
    /// be cut is logged as an error and leaves `extraSauce` as it was.
    void CuiPiCutOff(engine::Transform* parent);
};

}  // namespace game
