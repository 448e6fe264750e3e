// The shop around the counter (see world_scene.hpp for the layout). Every mesh and texture is made
// once per process and shared by every level's scene.

#include "content/world_scene.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/lolly_catalog.hpp"
#include "content/meshes/lolly_meshes.hpp"
#include "content/meshes/lolly_shapes.hpp"
#include "content/meshes/prop_meshes.hpp"
#include "content/primitives.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/material.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/texture2d.hpp"
#include "engine/core/transform.hpp"
#include "engine/procedural/lathe.hpp"
#include "engine/procedural/shared_mesh.hpp"
#include "game/scene/game_scene.hpp"

namespace content {

using engine::Capsule;
using engine::Color;
using engine::GameObject;
using engine::Mesh;
using engine::Sphere;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

// The palette of the room: soft sweet-shop pastels.
const Color WALL{0.98f, 0.79f, 0.75f};
const Color WAINSCOT{0.55f, 0.82f, 0.74f};
const Color TRIM{1.0f, 0.98f, 0.95f};
const Color COUNTER_FRONT{0.97f, 0.58f, 0.68f};
const Color COUNTER_STRIPE{1.0f, 0.86f, 0.89f};
const Color COUNTER_TOP{0.8f, 0.67f, 0.63f};
const Color SHELF{0.98f, 0.95f, 0.9f};
const Color SKY{0.6f, 0.84f, 1.0f};
const Color CLOUD{1, 1, 1};
const Color LAMP_SHADE{0.62f, 0.86f, 0.8f};
const Color BACKGROUND{1.0f, 0.9f, 0.86f};
// Shared by the bunting, the jar lids and the window's blooms. BuildWindow indexes it without
// wrapping, one entry per bloom, so keep at least three.
const Color PENNANTS[] = {{1.0f, 0.62f, 0.7f},
                          {0.99f, 0.88f, 0.48f},
                          {0.58f, 0.82f, 0.98f},
                          {0.7f, 0.9f, 0.66f},
                          {0.78f, 0.68f, 1.0f}};
// Also colours the display lollies. SweetJar and BuildServingCounter wrap their index, but
// BuildShelves reads entries 0 to 4 directly, so the list needs at least five.
const Color SWEETS[] = {{0.96f, 0.36f, 0.45f}, {1.0f, 0.7f, 0.22f},   {0.56f, 0.84f, 0.35f},
                        {0.45f, 0.56f, 0.95f}, {0.72f, 0.45f, 0.85f}, {1.0f, 0.93f, 0.5f}};

/// Floor tiles: this many across the floor's width and depth.
constexpr int FLOOR_TILES_X = 24;
constexpr int FLOOR_TILES_Z = 12;
// Floor, back wall and serving counter are built from this, 40 wide from x -20 to 20, so they end
// together.
constexpr float FLOOR_HALF_WIDTH = 20.0f;

/// The room's meshes, made once per process under "Meshes/World/<key>".
std::shared_ptr<Mesh> RoomMesh(const std::string& key, const std::function<Mesh()>& make) {
    // A mesh already stored under the key is returned and make is not run again, so whatever
    // changes the shape must be part of the key; two shapes under one key would both show the
    // first.
    return engine::SharedMesh("Meshes/World/" + key, make);
}

std::shared_ptr<engine::Mesh> SharedBox(Vector3 size) {
    char key[96];
    // The key carries the size to three decimals, so equal boxes share a mesh: both shelves use
    // "WorldBox2.800_0.120_0.600". Sizes that round to the same digits share one too.
    std::snprintf(key, sizeof key, "WorldBox%.3f_%.3f_%.3f", size.x, size.y, size.z);
    return RoomMesh(key, [size] { return *BoxMesh(size); });
}

// Callers reuse a name with different colours, as for "sweet" and "pennant", so the name alone
// does not identify a material.
std::shared_ptr<engine::Material> Paint(const std::string& name, Color color, float gloss = 0.2f) {
    auto material = ColorMaterial(name, color);
    material->SetFloat("_Glossiness", gloss);
    return material;
}

GameObject* Place(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<engine::Material> material, Vector3 position, Vector3 euler = {},
                  Vector3 scale = {1, 1, 1}) {
    GameObject* object = GameObject::Create(name, parent);
    object->transform()->SetLocalPosition(position);
    object->transform()->SetLocalEulerAngles(euler);
    object->transform()->SetLocalScale(scale);
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->mesh = std::move(mesh);
    renderer->SetSharedMaterial(std::move(material));
    return object;
}

// The size goes into the mesh and the scale stays 1. The position is the box's centre, hence the
// half sizes added by callers that rest a box on something.
GameObject* Block(const std::string& name, Transform* parent, Vector3 size, Color color, Vector3 position,
                  float gloss = 0.2f) {
    return Place(name, parent, SharedBox(size), Paint(name, color, gloss), position);
}

/// Pastel tiles in a soft checker, with thin light grout lines.
std::shared_ptr<engine::Texture2D> FloorTiles() {
    static std::shared_ptr<engine::Texture2D> texture;
    if (texture) return texture;
    const int cell = 16;
    texture = std::make_shared<engine::Texture2D>(FLOOR_TILES_X * cell, FLOOR_TILES_Z * cell);
    texture->name = "ShopFloorTiles";
    const Color light{0.76f, 0.68f, 0.64f}, dark{0.67f, 0.52f, 0.57f}, grout{0.8f, 0.74f, 0.72f};
    for (int y = 0; y < texture->height(); ++y)
        for (int x = 0; x < texture->width(); ++x) {
            // The first pixel column and row of a 16-pixel cell are grout. Elsewhere the parity of
            // column plus row picks the colour: pixel (35, 20) is in cell (2, 1), sum 3, so dark.
            bool line = x % cell == 0 || y % cell == 0;
            bool odd = ((x / cell) + (y / cell)) % 2 == 1;
            texture->SetPixel(x, y, line ? grout : odd ? dark : light);
        }
    texture->Apply();
    return texture;
}

/// A flat triangle hanging point down, facing -z, both sides drawn.
Mesh PennantMesh() {
    // The origin is the middle of the top edge, so a pennant is placed by the point it hangs from.
    Mesh mesh;
    mesh.vertices = {{-0.22f, 0, 0}, {0.22f, 0, 0}, {0, -0.42f, 0}};
    mesh.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    mesh.uv = {{0, 1}, {1, 1}, {0.5f, 0}};
    mesh.triangles() = {0, 1, 2};
    mesh.MarkChanged();
    return mesh;
}

/// A glass jar (open vessel turned about y), 0.8 tall.
Mesh JarMesh() {
    // Points are radius and height, from the axis along the base, up the wall and back to the axis
    // at 0.8, the height at which SweetJar puts the lid.
    std::vector<Vector2> path = {{0, 0},        {0.3f, 0},    {0.34f, 0.04f}, {0.34f, 0.7f},
                                 {0.3f, 0.76f}, {0.3f, 0.8f}, {0, 0.8f}};
    return Lathe(ProfileFromPolyline(path, 30), 28, "Jar");
}

Mesh JarLidMesh() {
    std::vector<Vector2> path = {{0, 0}, {0.33f, 0}, {0.33f, 0.1f}, {0.28f, 0.14f}, {0, 0.14f}};
    return Lathe(ProfileFromPolyline(path, 30), 28, "JarLid");
}

/// A cup for the display lollies.
Mesh CupMesh() {
    // The path climbs the outer wall, crosses the rim and comes down inside to 0.04, which leaves
    // a hollow cup with a thin floor. Lollies put in a cup are raised to match: at scale 1.2 the
    // floor lies at 0.048, close to the 0.05 added for them.
    std::vector<Vector2> path = {{0, 0},         {0.2f, 0},      {0.26f, 0.42f},
                                 {0.23f, 0.42f}, {0.18f, 0.04f}, {0, 0.04f}};
    return Lathe(ProfileFromPolyline(path, 25), 24, "Cup");
}

Mesh LampShadeMesh() {
    std::vector<Vector2> path = {{0, 0.5f},      {0.08f, 0.5f},  {0.5f, 0.05f}, {0.52f, 0},
                                 {0.46f, 0.02f}, {0.06f, 0.44f}, {0, 0.44f}};
    return Lathe(ProfileFromPolyline(path, 30), 28, "LampShade");
}

/// A small lolly on its stick standing upright (for the display shelf), `height` tall.
void DisplayLolly(Transform* parent, LollyShapeId shape, Color color, Vector3 position, float tilt,
                  float height) {
    // Scales the span from the stick's end to the top of the body's box to the wanted height. Body
    // and stick are both shifted by -STICK_BOTTOM, which puts the stick's end at the parent
    // object's origin: the position given is where the lolly stands, and the tilt swings it about
    // that point.
    const float scale = height / (LOLLY_BOX_HEIGHT - STICK_BOTTOM);
    GameObject* lolly = GameObject::Create("displayLolly", parent);
    lolly->transform()->SetLocalPosition(position);
    lolly->transform()->SetLocalEulerAngles({0, 0, tilt});
    lolly->transform()->SetLocalScale({scale, scale, scale});
    std::string shapeName = LollyShapeName(shape);
    Place("body", lolly->transform(),
          RoomMesh("DisplayLolly" + shapeName, [shape] { return MakeLollyBody(shape); }),
          Paint("displayLollyBody", color, 0.7f), {0, -STICK_BOTTOM, 0});
    Place("stick", lolly->transform(), RoomMesh("DisplayStick", [] { return MakeStick(); }),
          Paint("displayStick", {0.9f, 0.77f, 0.56f}, 0.1f), {0, -STICK_BOTTOM, 0});
}

/// A jar of round sweets.
void SweetJar(Transform* parent, Vector3 position, float scale, int seed) {
    GameObject* jar = GameObject::Create("sweetJar", parent);
    jar->transform()->SetLocalPosition(position);
    jar->transform()->SetLocalScale({scale, scale, scale});
    auto sweet = RoomMesh("Sweet", [] { return Sphere(0.075f, 12, 8, "Sweet"); });
    // Sweets in layers inside the glass, in a pattern that varies from jar to jar.
    int k = seed;
    // The count k runs on from the seed through all 18 sweets. With six sweets a layer and six
    // colours, place i has the same colour in the three layers: seed 3 puts SWEETS[3] in the
    // middle of each. The seed must not be negative, as the index is cast to an unsigned type.
    for (int layer = 0; layer < 3; ++layer)
        for (int i = 0; i < 6; ++i, ++k) {
            // Sweet 0 sits in the middle and the other five ring it: 1.25 radians is nearly a
            // fifth of a turn. Turning a layer by 0.6, about half a step, sets its sweets over the
            // gaps below.
            float angle = static_cast<float>(i) * 1.25f + static_cast<float>(layer) * 0.6f;
            float r = i == 0 ? 0 : 0.19f;
            // Layers are 0.15 apart, twice the sweet's radius of 0.075, so they just touch; the
            // ring reaches out to 0.19 + 0.075 = 0.265, inside the 0.34 wall.
            Vector3 at{std::cos(angle) * r, 0.1f + 0.15f * static_cast<float>(layer), std::sin(angle) * r};
            Color c = SWEETS[static_cast<size_t>(k) % std::size(SWEETS)];
            Place("sweet", jar->transform(), sweet, Paint("sweet", c, 0.8f), at);
        }
    auto glass = Paint("jarGlass", {0.9f, 0.97f, 1.0f, 0.32f}, 0.95f);
    // Drawn in the transparent queue, after the opaque sweets, which the glass could otherwise
    // hide. It casts no shadow, since that would fall as dark as an opaque jar's.
    glass->blend = engine::BlendMode::Transparent;
    glass->renderQueue = 3000;
    Place("glass", jar->transform(), RoomMesh("Jar", JarMesh), glass, {})
        ->GetComponent<engine::MeshRenderer>()
        ->castShadows = false;
    Place("lid", jar->transform(), RoomMesh("JarLid", JarLidMesh),
          Paint("jarLid", PENNANTS[static_cast<size_t>(seed) % std::size(PENNANTS)], 0.5f), {0, 0.8f, 0});
}

void BuildFloorAndWall(Transform* room) {
    // The shop floor the customers stand on, from under the serving counter to the back wall.
    // It starts under the counter, behind the counter's front, so that its edge never shows.
    const float nearZ = SERVING_COUNTER_FAR_Z - 0.3f;
    // Reaches 0.2 past the wall's middle, beyond its far face at 0.1, so no gap opens at the foot
    // of the wall.
    float depth = BACK_WALL_Z - nearZ + 0.2f;
    // White, so that the tile texture keeps its own colours.
    auto floorMaterial = Paint("shopFloor", Color::white(), 0.15f);
    floorMaterial->SetMainTexture(FloorTiles());
    // The slab is 0.3 thick and centred 0.15 lower, so its upper face lies at SHOP_FLOOR_Y.
    Place("shopFloor", room, SharedBox({FLOOR_HALF_WIDTH * 2, 0.3f, depth}), floorMaterial,
          {0, SHOP_FLOOR_Y - 0.15f, nearZ + depth * 0.5f});

    // The back wall, tall enough to fill the start view, with a mint panel along its foot.
    const float wallFace = BACK_WALL_Z - 0.1f;
    Block("backWall", room, {FLOOR_HALF_WIDTH * 2, 24, 0.2f}, WALL, {0, 12, BACK_WALL_Z}, 0.05f);
    Block("wainscot", room, {FLOOR_HALF_WIDTH * 2, 1.9f, 0.1f}, WAINSCOT,
          {0, SHOP_FLOOR_Y + 0.95f, wallFace - 0.05f}, 0.15f);
    // Spans 1.88 to 2.02 above the floor, covering the panel's upper edge at 1.9 and the lower
    // ends of the stripes at 2.0.
    Block("wainscotRail", room, {FLOOR_HALF_WIDTH * 2, 0.14f, 0.18f}, TRIM,
          {0, SHOP_FLOOR_Y + 1.95f, wallFace - 0.09f}, 0.3f);
    Block("skirting", room, {FLOOR_HALF_WIDTH * 2, 0.22f, 0.16f}, TRIM,
          {0, SHOP_FLOOR_Y + 0.11f, wallFace - 0.13f});
    // Pale stripes on the wall above the panel.
    for (int i = -12; i <= 12; ++i)
        Block("wallStripe", room, {0.32f, 24 - SHOP_FLOOR_Y - 2, 0.02f}, {0.99f, 0.85f, 0.8f},
              {static_cast<float>(i) * 1.3f, (24 + SHOP_FLOOR_Y + 2) * 0.5f, wallFace - 0.01f}, 0.05f);
}

void BuildWindow(Transform* room) {
    const Vector3 centre{-3.1f, 11.9f, BACK_WALL_Z - 0.12f};
    const float w = 2.6f, h = 2.2f, bar = 0.14f;
    GameObject* window = GameObject::Create("window", room);
    window->transform()->SetLocalPosition(centre);
    Transform* t = window->transform();
    // The sky and its clouds shine by themselves (no shading, no shadow).
    auto sky = ColorMaterial("windowSky", SKY);
    sky->shader = "Unlit";
    Place("sky", t, SharedBox({w, h, 0.02f}), sky, {0, 0, 0.02f});
    auto cloud = ColorMaterial("windowCloud", CLOUD);
    cloud->shader = "Unlit";
    auto puff = RoomMesh("CloudPuff", [] { return Sphere(0.5f, 16, 10, "CloudPuff"); });
    const Vector3 puffs[] = {
        {-0.6f, 0.35f, 0}, {-0.25f, 0.45f, 0}, {0.1f, 0.33f, 0}, {0.55f, -0.45f, 0}, {0.85f, -0.38f, 0}};
    const float sizes[] = {0.55f, 0.7f, 0.5f, 0.5f, 0.4f};
    // The puff is a sphere of diameter 1, so sizes[i] is its width: 0.7 gives a disc 0.7 wide and
    // 0.385 high, squashed to 0.04 deep. puffs and sizes pair up by index and need the same
    // length.
    for (size_t i = 0; i < std::size(puffs); ++i)
        Place("cloud", t, puff, cloud, puffs[i], {}, {sizes[i], sizes[i] * 0.55f, 0.04f});
    // Frame, cross bars and sill.
    Block("frameTop", t, {w + 2 * bar, bar, 0.2f}, TRIM, {0, h * 0.5f + bar * 0.5f, -0.05f}, 0.4f);
    Block("frameBottom", t, {w + 2 * bar, bar, 0.2f}, TRIM, {0, -h * 0.5f - bar * 0.5f, -0.05f}, 0.4f);
    Block("frameLeft", t, {bar, h, 0.2f}, TRIM, {-w * 0.5f - bar * 0.5f, 0, -0.05f}, 0.4f);
    Block("frameRight", t, {bar, h, 0.2f}, TRIM, {w * 0.5f + bar * 0.5f, 0, -0.05f}, 0.4f);
    Block("barUp", t, {bar * 0.6f, h, 0.1f}, TRIM, {0, 0, -0.02f}, 0.4f);
    Block("barAcross", t, {w, bar * 0.6f, 0.1f}, TRIM, {0, 0, -0.02f}, 0.4f);
    Block("sill", t, {w + 0.7f, 0.12f, 0.42f}, TRIM, {0, -h * 0.5f - bar - 0.06f, -0.16f}, 0.4f);
    // A striped awning over the window.
    for (int i = 0; i < 7; ++i) {
        // Seven strips of 3.1 / 7, about 0.443, lie edge to edge round the middle, where i is 3.
        // An odd number gives both ends the same colour.
        float x = (static_cast<float>(i) - 3) * (w + 0.5f) / 7;
        Color c = i % 2 == 0 ? COUNTER_FRONT : TRIM;
        Place("awning", t, SharedBox({(w + 0.5f) / 7, 0.5f, 0.05f}), Paint("awning", c, 0.25f),
              {x, h * 0.5f + 0.42f, -0.3f}, {-35, 0, 0});
    }
    // A pot of flowers on the sill.
    Place("pot", t, RoomMesh("Cup", CupMesh), Paint("pot", {0.98f, 0.66f, 0.5f}, 0.3f),
          {0.8f, -h * 0.5f - bar, -0.2f}, {}, {0.8f, 0.8f, 0.8f});
    auto bloom = RoomMesh("Bloom", [] { return Sphere(0.11f, 12, 8, "Bloom"); });
    const Vector3 blooms[] = {{0.72f, -h * 0.5f + 0.35f, -0.22f},
                              {0.9f, -h * 0.5f + 0.42f, -0.2f},
                              {0.8f, -h * 0.5f + 0.52f, -0.24f}};
    for (size_t i = 0; i < std::size(blooms); ++i)
        Place("bloom", t, bloom, Paint("bloom", PENNANTS[i], 0.4f), blooms[i]);
}

void BuildShelves(Transform* room) {
    const float x = 3.3f, wallFace = BACK_WALL_Z - 0.1f;
    // The shelves are 1.3 apart, which leaves 1.18 between the lower one's top and the upper one's
    // underside. The tallest jar, at scale 1.1, is (0.8 + 0.14) * 1.1 = 1.034 with its lid.
    const float heights[] = {SHOP_FLOOR_Y + 2.45f, SHOP_FLOOR_Y + 3.75f};
    const LollyShapeId shapes[] = {LollyShapeId::Heart, LollyShapeId::Star, LollyShapeId::Rocket,
                                   LollyShapeId::Bear,  LollyShapeId::Fish, LollyShapeId::RoundBar};
    for (int s = 0; s < 2; ++s) {
        float y = heights[s];
        Block("shelf", room, {2.8f, 0.12f, 0.6f}, SHELF, {x, y, wallFace - 0.3f}, 0.3f);
        Block("bracket", room, {0.08f, 0.3f, 0.5f}, TRIM, {x - 1.1f, y - 0.2f, wallFace - 0.28f});
        Block("bracket", room, {0.08f, 0.3f, 0.5f}, TRIM, {x + 1.1f, y - 0.2f, wallFace - 0.28f});
        float top = y + 0.06f;
        if (s == 0) {
            SweetJar(room, {x - 0.85f, top, wallFace - 0.32f}, 0.9f, 0);
            SweetJar(room, {x + 0.05f, top, wallFace - 0.32f}, 1.1f, 3);
            SweetJar(room, {x + 0.95f, top, wallFace - 0.32f}, 0.8f, 5);
        } else {
            // A cup of display lollies and two leaning beside it.
            Place("cup", room, RoomMesh("Cup", CupMesh), Paint("cup", {0.62f, 0.82f, 0.98f}, 0.5f),
                  {x - 0.6f, top, wallFace - 0.32f}, {}, {1.2f, 1.2f, 1.2f});
            // Feet 0.12 apart and tilts of 14, 0 and -14 degrees fan the lollies outwards from the
            // cup.
            for (int i = 0; i < 3; ++i)
                DisplayLolly(room, shapes[i], SWEETS[static_cast<size_t>(i)],
                             {x - 0.6f + (static_cast<float>(i) - 1) * 0.12f, top + 0.05f, wallFace - 0.3f},
                             (static_cast<float>(i) - 1) * -14.0f, 1.15f);
            for (int i = 0; i < 2; ++i)
                DisplayLolly(room, shapes[3 + i], SWEETS[static_cast<size_t>(3 + i)],
                             {x + 0.35f + static_cast<float>(i) * 0.55f, top, wallFace - 0.42f}, -8.0f,
                             0.95f);
        }
    }
}

/// Bunting across the top of the wall and two pendant lamps over the counter.
void BuildBuntingAndLamps(Transform* room) {
    auto pennant = RoomMesh("Pennant", PennantMesh);
    const float y = 14.1f, z = BACK_WALL_Z - 0.4f;
    for (int i = 0; i < 24; ++i) {
        // The 24 pennants, 0.44 wide at steps of 0.52, run from x -6 to 5.96. Their drop below y
        // is a parabola: 0 at x = -6 and 0.35 in the middle.
        float x = -6.0f + static_cast<float>(i) * 0.52f;
        // The string sags between its ends.
        float sag = 0.35f * (1 - std::pow((x / 6.0f), 2.0f));
        auto material = Paint("pennant", PENNANTS[static_cast<size_t>(i) % std::size(PENNANTS)], 0.2f);
        // Zero turns off back-face culling, so the single triangle is seen from behind too.
        material->SetFloat("_Cull", 0);
        Place("pennant", room, pennant, material, {x, y - sag, z}, {0, 0, 0});
    }
    auto cord = RoomMesh("LampCord", [] { return Capsule(0.025f, 0, 3.0f, 8, 2, "LampCord"); });
    auto bulb = RoomMesh("LampBulb", [] { return Sphere(0.16f, 14, 10, "LampBulb"); });
    for (float x : {-2.2f, 2.2f}) {
        GameObject* lamp = GameObject::Create("lamp", room);
        // Fixed numbers, not taken from the counter's constants: moving the counter leaves the
        // lamps behind.
        lamp->transform()->SetLocalPosition({x, 15.4f, 8.4f});
        Place("cord", lamp->transform(), cord, Paint("cord", {0.4f, 0.36f, 0.42f}), {0, 0, 0});
        // The shade's top reaches 0.5 * 1.1 - 0.45 = 0.1 above the lamp's origin, and its rim lies
        // at -0.45, level with the bulb's centre, so the lower half of the bulb shows beneath it.
        Place("shade", lamp->transform(), RoomMesh("LampShade", LampShadeMesh),
              Paint("shade", LAMP_SHADE, 0.6f), {0, -0.45f, 0}, {}, {1.1f, 1.1f, 1.1f});
        // The bulb looks lit because it ignores shading; it gives no light to the scene.
        auto glow = ColorMaterial("bulb", {1.0f, 0.97f, 0.85f});
        glow->shader = "Unlit";
        Place("bulb", lamp->transform(), bulb, glow, {0, -0.45f, 0});
    }
}

/// The counter the customer walks up to: a striped pastel front under a cream top, with a jar of
/// sweets and a cup of lollies at its ends.
void BuildServingCounter(Transform* room) {
    const float depth = SERVING_COUNTER_FAR_Z - SERVING_COUNTER_NEAR_Z;
    const float midZ = (SERVING_COUNTER_NEAR_Z + SERVING_COUNTER_FAR_Z) * 0.5f;
    const float width = 2 * FLOOR_HALF_WIDTH;
    const float topThickness = 0.22f;
    // The front stops where the slab begins; otherwise it would rise through the 0.22 thick top.
    const float frontTop = SERVING_COUNTER_TOP_Y - topThickness;
    Block("counterFront", room, {width, frontTop, depth - 0.1f}, COUNTER_FRONT,
          {0, frontTop * 0.5f, midZ + 0.05f}, 0.25f);
    for (int i = -16; i <= 16; ++i)
        Block("counterStripe", room, {0.28f, frontTop - 0.5f, 0.04f}, COUNTER_STRIPE,
              {static_cast<float>(i) * 1.1f, (frontTop + 0.5f) * 0.5f, SERVING_COUNTER_NEAR_Z + 0.04f},
              0.25f);
    Block("counterKick", room, {width, 0.5f, 0.06f}, WAINSCOT, {0, 0.25f, SERVING_COUNTER_NEAR_Z + 0.02f});
    // The key holds no size, because width, depth and thickness come from constants here. If one
    // starts to vary between calls, it has to go into the key.
    Place("counterTop", room,
          RoomMesh("ServingCounterTop", [=] { return MakeCounter(width, depth + 0.3f, topThickness); }),
          Paint("counterTop", COUNTER_TOP, 0.12f), {0, SERVING_COUNTER_TOP_Y, midZ});
    // Props at the counter's ends, clear of the hand-over in the middle.
    SweetJar(room, {-3.2f, SERVING_COUNTER_TOP_Y, midZ + 0.1f}, 1.15f, 2);
    Place("lollyCup", room, RoomMesh("Cup", CupMesh), Paint("lollyCup", {0.78f, 0.68f, 1.0f}, 0.5f),
          {3.3f, SERVING_COUNTER_TOP_Y, midZ + 0.1f}, {}, {1.3f, 1.3f, 1.3f});
    const LollyShapeId shapes[] = {LollyShapeId::RoundBar, LollyShapeId::Heart, LollyShapeId::Star};
    for (int i = 0; i < 3; ++i)
        DisplayLolly(
            room, shapes[i], SWEETS[static_cast<size_t>(i + 1) % std::size(SWEETS)],
            {3.3f + (static_cast<float>(i) - 1) * 0.13f, SERVING_COUNTER_TOP_Y + 0.05f, midZ + 0.12f},
            (static_cast<float>(i) - 1) * -15.0f, 1.25f);
}

}  // namespace

// The builders read constants and add children to the environment without using one another's
// objects, so their order is free. The camera must not be null, as the fill light is made its
// child. Call once for a scene: another call adds a second room and a second light.
void BuildWorld(Transform* environment, GameObject* camera) {
    BuildFloorAndWall(environment);
    BuildWindow(environment);
    BuildShelves(environment);
    BuildBuntingAndLamps(environment);
    BuildServingCounter(environment);

    if (auto* view = camera->GetComponent<engine::Camera>()) view->backgroundColor = BACKGROUND;
    // A soft light from the viewer's side, without shadows, so that faces turned from the key
    // light still read in their colours in every view.
    GameObject* fill = GameObject::Create("FillLight", camera->transform());
    // Relative to the camera, so the light turns with the view.
    fill->transform()->SetLocalEulerAngles({-18, 15, 0});
    auto* light = fill->AddComponent<engine::Light>();
    light->intensity = 0.38f;
    light->color = {1.0f, 0.97f, 0.94f};
    light->shadows = false;
}

void UsePastelPalette(game::GameScene* scene) {
    if (!scene) return;
    // Replaces the whole list; a null scene is left alone.
    scene->cameraBackground = {{0.56f, 0.76f, 0.98f, 1},
                               {0.99f, 0.89f, 0.55f, 1},
                               {1.0f, 0.74f, 0.52f, 1},
                               {0.99f, 0.63f, 0.66f, 1},
                               {0.74f, 0.65f, 1.0f, 1}};
}

}  // namespace content
