// The game scene: the counter with the mould box, the customer's spot, the bottle rig, the
// cameras and light, and the main panel.

#include "content/customers_scene.hpp"
#include "content/dip_scene.hpp"
#include "content/mould_scene.hpp"
#include "content/panel_tree.hpp"
#include "content/prefabs.hpp"
#include "content/primitives.hpp"
#include "content/scene_exposure.hpp"
#include "content/scenes.hpp"
#include "content/sounds/audio_manager_object.hpp"
#include "content/toppings_scene.hpp"
#include "content/world_scene.hpp"
#include "engine/core/animator.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/resources.hpp"
#include "engine/gui/button.hpp"
#include "engine/gui/canvas.hpp"
#include "engine/gui/gui.hpp"
#include "engine/gui/image.hpp"
#include "engine/gui/rect_transform.hpp"
#include "engine/gui/text.hpp"
#include "game/customers/guests.hpp"
#include "game/data/check_content.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/emitter_parent_controller.hpp"
#include "game/making/mould_controller.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Gui;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {}  // namespace

// The order of the steps matters. The scene controller must exist before BuildDipScene, which
// searches the scene for it and builds nothing but an error message if there is none. The
// customers come before the dip as well, because the result camera and the burst are placed from
// their hand-over point.
void BuildIndexScene(engine::Scene&) {
    BuildAudioManager();

    // Camera and light.
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform()->SetPosition({0, 9.3f, -4.2f});
    // Pitched 20 degrees down, the middle of the view drops about 0.36 per unit of z: from 9.3 at
    // z = -4.2 it reaches about 7.8 at z = 0.
    cameraObject->transform()->SetEulerAngles({20, 0, 0});
    cameraObject->AddComponent<engine::Camera>();
    cameraObject->AddComponent<SceneExposure>();
    GameObject* lightObject = GameObject::Create("MainLight");
    lightObject->transform()->SetEulerAngles({50, -30, 0});
    auto* light = lightObject->AddComponent<engine::Light>();
    light->intensity = 0.95f;

    // The room.
    GameObject* environment = GameObject::Create("Environment");
    BuildWorld(environment->transform(), cameraObject);
    GameObject* desktop = MakeBox("desktop", nullptr, {6, 0.3f, 3}, {0.6f, 0.42f, 0.3f}, {0, 6.35f, 0});

    // The mould box, the lolly anchor, the bottle rig, the solver and the camera's start pose.
    MouldScene mouldScene = BuildMouldScene({cameraObject, lightObject, environment, desktop});
    // Looked up by name; with no such object the palette step is skipped.
    if (GameObject* scene = GameObject::Find("GameScene"))
        UsePastelPalette(scene->GetComponent<game::GameScene>());

    auto* manager = GameObject::Create("GameManager")->AddComponent<game::GameManager>();
    Panel panel = BuildPanel(manager);
    // Needs the finished panel: the mood bubble hangs on the tap panel's parent, and without a tap
    // panel no bubble is made.
    BuildCustomers(manager, panel);
    manager->MainLight = lightObject;
    manager->TasteInstructionParent = panel.tasteInstructionParent;
    manager->tapPanel = panel.tapPanel;
    WireMouldScene(manager, mouldScene);
    // manager->os must be set by now, since the chocolate's collider and emitter copy it.
    BuildDipScene(manager);
    BuildToppingsAndFreezing(manager, mouldScene);
    manager->previousLevelLength = game::PREVIOUS_LEVEL_LENGTH;
}

}  // namespace content
