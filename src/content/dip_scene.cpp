// The chocolate corner. The lolly hangs upside down over the bucket (its width along world x, its
// thickness along z, 0.21 behind the anchor), and sinks into it while the finger is down.
//
// The chocolate: an opaque pool fills the bucket up to a little under the dip line, and a layer of
// fluid particles, poured in when the dip begins, lies on it, its top just under the line. The
// particles are kept in a round column over the pool (an inverted fluid collider, its floor the
// pool's surface), so they gather where the lolly goes in: the contact with the lolly body comes as
// the lolly meets the surface.

#include "content/dip_scene.hpp"

#include <memory>
#include <string>

#include "content/meshes/prop_meshes.hpp"
#include "content/mould_scene.hpp"
#include "content/primitives.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_collider_component.hpp"
#include "engine/fluid/fluid_emitter_component.hpp"
#include "engine/fluid/particle_renderer_component.hpp"
#include "engine/fx/particle_presets.hpp"
#include "engine/procedural/lathe.hpp"
#include "game/customers/guests.hpp"
#include "game/flow/game_manager.hpp"
#include "game/scene/game_scene.hpp"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::LathePoint;
using engine::Transform;
using engine::Vector3;

namespace {

/// The bucket is the prop mesh scaled up evenly (fluid colliders need an even scale), wide enough
/// for the lolly and deep enough for the lowest dip (the anchor stops at 7.15, the lolly's top
/// then 0.8 lower).
constexpr float BUCKET_SCALE = 2.6f;
constexpr float BUCKET_BASE_Y = 6.15f;
/// The lolly's middle lies this far along +z from the anchor in the dip pose.
constexpr float LOLLY_THICKNESS_OFFSET = 0.21f;
/// The particles' layer: its floor (the pool's top) this far below the dip line, two particles
/// deep. The chocolate mostly lies one particle deep, but in places a particle heaps on the others;
/// the line lies over such a heap, so that any particle the lolly meets (the contact that lets the
/// dip be judged) lies below the line and the coat is cut where the lolly really went in. With
/// the line at the top of the single layer, a heaped particle under a wide lolly end (the heart's
/// lobes, the bear's ears) met the lolly while its coat was still wholly above the line.
constexpr float LAYER_DEPTH = 4 * LIQUID_PARTICLE_RADIUS;
/// The column the particles are kept in rises this far above the pool.
constexpr float COLUMN_HEIGHT = 1.6f;
/// The particles keep this far from the bucket's wall.
constexpr float WALL_MARGIN = 0.06f;
constexpr int CHOCOLATE_PARTICLES = 900;
constexpr float CHOCOLATE_STREAM_RADIUS = 0.1f;
/// The chocolate pours in beside the hanging lolly (x), from above the rim.
constexpr float STREAM_OFFSET_X = -0.7f;
constexpr float STREAM_HEIGHT = 8.2f;
/// The melt in the bucket: the coat's chocolate (mould prefabs' COAT_COLOR), a shade deeper, since
/// its face turns up to the room's light and takes the room's reflections, which lift and grey it;
/// so drawn, the pool and a fresh coat read as one chocolate.
const Color CHOCOLATE{0.27f, 0.135f, 0.065f};
const Color BUCKET_COLOR{0.62f, 0.87f, 0.8f};  // mint enamel
/// The bucket shines like enamel, the chocolate like a fresh melt.
constexpr float BUCKET_GLOSS = 0.6f;
constexpr float CHOCOLATE_GLOSS = 0.9f;

/// The result view: the lolly filmed from the front at the hand-over point, framed to fill the
/// middle of the screen that the result panel leaves clear.
const Vector3 LOLLY_CAMERA_OFFSET{0, -0.6f, -16.5f};
constexpr float LOLLY_CAMERA_FIELD_OF_VIEW = 40;
const Color RESULT_BACKGROUND{0.98f, 0.9f, 0.78f, 1};

Vector3 BucketCentre() {
    return {DIP_HANG_POSITION.x, BUCKET_BASE_Y, DIP_HANG_POSITION.z + LOLLY_THICKNESS_OFFSET};
}

std::shared_ptr<engine::Mesh> Shared(engine::Mesh mesh) {
    return std::make_shared<engine::Mesh>(std::move(mesh));
}

GameObject* MeshObject(const std::string& name, Transform* parent, std::shared_ptr<engine::Mesh> mesh,
                       Color color) {
    GameObject* object = GameObject::Create(name, parent);
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->mesh = std::move(mesh);
    renderer->SetSharedMaterial(ColorMaterial(name, color));
    for (size_t s = 1; s < renderer->mesh->subMeshes.size(); ++s)
        renderer->sharedMaterials.push_back(renderer->sharedMaterials[0]);
    return object;
}

/// A closed upright cylinder from y = 0 to `height`, outward normals, sharp rims.
engine::Mesh Column(float radius, float height) {
    std::vector<LathePoint> profile = {
        {0, 0, 0, -1, 0},          {radius, 0, 0, -1, 0},     {radius, 0, 1, 0, 0},
        {radius, height, 1, 0, 1}, {radius, height, 0, 1, 1}, {0, height, 0, 1, 1},
    };
    return Lathe(profile, 40, "ChocolateColumn");
}

// Every mesh here is made once per process; scene reloads share them.
std::shared_ptr<engine::Mesh> BucketMesh() {
    static auto mesh = Shared(MakeBucket());
    return mesh;
}
/// Heights in the bucket's own (unscaled) units.
float PoolTopLocal() {
    return (DIP_LINE_Y - LAYER_DEPTH - BUCKET_BASE_Y) / BUCKET_SCALE;
}
std::shared_ptr<engine::Mesh> PoolMesh() {
    static auto mesh = Shared(MakeChocolateSurface(BucketInnerRadiusAt(PoolTopLocal())));
    return mesh;
}
std::shared_ptr<engine::Mesh> ColumnMesh() {
    static auto mesh = Shared(Column(BucketInnerRadiusAt(PoolTopLocal()) - WALL_MARGIN / BUCKET_SCALE,
                                     COLUMN_HEIGHT / BUCKET_SCALE));
    return mesh;
}

GameObject* BuildBucket(game::GameManager* manager) {
    GameObject* bucket = MeshObject("bucket", nullptr, BucketMesh(), BUCKET_COLOR);
    bucket->GetComponent<engine::MeshRenderer>()->sharedMaterial()->SetFloat("_Glossiness", BUCKET_GLOSS);
    bucket->transform()->SetPosition(BucketCentre());
    bucket->transform()->SetLocalScale(Vector3::one() * BUCKET_SCALE);

    GameObject* pool = MeshObject("chocolatePool", bucket->transform(), PoolMesh(), CHOCOLATE);
    pool->GetComponent<engine::MeshRenderer>()->sharedMaterial()->SetFloat("_Glossiness", CHOCOLATE_GLOSS);
    pool->transform()->SetLocalPosition({0, PoolTopLocal(), 0});

    GameObject* column = GameObject::Create("chocolateColumn", bucket->transform());
    column->transform()->SetLocalPosition({0, PoolTopLocal(), 0});
    auto* keep = column->AddComponent<engine::FluidColliderComponent>();
    keep->mesh = ColumnMesh();
    keep->inverted = true;
    keep->isStatic = true;
    keep->friction = 0.2f;
    keep->solver = manager->os;
    return bucket;
}

GameObject* BuildChocolateEmitter(game::GameManager* manager) {
    GameObject* emitterObject = GameObject::Create("chocolateEmitter");
    Vector3 centre = BucketCentre();
    emitterObject->transform()->SetPosition({centre.x + STREAM_OFFSET_X, STREAM_HEIGHT, centre.z});
    emitterObject->transform()->SetEulerAngles({90, 0, 0});  // the stream runs down
    auto* emitter = emitterObject->AddComponent<engine::FluidEmitterComponent>();
    emitter->solver = manager->os;
    emitter->SetParticleCount(CHOCOLATE_PARTICLES);
    emitter->SetEmissionRadius(CHOCOLATE_STREAM_RADIUS);
    auto* chocolate = emitterObject->AddComponent<engine::ParticleRendererComponent>();
    chocolate->particleColor = CHOCOLATE;
    chocolate->radiusScale = 1.6f;    // thick chocolate: its drops melt into one glossy surface
    emitterObject->SetActive(false);  // shown, and so pouring, once a dip level's lolly is out
    return emitterObject;
}

GameObject* BuildLollyCamera(const game::GameManager* manager) {
    GameObject* cameraObject = GameObject::Create("PopsicleCamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->depth = 1;  // over the main view, under the panel
    camera->fieldOfView = LOLLY_CAMERA_FIELD_OF_VIEW;
    camera->backgroundColor = RESULT_BACKGROUND;
    Vector3 handOver{};
    if (const game::Guests* spawner = manager->guests.Get()) handOver = spawner->GetPopsicle();
    cameraObject->transform()->SetPosition(handOver + LOLLY_CAMERA_OFFSET);
    return cameraObject;
}

GameObject* Effect(const std::string& name, Vector3 position, void (*look)(engine::ParticleEffect&)) {
    GameObject* object = GameObject::Create(name);
    object->transform()->SetPosition(position);
    look(*object->AddComponent<engine::ParticleEffect>());
    object->SetActive(false);
    return object;
}

/// The scene controller of the scene being built.
game::GameScene* SceneController() {
    for (const auto& object : engine::SceneManager::targetScene()->objects())
        if (auto* controller = object->GetComponent<game::GameScene>()) return controller;
    return nullptr;
}

}  // namespace

void BuildDipScene(game::GameManager* manager) {
    game::GameScene* scene = SceneController();
    if (!scene) {
        engine::Log::Error("the chocolate corner needs the scene controller: build it first");
        return;
    }
    manager->bucket = BuildBucket(manager);
    manager->chocolateEmitter = BuildChocolateEmitter(manager);
    // The column holds everything outside it as solid, so it may only be in the shared solver while
    // the chocolate pours: as the emitter's child it comes and goes with it (the flavours' liquid is
    // gone by then).
    if (Transform* column = manager->bucket->transform()->Find("chocolateColumn"))
        column->SetParent(manager->chocolateEmitter->transform(), true);

    // The dip line: g1 further along +x than g2, level, so the cut's normal points up.
    Vector3 centre = BucketCentre();
    if (Transform* g1 = scene->g1.Get()) g1->SetPosition({centre.x + 1, DIP_LINE_Y, centre.z});
    if (Transform* g2 = scene->g2.Get()) g2->SetPosition({centre.x - 1, DIP_LINE_Y, centre.z});

    // The lolly spins about this centre when served; as the anchor's child it travels with it.
    // The centre turns about its own x, which its frame lays along the anchor's +y: the normal of
    // the lolly's front (the face that lay up in the mould, with the toppings). So the lolly
    // cartwheels in its own plane, its front and toppings towards the player all through the turn.
    if (Transform* anchor = scene->popsiclePos.Get()) {
        GameObject* frame = GameObject::Create("popsicleSpinFrame", anchor);
        frame->transform()->SetLocalEulerAngles({0, 0, 90});
        GameObject* spin = GameObject::Create("popsicleCenter", frame->transform());
        manager->popsicleCenter = spin->transform();
    }

    manager->popsicleCamera = BuildLollyCamera(manager);
    Vector3 handOver = manager->guests ? manager->guests->GetPopsicle() : Vector3{};
    manager->explosionsFx = Effect("explosionsFx", handOver + Vector3{0, 0.6f, -0.8f},
                                   [](engine::ParticleEffect& fx) { engine::ParticlePresets::Burst(fx); });
    Vector3 mouldTop = scene->popsiclePos ? scene->popsiclePos->position() + Vector3{0, 0.5f, 0} : Vector3{};
    manager->perfectFx = Effect("perfectFx", mouldTop, [](engine::ParticleEffect& fx) {
        engine::ParticlePresets::Burst(fx, {1.0f, 0.95f, 0.55f, 1.0f});
    });
}

}  // namespace content
