// The topping shaker rig, the effects of closing, freezing and opening, and the behaviour of the
// opening-time slider.
//
// The shaker's numbers (start, follow range, the pieces' start and resting heights) are in the
// rig's own space. The rig stands over the mould turned half round (yaw 180 against the mould's
// frame), so that the shaker waits off the screen's right and comes in from there, away from the
// bottle resting on the left. It is placed so that the lower resting height lands the pieces on
// the lolly's face in the open mould and the higher one leaves them above it, not touching: those
// are the pieces hidden when the mould opens.

#include "content/toppings_scene.hpp"

#include "content/meshes/lolly_meshes.hpp"
#include "content/meshes/mould_meshes.hpp"
#include "content/meshes/prop_meshes.hpp"
#include "content/mould_scene.hpp"
#include "content/primitives.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/transform.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/fx/particle_presets.hpp"
#include "engine/gui/image.hpp"
#include "engine/procedural/shared_mesh.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/mould_controller.hpp"
#include "game/making/mould_slider_controller.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::SharedMesh;
using engine::Transform;
using engine::Vector3;

namespace {

/// Soft white wisps rising off the whole tray when the lid opens, looping: big soft puffs rather
/// than a thin plume, so that it reads over the lolly and against the open lid.
void TraySteam(engine::ParticleEffect& e) {
    engine::ParticlePresets::ResetLook(e);
    e.duration = 2.0f;
    e.looping = true;
    e.startLifetime = {1.4f, 2.2f};
    e.startSpeed = {0.25f, 0.5f};
    e.startSize = {0.22f, 0.38f};
    e.spinSpeed = {-40, 40};
    e.startColor = {1, 1, 1, 0.7f};
    e.startColorAlt = {0.92f, 0.96f, 1.0f, 0.55f};
    e.acceleration = {0, 0.15f, 0};
    e.drag = 0.35f;
    e.maxParticles = 160;
    e.simulationSpace = engine::ParticleSpace::World;
    e.rateOverTime = 45;
    e.shape = engine::ParticleShape::Cone;
    e.shapeRadius = 0.55f;
    e.shapeAngle = 12;
    e.colorOverLifetime = {
        {0.0f, {1, 1, 1, 0}}, {0.15f, {1, 1, 1, 1}}, {0.6f, {1, 1, 1, 0.6f}}, {1.0f, {1, 1, 1, 0}}};
    e.sizeAtStart = 0.6f;
    e.sizeAtEnd = 2.6f;
    e.blend = engine::ParticleBlend::Alpha;
}

// In the rig's space (see GameManager's toppings): where the shaker waits and where the pieces
// start and rest, relative to the shaker.
const Vector3 SHAKER_WAITING{-10, 7, 0.25f};
constexpr float SHAKER_Y = 7, SHAKER_Z = 0.25f;
constexpr float PIECE_START_Y = 2.5f, PIECE_LOW_REST_Y = 1.08f;
constexpr float PIECE_MID_X = -0.185f, PIECE_MID_Z = 0.9f;
/// The follow range's middle over the lolly's middle (range -0.5 .. 0.7 with pieces -0.37 .. 0 of it).
constexpr float RIG_X_OFFSET = 0.05f;
/// How far above the lolly's face a resting piece's centre lies.
constexpr float PIECE_CLEARANCE = 0.02f;

void BuildShaker(game::GameManager* manager) {
    // The shaker's local x runs along the lolly, towards its top (mould -x).
    Pose rest = MouldRestPose();
    engine::Quaternion turned = rest.rotation * engine::Quaternion::Euler({0, 180, 0});
    float shakerY = MOULD_TRAY_HEIGHT + PIECE_CLEARANCE - PIECE_LOW_REST_Y;
    GameObject* rig = GameObject::Create("SeasoningRig");
    rig->transform()->SetPosition(
        rest.position + turned * Vector3{RIG_X_OFFSET, shakerY - SHAKER_Y, -SHAKER_Z - PIECE_MID_Z});
    rig->transform()->SetRotation(turned);

    GameObject* shaker = GameObject::Create("SeasoningParent", rig->transform());
    shaker->transform()->SetLocalPosition(SHAKER_WAITING);
    // The jar hangs cap down just above where the pieces appear.
    GameObject* jar = GameObject::Create("seasoningContainer", shaker->transform());
    jar->transform()->SetLocalPosition({PIECE_MID_X, PIECE_START_Y + 0.12f, PIECE_MID_Z});
    auto* renderer = jar->AddComponent<engine::MeshRenderer>();
    renderer->mesh = SharedMesh("Meshes/Shaker", [] { return MakeShaker(); });
    renderer->sharedMaterials = {ColorMaterial("shakerJar", {0.85f, 0.93f, 1.0f, 1}),
                                 ColorMaterial("shakerCap", {0.95f, 0.45f, 0.5f, 1})};
    // The label band round the jar, jolted together with it.
    GameObject* band = MakeBox("fixedSeasoning", shaker->transform(), {0.28f, 0.12f, 0.28f},
                               {1, 0.85f, 0.3f, 1}, {PIECE_MID_X, PIECE_START_Y + 0.42f, PIECE_MID_Z});
    // Held high over the tray, the shaker would throw its shadow far from where it seems to be, as
    // a square blot on the tray: it casts none.
    renderer->castShadows = false;
    band->GetComponent<engine::MeshRenderer>()->castShadows = false;
    manager->SeasoningParent = shaker;
    manager->seasoningContainer = jar;
    manager->fixedSeasoning = band;
}

GameObject* Effect(const std::string& name, Transform* parent, Vector3 localPosition, Vector3 scale,
                   void (*preset)(engine::ParticleEffect&)) {
    GameObject* object = GameObject::Create(name, parent);
    object->transform()->SetLocalPosition(localPosition);
    object->transform()->SetLocalScale(scale);
    preset(*object->AddComponent<engine::ParticleEffect>());
    return object;
}

void BuildEffects(game::GameManager* manager, Transform* box) {
    float top = MOULD_BOX_WALL_HEIGHT;
    // The lid landing: a ring of puffs round the box, once.
    GameObject* close =
        Effect("closeFx", box, {0, top, 0}, Vector3::one() * 0.8f, engine::ParticlePresets::Puff);
    close->SetActive(false);
    // Too late: a red glow over the box, pulsing.
    GameObject* late = Effect("guoZhaoHuoFx", box, {0, top + 0.3f, 0}, Vector3::one(),
                              [](engine::ParticleEffect& e) { engine::ParticlePresets::WarningGlow(e); });
    late->SetActive(false);
    // Freezing: cold sparkles round the shaking box.
    GameObject* shaking = Effect("douDongFx", box, {0, top * 0.5f, 0}, Vector3::one() * 1.2f,
                                 engine::ParticlePresets::Sparkles);
    shaking->SetActive(false);
    // Opening: the steam cloud; it grows from nothing when the lid opens.
    GameObject* fog = Effect("fogFx", box, {0, top, 0}, Vector3::one(), TraySteam);
    manager->closeFx = close;
    manager->guoZhaoHuoFx = late;
    manager->douDongFx = shaking;
    manager->fogFx = fog;
}

/// The slider's behaviour on the panel's slider, bound to its bands and marker by name.
void BindSlider(game::GameManager* manager) {
    game::TapPanel* panel = manager->tapPanel.Get();
    GameObject* slider = panel ? panel->OpenMouldSliderParent.Get() : nullptr;
    if (!slider) return;
    auto* controller = slider->GetComponent<game::MouldSliderController>();
    if (!controller) controller = slider->AddComponent<game::MouldSliderController>();
    auto image = [slider](const char* name) -> engine::Image* {
        Transform* child = slider->transform()->Find(name);
        return child ? child->gameObject()->GetComponent<engine::Image>() : nullptr;
    };
    if (!controller->greenTiao) controller->greenTiao = image("greenTiao");
    if (!controller->redTiao) controller->redTiao = image("redTiao");
    if (!controller->timeTiao) controller->timeTiao = image("timeTiao");
    if (!controller->goodImage) controller->goodImage = image("goodImage");
}

}  // namespace

void BuildToppingsAndFreezing(game::GameManager* manager, const MouldScene& mould) {
    BuildShaker(manager);
    if (mould.box) BuildEffects(manager, mould.box->transform());
    BindSlider(manager);
}

}  // namespace content
