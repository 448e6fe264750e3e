// The lolly's prefabs. Meshes and region maps are made on first use and cached by Resources, so
// a level reload costs only the instantiation.

#include "content/lolly_prefabs.hpp"

#include <algorithm>

#include "content/meshes/lolly_meshes.hpp"
#include "content/meshes/mould_meshes.hpp"
#include "content/meshes/region_layout.hpp"
#include "content/meshes/region_map.hpp"
#include "content/meshes/topping_meshes.hpp"
#include "content/mould_scene.hpp"
#include "content/primitives.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/procedural/shared_mesh.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/data/region_record.hpp"
#include "game/making/dip_rule.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/making/seasoning_controller.hpp"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Resources;
using engine::SharedMesh;
using engine::Transform;
using engine::Vector3;

namespace {

/// Where the dip mark crosses the lolly, as a fraction of its height from the stick end.
constexpr float DIP_MARK_HEIGHT = 0.55f;
constexpr float DIP_MARK_THICKNESS = 0.045f;
/// The dark rim round the mark's bright core, beyond it on every side.
constexpr float DIP_MARK_RIM = 0.018f;
/// The pointers at both ends of the mark: length (along the mark) and height.
constexpr float DIP_POINTER_LENGTH = 0.11f;
constexpr float DIP_POINTER_HEIGHT = 0.13f;
// The mark shines by itself in colours that hold over every flavour, the shop and the chocolate:
// a bright yellow core with a dark rim.
const Color DIP_MARK_CORE{1, 0.86f, 0.18f, 1};
const Color DIP_MARK_EDGE{0.16f, 0.1f, 0.3f, 1};
/// Slices of the lolly's contact volume along its height.
constexpr int CONTACT_SLICES = 48;
constexpr float LOLLY_GLOSS = 0.9f;
constexpr float SEASONING_TRIGGER_RADIUS = 0.035f;

GameObject* MeshObject(const std::string& name, Transform* parent, std::shared_ptr<engine::Mesh> mesh,
                       Color color) {
    GameObject* object = GameObject::Create(name, parent);
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->mesh = std::move(mesh);
    renderer->SetSharedMaterial(ColorMaterial(name, color));
    return object;
}

/// The lolly template's stored pose, taken as a world pose when it is made under the anchor: the
/// lolly in the cavity of the mould at rest, where it froze (opening leaves the box and the anchor
/// in their resting pose) and where the stick was pushed in.
void PlaceInBox(GameObject* object) {
    WorldPose pose = LollyWorldPoseAtRest();
    object->transform()->SetPosition(pose.position);
    object->transform()->SetRotation(pose.rotation);
}

/// The stretches of x inside the outline at height y (between crossings 0 and 1, 2 and 3, ...).
std::vector<std::pair<float, float>> InsideAtY(const Outline& outline, float y) {
    std::vector<float> crossings = CrossingsAtY(outline, y);
    std::vector<std::pair<float, float>> inside;
    for (size_t k = 0; k + 1 < crossings.size(); k += 2)
        inside.emplace_back(crossings[k], crossings[k + 1]);
    return inside;
}

/// The stretches in both `a` and `b`.
std::vector<std::pair<float, float>> Intersect(const std::vector<std::pair<float, float>>& a,
                                               const std::vector<std::pair<float, float>>& b) {
    std::vector<std::pair<float, float>> both;
    for (const auto& [a0, a1] : a)
        for (const auto& [b0, b1] : b)
            if (float lo = std::max(a0, b0), hi = std::min(a1, b1); lo < hi) both.emplace_back(lo, hi);
    return both;
}

}  // namespace

std::vector<ContactBox> LollyContactBoxes(LollyShapeId shape) {
    const Outline& outline = LollyOutline(shape);
    Box2 bounds = BoundsOf(outline);
    const float sliceHeight = bounds.size().y / CONTACT_SLICES;
    std::vector<ContactBox> boxes;
    for (int i = 0; i < CONTACT_SLICES; ++i) {
        // What is inside at the slice's bottom, middle and top alike, so that a box keeps within
        // the lolly's edge (a piece beside the tip or in the notch between two lobes does not
        // count) and a thin slice loses only a sliver along it.
        const float y0 = bounds.min.y + float(i) * sliceHeight;
        const float inset = 1e-4f * bounds.size().y;
        auto inside =
            Intersect(Intersect(InsideAtY(outline, y0 + inset), InsideAtY(outline, y0 + 0.5f * sliceHeight)),
                      InsideAtY(outline, y0 + sliceHeight - inset));
        for (const auto& [left, right] : inside)
            boxes.push_back({{(left + right) * 0.5f, y0 + 0.5f * sliceHeight, 0},
                             {right - left, sliceHeight, LOLLY_DEPTH}});
    }
    return boxes;
}

void AddLollyContactVolume(Transform* lolly, LollyShapeId shape) {
    GameObject* contact = GameObject::Create("contact", lolly);
    contact->layer = game::SeasoningController::POPSICLE_LAYER;
    contact->tag = game::SeasoningController::POPSICLE_TAG;
    for (const ContactBox& slice : LollyContactBoxes(shape)) {
        auto* box = contact->AddComponent<engine::BoxCollider>();
        box->center = slice.center;
        box->size = slice.size;
    }
}

namespace {

/// A flat triangle pointing along -x with its tip at the origin, `length` long and `height` tall,
/// extruded `depth` along z (centred on z = 0). Unlit, so normals are left out.
engine::Mesh PointerPrism(float length, float height, float depth) {
    engine::Mesh m;
    const float z = depth * 0.5f;
    const Vector3 tri[3] = {{0, 0, 0}, {length, height * 0.5f, 0}, {length, -height * 0.5f, 0}};
    for (float side : {z, -z})
        for (const Vector3& v : tri)
            m.vertices.push_back({v.x, v.y, side});
    std::vector<uint32_t>& t = m.triangles();
    t.insert(t.end(), {0, 2, 1, 3, 4, 5});
    for (uint32_t a = 0; a < 3; ++a) {
        uint32_t b = (a + 1) % 3;
        t.insert(t.end(), {a, b, b + 3, a, b + 3, a + 3});
    }
    return m;
}

GameObject* UnlitMeshObject(const std::string& name, Transform* parent, std::shared_ptr<engine::Mesh> mesh,
                            Color color, Vector3 localPosition, float turnDegrees = 0) {
    GameObject* object = MeshObject(name, parent, std::move(mesh), color);
    auto material = object->GetComponent<engine::MeshRenderer>()->sharedMaterial();
    material->shader = "Unlit";
    material->SetFloat("_Cull", 0);
    object->transform()->SetLocalPosition(localPosition);
    if (turnDegrees != 0) object->transform()->SetLocalRotation(engine::Quaternion::Euler(0, 0, turnDegrees));
    return object;
}

/// The look of the dip mark round its bright core bar (the `targetLine` object's own mesh, whose
/// middle lies at `middle` in the object's coordinates): a dark rim behind the core and a pointer
/// at each end aimed at it, all hung off the bar's middle.
void DressDipMark(GameObject* mark, const std::string& shapeName, Vector3 barSize, Vector3 middle) {
    Transform* t = mark->transform();
    const Vector3 rimSize{barSize.x + 2 * DIP_MARK_RIM, barSize.y + 2 * DIP_MARK_RIM, barSize.z - 0.012f};
    UnlitMeshObject("rim", t,
                    SharedMesh("Meshes/DipMarkRim/" + shapeName, [rimSize] { return *BoxMesh(rimSize); }),
                    DIP_MARK_EDGE, middle);
    auto core = SharedMesh("Meshes/DipPointer", [] {
        return PointerPrism(DIP_POINTER_LENGTH, DIP_POINTER_HEIGHT, LOLLY_DEPTH * 0.5f);
    });
    auto edge = SharedMesh("Meshes/DipPointerRim", [] {
        const float r = DIP_MARK_RIM * 1.4f;
        engine::Mesh m = PointerPrism(DIP_POINTER_LENGTH + 2 * r, DIP_POINTER_HEIGHT + 2.6f * r,
                                      LOLLY_DEPTH * 0.5f - 0.012f);
        for (Vector3& v : m.vertices)
            v.x -= r;
        return m;
    });
    const float reach = barSize.x * 0.5f + DIP_MARK_RIM + 0.03f;
    for (float side : {1.0f, -1.0f}) {
        const Vector3 at{middle.x + side * reach, middle.y, middle.z};
        const float turn = side > 0 ? 0.0f : 180.0f;
        UnlitMeshObject(side > 0 ? "pointerRight" : "pointerLeft", t, core, DIP_MARK_CORE, at, turn);
        UnlitMeshObject(side > 0 ? "pointerRightRim" : "pointerLeftRim", t, edge, DIP_MARK_EDGE, at, turn);
    }
}

GameObject* MakeLolly(const std::string& modelName, Transform* parent) {
    LollyShapeId shape = LollyShapeForModel(modelName);
    std::string shapeName = LollyShapeName(shape);
    GameObject* root = GameObject::Create("Popsicle" + modelName, parent);
    PlaceInBox(root);
    GameObject* body =
        MeshObject("body", root->transform(),
                   SharedMesh("Meshes/PopsicleBody/" + shapeName, [shape] { return MakeLollyBody(shape); }),
                   Color::white());
    {
        // Frozen juice: the ice look, glossy, frosted over when it comes out of the mould (the
        // lolly's behaviour thaws the frost away).
        auto material = body->GetComponent<engine::MeshRenderer>()->sharedMaterial();
        material->SetFloat("_Ice", 1);
        material->SetFloat("_Glossiness", LOLLY_GLOSS);
        material->SetFloat("_Frost", 0);
    }
    AddLollyContactVolume(root->transform(), shape);

    // The dip mark: a thin bar across the body at the dip height, a little proud of both faces.
    // The dip is scored against the height DipRule::MARK_OFFSET below the targetLine object, and
    // the lolly hangs stick end up over the chocolate; so the object stands that far from the bar
    // towards the stick end (-y) and draws the bar that far back towards the tip (+y). The bar
    // the player sees is then exactly the score's target.
    const Outline& outline = LollyOutline(shape);
    Box2 bounds = BoundsOf(outline);
    float markY = bounds.min.y + bounds.size().y * DIP_MARK_HEIGHT;
    std::vector<float> crossings = CrossingsAtY(outline, markY);
    float width = crossings.size() >= 2 ? crossings.back() - crossings.front() : bounds.size().x;
    float middle = crossings.size() >= 2 ? (crossings.back() + crossings.front()) * 0.5f : bounds.center().x;
    const Vector3 barSize{width + 0.04f, DIP_MARK_THICKNESS, LOLLY_DEPTH + 0.02f};
    GameObject* mark = MeshObject("targetLine", root->transform(),
                                  SharedMesh("Meshes/DipMark/" + shapeName,
                                             [barSize] {
                                                 engine::Mesh bar = *BoxMesh(barSize);
                                                 for (Vector3& v : bar.vertices)
                                                     v.y += game::DipRule::MARK_OFFSET;
                                                 bar.MarkChanged();
                                                 return bar;
                                             }),
                                  DIP_MARK_CORE);
    {
        auto material = mark->GetComponent<engine::MeshRenderer>()->sharedMaterial();
        material->shader = "Unlit";
    }
    mark->transform()->SetLocalPosition({middle, markY - game::DipRule::MARK_OFFSET, 0});
    DressDipMark(mark, shapeName, barSize, {0, game::DipRule::MARK_OFFSET, 0});

    auto* setting = root->AddComponent<game::PopsicleSetting>(body);
    setting->targetLine = mark;
    // The body's own texture coordinates carry the region map (see lolly_meshes.hpp).
    setting->TextureScale = 0;
    setting->ZScale = 1;
    setting->cameraLensScale = 1.2f;
    return root;
}

/// The topping mesh named by a topping's picture name.
engine::Mesh ToppingMesh(const std::string& name) {
    auto has = [&name](const char* word) { return name.find(word) != std::string::npos; };
    if (has("nut")) return MakeNut();
    if (has("star")) return MakeStarSprinkle();
    if (has("chip") || has("choc")) return MakeChocolateChip();
    return MakeSprinkle();
}

GameObject* MakeSeasoning(const std::string& name, Transform* parent) {
    GameObject* piece = MeshObject(
        "Seasoning" + name, parent,
        SharedMesh("Meshes/Seasoning/" + name, [name] { return ToppingMesh(name); }), Color::white());
    piece->layer = SEASONING_LAYER;
    auto* trigger = piece->AddComponent<engine::SphereCollider>();
    trigger->radius = SEASONING_TRIGGER_RADIUS;
    trigger->isTrigger = true;
    piece->AddComponent<game::SeasoningController>();
    return piece;
}

std::string WithoutModel(std::string name) {
    const std::string word = "Model";
    for (size_t at = name.find(word); at != std::string::npos; at = name.find(word, at))
        name.erase(at, word.size());
    return name;
}

void RegisterRegionMap(const game::PopsicleModel& model) {
    const std::optional<game::RegionRecord>& record = model.region;
    if (!record) return;  // check-content reports the broken record
    // The map numbers the regions the record pours, in pour order (region 1 is the top band).
    int regions = std::clamp(record->regionCount(), 1, MAX_REGIONS);
    LollyShapeId shape = LollyShapeForModel(model.modelName);
    std::string path =
        "PopsiclePrefab/Textures/" + WithoutModel(model.modelName) + std::to_string(record->type);
    Resources::Register<engine::Texture2D>(path, [shape, regions, path] {
        const Outline& outline = LollyOutline(shape);
        auto map =
            MakeRegionMap(outline, EqualAreaCuts(outline, regions), REGION_MAP_WIDTH, REGION_MAP_HEIGHT);
        map->name = path;
        return map;
    });
}

}  // namespace

WorldPose LollyWorldPoseAtRest() {
    Pose rest = MouldRestPose();
    Pose inMould = LollyPoseInMould();
    return {rest.position + rest.rotation * inMould.position, rest.rotation * inMould.rotation};
}

void RegisterLollyPrefabs() {
    // Pieces touch the lolly, never one another: skip those pairs in the trigger pass.
    engine::Physics::IgnoreLayerCollision(SEASONING_LAYER, SEASONING_LAYER);
    const game::GameData& gd = *game::G::dc().gd;
    for (const auto& model : gd.popsicleModels) {
        std::string name = model->modelName;
        Resources::RegisterPrefab("PopsiclePrefab/" + name,
                                  [name](Transform* parent) { return MakeLolly(name, parent); });
        RegisterRegionMap(*model);
    }
    for (const auto& topping : gd.material_s) {
        std::string name = topping->materialName;
        Resources::RegisterPrefab("SeasoningPrefab/" + name,
                                  [name](Transform* parent) { return MakeSeasoning(name, parent); });
    }
}

}  // namespace content
