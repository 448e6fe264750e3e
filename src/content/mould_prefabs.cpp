// Templates of the making steps: the mould bodies of every configured mould with their region
// sets, highlights and fluid container, the lid plates, the chocolate coats, the stick and the
// flavour emitter.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/lolly_catalog.hpp"
#include "content/lolly_prefabs.hpp"
#include "content/meshes/lolly_meshes.hpp"
#include "content/meshes/lolly_shapes.hpp"
#include "content/meshes/mould_meshes.hpp"
#include "content/meshes/prop_meshes.hpp"
#include "content/mould_scene.hpp"
#include "content/primitives.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_collider_component.hpp"
#include "engine/fluid/fluid_emitter_component.hpp"
#include "engine/fluid/particle_renderer_component.hpp"
#include "engine/procedural/shared_mesh.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/data/region_record.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/model_controller.hpp"
#include "game/making/region_segment.hpp"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Mesh;
using engine::Resources;
using engine::SharedMesh;
using engine::Transform;

namespace {

// The tray the liquid is poured into, and the lid's plate that matches it: a teal silicone that
// every flavour stands out from, the white of coconut and the dark of grape and cherry alike.
const Color TRAY_COLOR{0.15f, 0.6f, 0.6f};
const Color GUIDE_COLOR{1, 1, 1};
const Color HIGHLIGHT_COLOR{1, 0.95f, 0.55f};
// Milk chocolate, glossy as a fresh dip.
const Color COAT_COLOR{0.38f, 0.21f, 0.12f};
constexpr float COAT_GLOSS = 0.85f;
const Color STICK_COLOR{0.86f, 0.72f, 0.5f};

/// Region sets are made once per process and shared by every level, as the meshes are.
const MouldRegionSet& CachedRegionSet(LollyShapeId shape, int regionCount) {
    static std::map<std::pair<LollyShapeId, int>, MouldRegionSet> cache;
    auto key = std::make_pair(shape, regionCount);
    auto found = cache.find(key);
    if (found == cache.end()) found = cache.emplace(key, MakeRegionSet(shape, regionCount)).first;
    return found->second;
}

GameObject* MeshObject(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, Color color) {
    GameObject* object = GameObject::Create(name, parent);
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->mesh = std::move(mesh);
    renderer->SetSharedMaterial(ColorMaterial(name, color));
    return object;
}

/// One mould of the configuration: its shape and its region record.
struct MouldPlan {
    std::string name;
    LollyShapeId shape;
    int regionCount;
    std::vector<std::string> highlightNames;  // in pour order
};

GameObject* MakeMouldBody(const MouldPlan& plan, Transform* parent) {
    const std::string shapeName = LollyShapeName(plan.shape);
    GameObject* root = MeshObject(
        plan.name, parent,
        SharedMesh("Meshes/Mould/tray" + shapeName, [&] { return MakeMouldTray(plan.shape); }), TRAY_COLOR);
    auto* controller = root->AddComponent<game::ModelController>();

    // The three region layouts (1, 2 and 3 regions); layout k is shown for region type k.
    engine::Handle<GameObject>* sets[3] = {&controller->region0, &controller->region1, &controller->region2};
    for (int layout = 0; layout < 3; ++layout) {
        const MouldRegionSet& set = CachedRegionSet(plan.shape, layout + 1);
        GameObject* guide = MeshObject("region" + std::to_string(layout), root->transform(),
                                       std::make_shared<Mesh>(set.guide), GUIDE_COLOR);
        if (layout > 0) guide->AddComponent<game::RegionSegment>()->cuts = set.cutsX;
        *sets[layout] = guide;
    }

    // The highlights of the mould's own layout, named as its region record names them.
    GameObject* highlights = GameObject::Create("gaoliangParent", root->transform());
    controller->gaoliangParent = highlights;
    const MouldRegionSet& own = CachedRegionSet(plan.shape, plan.regionCount);
    for (size_t k = 0; k < own.regions.size(); ++k) {
        std::string name =
            k < plan.highlightNames.size() ? plan.highlightNames[k] : own.regions[k].highlightName;
        MeshObject(name, highlights->transform(), std::make_shared<Mesh>(own.regions[k].highlight),
                   HIGHLIGHT_COLOR);
    }

    // Until the lolly is made, the poured liquid's face is what the topping pieces land on: the
    // lolly's own shape where the lolly will freeze.
    GameObject* liquidFace = GameObject::Create("lollyContact", root->transform());
    const Pose inMould = LollyPoseInMould();
    liquidFace->transform()->SetLocalPosition(inMould.position);
    liquidFace->transform()->SetLocalRotation(inMould.rotation);
    AddLollyContactVolume(liquidFace->transform(), plan.shape);

    // The tray is the liquid's container: the liquid stays outside its solid, in the cavity.
    GameObject* cavity = GameObject::Create("cavity", root->transform());
    auto* collider = cavity->AddComponent<engine::FluidColliderComponent>();
    collider->mesh = root->GetComponent<engine::MeshRenderer>()->mesh;
    collider->friction = 0.1f;
    if (auto* manager = game::GameManager::instance.Get()) collider->solver = manager->os;
    return root;
}

/// The lolly parts' world pose in the mould at rest (templates keep it as their world pose).
GameObject* AtLollyPose(GameObject* object) {
    WorldPose pose = LollyWorldPoseAtRest();
    object->transform()->SetPosition(pose.position);
    object->transform()->SetRotation(pose.rotation);
    return object;
}

std::vector<MouldPlan> ConfiguredMoulds() {
    std::vector<MouldPlan> specs;
    const game::GameData& gd = *game::G::dc().gd;
    for (const auto& model : gd.popsicleModels) {
        // The one shape mapping that the pictures, the lolly and the region maps use too.
        MouldPlan plan{model->modelName, LollyShapeForModel(gd, model->modelName), 1, {}};
        if (const auto& record = model->region) {
            plan.regionCount = std::max(1, std::min(record->regionCount(), 3));
            plan.highlightNames = record->highlightNames;
        }
        specs.push_back(std::move(plan));
    }
    return specs;
}

}  // namespace

void RegisterMouldPrefabs() {
    for (const MouldPlan& plan : ConfiguredMoulds()) {
        Resources::RegisterPrefab("ModelPrefab/" + plan.name,
                                  [plan](Transform* parent) { return MakeMouldBody(plan, parent); });
        Resources::RegisterPrefab("ModelBPrefab/" + plan.name, [plan](Transform* parent) {
            auto mesh = SharedMesh("Meshes/Mould/plate" + LollyShapeName(plan.shape),
                                   [&] { return MakeMouldLidPlate(plan.shape, MouldLidPlateThickness()); });
            return MeshObject("ModelB" + plan.name, parent, mesh, TRAY_COLOR);
        });
        Resources::RegisterPrefab("SaucePrefab/" + plan.name, [plan](Transform* parent) {
            auto mesh = SharedMesh("Meshes/Mould/coat" + LollyShapeName(plan.shape),
                                   [&] { return MakeChocolateCoat(plan.shape); });
            GameObject* coat = MeshObject("Sauce" + plan.name, parent, mesh, COAT_COLOR);
            coat->GetComponent<engine::MeshRenderer>()->sharedMaterial()->SetFloat("_Glossiness", COAT_GLOSS);
            return AtLollyPose(coat);
        });
    }
    // The stick's stored pose is where it sits once pushed into the lolly.
    Resources::RegisterPrefab("StickPrefab/stick1", [](Transform* parent) {
        return AtLollyPose(MeshObject(
            "stick1", parent, SharedMesh("Meshes/Mould/stick", [] { return MakeStick(); }), STICK_COLOR));
    });
    // A flavour emitter: hidden (not streaming) until a pour shows it.
    Resources::RegisterPrefab("EmitterPrefab/Emitter", [](Transform* parent) {
        GameObject* emitter = GameObject::Create("Emitter", parent);
        emitter->AddComponent<engine::FluidEmitterComponent>();
        emitter->AddComponent<engine::ParticleRendererComponent>();
        emitter->SetActive(false);
        return emitter;
    });
}

}  // namespace content
