#include "content/meshes/topping_meshes.hpp"

#include <cmath>

#include "content/meshes/lolly_meshes.hpp"
#include "content/meshes/lolly_shapes.hpp"
#include "engine/procedural/lathe.hpp"
#include "engine/procedural/mesh_builder.hpp"

namespace content {

using engine::Box2;
using engine::Capsule;
using engine::Outline;
using engine::Sphere;
using engine::Vector2;
using engine::Vector3;

engine::Mesh MakeSprinkle() {
    return Capsule(0.012f, -0.035f, 0.035f, 10, 3, "Sprinkle");
}

engine::Mesh MakeNut() {
    engine::Mesh mesh = Sphere(0.035f, 18, 10, "Nut");
    // Lumps from a few fixed waves over the direction: a function of the position alone, so the
    // seam and the poles (which repeat positions) stay closed.
    for (Vector3& p : mesh.vertices) {
        Vector3 d = p.Normalized();
        float lump = 0.16f * std::sin(5.1f * d.x + 1.3f) * std::cos(4.3f * d.y - 0.7f) +
                     0.10f * std::sin(7.7f * d.z + 2.9f * d.x) + 0.06f * std::cos(11.0f * d.y + 3.1f * d.z);
        // Flattened a little, as a nut half is.
        p = Vector3(d.x * 1.1f, d.y * 0.75f, d.z) * (0.035f * (1 + lump));
    }
    RecalculateSeamlessNormals(mesh);
    return mesh;
}

engine::Mesh MakeStarSprinkle() {
    const Outline& star = LollyOutline(LollyShapeId::Star);
    Box2 box = BoundsOf(star);
    const float scale = 0.07f / box.size().x;
    Outline small;
    for (Vector2 p : star)
        small.push_back((p - box.center()) * scale);
    engine::Mesh mesh = ExtrudeWithBevel(small, 0.016f, 0.003f, 2);
    mesh.name = "StarSprinkle";
    return mesh;
}

engine::Mesh MakeChocolateChip() {
    const float base = 0.025f, height = 0.035f, edge = 0.005f, half = engine::Mathf::PI * 0.5f;
    std::vector<Vector2> points{{0, 0}};
    AppendArcPoints(points, {base - edge, edge}, edge, -half, 0.2f, 3);
    // Concave flanks up to a rounded point.
    for (int i = 1; i <= 10; ++i) {
        float t = float(i) / 10.0f;
        float r = (base - edge * 0.2f) * std::pow(1 - t, 1.5f);
        points.push_back({r, edge + (height - edge) * t});
    }
    points.back().x = 0;
    engine::Mesh mesh = Lathe(ProfileFromPolyline(points, 50), 20, "ChocolateChip");
    TransformMesh(mesh, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -height * 0.4f, 0});
    return mesh;
}

}  // namespace content
