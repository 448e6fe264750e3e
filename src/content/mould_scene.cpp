// The making corner of the game scene (see mould_scene.hpp for the layout).

#include <memory>
#include <string>

#include "content/meshes/lolly_meshes.hpp"
#include "content/meshes/prop_meshes.hpp"
#include "content/mould_scene.hpp"
#include "content/primitives.hpp"
#include "engine/core/animator.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_collider_component.hpp"
#include "engine/fluid/fluid_renderer_component.hpp"
#include "engine/fluid/fluid_solver_component.hpp"
#include "engine/gui/button.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/emitter_parent_controller.hpp"
#include "game/making/mould_controller.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr float CLOTH_THICKNESS = 0.012f;
/// The camera's pitch at the start; the opening move adds 26 degrees.
constexpr float CAMERA_START_PITCH = 20.0f;
constexpr float CAMERA_END_PITCH = CAMERA_START_PITCH + 26.0f;
const Vector3 CAMERA_MOVE{-0.05f, -1.2f, -2.88f};

/// A shared mesh made once per process (scene reloads reuse it).
template <typename Make>
std::shared_ptr<engine::Mesh> Cached(Make make) {
    static std::shared_ptr<engine::Mesh> mesh = std::make_shared<engine::Mesh>(make());
    return mesh;
}

GameObject* MeshObject(const std::string& name, Transform* parent, std::shared_ptr<engine::Mesh> mesh,
                       Color color) {
    GameObject* object = GameObject::Create(name, parent);
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->mesh = std::move(mesh);
    renderer->SetSharedMaterial(ColorMaterial(name, color));
    for (size_t s = 1; s < renderer->mesh->subMeshes.size(); ++s)
        renderer->sharedMaterials.push_back(ColorMaterial(name + "Trim", {0.85f, 0.85f, 0.88f}));
    return object;
}

/// The camera's start pose: chosen so that the opening move ends MOULD_VIEW_DISTANCE in front of
/// the mould's top face, looking at it.
void PlaceCamera(GameObject* camera) {
    Pose rest = MouldRestPose();
    Vector3 top = rest.position + Vector3{0, MOULD_TRAY_HEIGHT, 0};
    Vector3 endForward = Quaternion::Euler({CAMERA_END_PITCH, 0, 0}) * Vector3::forward();
    Vector3 end = top - endForward * MOULD_VIEW_DISTANCE;
    camera->transform()->SetPosition(end - CAMERA_MOVE);
    camera->transform()->SetEulerAngles({CAMERA_START_PITCH, 0, 0});
    if (!camera->GetComponent<engine::FluidRendererComponent>())
        camera->AddComponent<engine::FluidRendererComponent>();
}

/// A small glowing mark on the box, shown once a mould is placed.
GameObject* Marker(const std::string& name, Transform* box, Vector3 at) {
    GameObject* marker = MakeBox(name, box, {0.06f, 0.01f, 0.06f}, {1, 0.95f, 0.6f}, at);
    marker->SetActive(false);
    return marker;
}

/// The box's floor and walls as plain boxes for the liquid, so that what runs off the tray or is
/// shaken over its edge stays in the box. Plain boxes rather than the box's mesh: a drop in the
/// tray is far from all five, so they cost it five bound tests a sub-step where the mesh's grid
/// (the floor lies right under the tray) cost a lookup or two; the walls' rounded inner corners
/// are squared, which lets a drop in a corner lean a few hundredths into the rounding.
void SealTheBox(Transform* bottom, engine::FluidSolverComponent* solver) {
    const float length = MOULD_BOX_OUTER_HALF_LENGTH, width = MOULD_BOX_OUTER_HALF_WIDTH;
    const float wall = MOULD_BOX_WALL * 0.5f;
    // The walls run from the floor's underside to their tops.
    const float wallHalf = (MOULD_BOX_WALL_HEIGHT + MOULD_BOX_FLOOR) * 0.5f;
    const float wallY = (MOULD_BOX_WALL_HEIGHT - MOULD_BOX_FLOOR) * 0.5f;
    struct Slab {
        const char* name;
        Vector3 centre, half;
    };
    const Slab slabs[] = {
        {"floorSeal", {0, -MOULD_BOX_FLOOR * 0.5f, 0}, {length, MOULD_BOX_FLOOR * 0.5f, width}},
        {"rightWallSeal", {length - wall, wallY, 0}, {wall, wallHalf, width}},
        {"leftWallSeal", {wall - length, wallY, 0}, {wall, wallHalf, width}},
        {"farWallSeal", {0, wallY, width - wall}, {length, wallHalf, wall}},
        {"nearWallSeal", {0, wallY, wall - width}, {length, wallHalf, wall}},
    };
    for (const Slab& slab : slabs) {
        GameObject* seal = GameObject::Create(slab.name, bottom);
        seal->transform()->SetLocalPosition(slab.centre);
        auto* collider =
            seal->AddComponent<engine::FluidColliderComponent>(engine::FluidColliderShape::Box(slab.half));
        collider->friction = 0.1f;
        collider->solver = solver;
    }
}

}  // namespace

Pose MouldRestPose() {
    return {{0, DESK_TOP_Y + CLOTH_THICKNESS + MOULD_BOX_FLOOR, 0}, Quaternion::identity()};
}

MouldScene BuildMouldScene(const Room& room) {
    MouldScene made;
    PlaceCamera(room.camera);
    Pose rest = MouldRestPose();

    // The table cloth lies on the desk; stretching its local y runs it off into the distance.
    GameObject* cloth =
        MeshObject("zhuobu", nullptr, Cached([] { return MakeTableCloth(); }), Color::white());
    cloth->transform()->SetPosition({0, DESK_TOP_Y, -0.2f});
    cloth->transform()->SetEulerAngles({90, 0, 0});

    // The box: the shake anchor carries it, so the shake moves the whole box.
    GameObject* shake = GameObject::Create("MouldShakePos");
    shake->transform()->SetPosition(rest.position);
    shake->transform()->SetRotation(rest.rotation);
    made.shakePos = shake->transform();
    made.box = GameObject::Create("MouldBox", shake->transform());
    made.mould = made.box->AddComponent<game::MouldController>();
    made.mould->bottom = MeshObject("bottom", made.box->transform(),
                                    Cached([] { return MakeMouldBoxBottom(); }), {0.8f, 0.9f, 0.95f});
    // The lid is hinged along the far (+z) wall, so that it swings open away from the camera: a
    // hinge turned half round carries it, mirroring the lid's own frame (hinge on its -z side,
    // opening by -120 about its x) onto the far side. The lid's local rotation stays (0, 0, 0)
    // when shut, as the game sets it; the plate holder turns back, so that the lid plate lies in
    // the mould's frame over the cavity.
    const Quaternion halfTurn = Quaternion::Euler({0, 180, 0});
    GameObject* hinge = GameObject::Create("lidHinge", made.box->transform());
    hinge->transform()->SetLocalPosition(halfTurn * MouldBoxLidHinge());
    hinge->transform()->SetLocalRotation(halfTurn);
    GameObject* lid =
        MeshObject("lid", hinge->transform(), Cached([] { return MakeMouldBoxLid(); }), {0.7f, 0.85f, 0.95f});
    made.mould->lid = lid;
    GameObject* libModel = GameObject::Create("libModel", lid->transform());
    libModel->transform()->SetLocalPosition(MouldBoxLidPlateOffset());
    libModel->transform()->SetLocalRotation(halfTurn);
    made.mould->libModel = libModel;
    // The marks at the box's two ends: dianji1 on the screen's right, dianji2 on its left.
    made.dianji1 =
        Marker("dianji1", made.box->transform(), {MOULD_BOX_INNER_HALF_LENGTH, MOULD_BOX_WALL_HEIGHT, 0});
    made.dianji2 =
        Marker("dianji2", made.box->transform(), {-MOULD_BOX_INNER_HALF_LENGTH, MOULD_BOX_WALL_HEIGHT, 0});

    // The lolly anchor: the mould's frame at rest, so a lolly placed by LollyPoseInMould under it
    // lies in the cavity.
    GameObject* anchor = GameObject::Create("popsiclePos");
    anchor->transform()->SetPosition(rest.position);
    anchor->transform()->SetRotation(rest.rotation);
    made.popsiclePos = anchor->transform();
    // The dip line's two marks (placed by the dip step's content when it moves the bucket).
    GameObject* g1 = GameObject::Create("g1");
    GameObject* g2 = GameObject::Create("g2");
    g1->transform()->SetPosition(rest.position + Vector3{-1, -0.8f, 0});
    g2->transform()->SetPosition(rest.position + Vector3{1, -0.8f, 0});

    // The bottle rig in the mould's frame: local x is the mould's x, so a pour position is the
    // mould x of its region.
    GameObject* rail = GameObject::Create("EmitterRail");
    rail->transform()->SetPosition(rest.position);
    rail->transform()->SetRotation(rest.rotation);
    made.rig = GameObject::Create("EmitterParent", rail->transform());
    made.rig->transform()->SetLocalPosition({RIG_HOME_X, RIG_HEIGHT, 0});
    made.rig->AddComponent<game::EmitterParentController>();
    made.bottle =
        MeshObject("bottle", made.rig->transform(), Cached([] { return MakeBottle(); }), Color::white());
    made.bottle->AddComponent<engine::Animator>()->SetEnabled(false);
    made.outlet = GameObject::Create("EmitterOutlet", made.rig->transform());
    made.outlet->transform()->SetLocalEulerAngles({90, 0, 0});  // the stream runs down
    made.tagPos = GameObject::Create("emitterTagPos", made.rig->transform());
    made.tagPos->transform()->SetLocalPosition({0, 0.45f, 0});

    GameObject* solverObject = GameObject::Create("FluidSolver");
    made.solver = solverObject->AddComponent<engine::FluidSolverComponent>();
    made.solver->params.particleRadius = LIQUID_PARTICLE_RADIUS;
    made.solver->params.worldBox = {{-20, -5, -20}, {20, 25, 20}};
    // Shut, the lid keeps the liquid in: what the freezing shake throws up meets the lid's inside
    // and falls back into the tray. The grid is fine enough to hold the thin shell (two cells
    // across it); it is baked once per process, as the mesh is shared.
    auto* lidSeal = lid->AddComponent<engine::FluidColliderComponent>();
    lidSeal->meshOptions.cellSize = 0.5f * MOULD_BOX_LID_SHELL;
    lidSeal->friction = 0.1f;
    lidSeal->solver = made.solver;
    SealTheBox(made.mould->bottom->transform(), made.solver);

    auto* scene = GameObject::Create("GameScene")->AddComponent<game::GameScene>();
    scene->Environment = room.environment;
    scene->desktop = room.desktop;
    scene->singleLight = room.light;
    scene->zhuobu = cloth;
    scene->g1 = g1->transform();
    scene->g2 = g2->transform();
    scene->popsiclePos = made.popsiclePos;
    scene->mouldController = made.mould;
    return made;
}

void WireMouldScene(game::GameManager* manager, const MouldScene& scene) {
    manager->EmitterParent = scene.rig;
    manager->EmitterOutlet = scene.outlet;
    manager->emitterTagPos = scene.tagPos;
    manager->bottle = scene.bottle;
    manager->dianji1 = scene.dianji1;
    manager->dianji2 = scene.dianji2;
    manager->MouldShakePos = scene.shakePos;
    manager->os = scene.solver;
    manager->EmitterColor = ColorMaterial("EmitterColor", Color::white());
    manager->PopsicleColor = ColorMaterial("PopsicleColor", Color::white());
    manager->GrooveColor = ColorMaterial("GrooveColor", Color::white());
    manager->quadEmitter = ColorMaterial("quadEmitter", Color::white());

    // Mould and flavour buttons call the level controller with their index (unless the panel
    // already bound them).
    game::TapPanel* panel = manager->tapPanel.Get();
    if (!panel) return;
    engine::Handle<game::GameManager> target = manager;
    auto bind = [&](engine::GameObject* group, void (game::GameManager::*handler)(int)) {
        if (!group) return;
        for (int i = 0; i < group->transform()->childCount(); ++i) {
            auto* button = group->transform()->GetChild(i)->gameObject()->GetComponent<engine::Button>();
            if (!button || button->onClick.listenerCount() > 0) continue;
            button->onClick.AddListener([target, handler, i] {
                if (auto* live = target.Get()) (live->*handler)(i);
            });
        }
    };
    bind(panel->ModelButtons.Get(), &game::GameManager::ChooseModelButtonOnClick);
    bind(panel->EmitterButtons.Get(), &game::GameManager::ChooseWaterButtonOnClick);
}

}  // namespace content
