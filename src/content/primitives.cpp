/*
 * Builds plain coloured shapes in code, without asset files. MakeBox joins the other helpers: it
 * creates the object, then gives its renderer a fresh mesh and a fresh material, so boxes made by
 * separate calls share neither.
 */
#include "content/primitives.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/mesh_renderer.hpp"

namespace content {

using engine::Vector3;

std::shared_ptr<engine::Mesh> BoxMesh(Vector3 size) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "Box";
    Vector3 h = size * 0.5f;
    // Each face: its normal and two in-plane axes (u, v) with u x v = normal for outward winding.
    const Vector3 faces[6][3] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                 {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                                 {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
    for (const auto& face : faces) {
        // Faces don't share vertices, because each corner needs its own face's normal and uv; a
        // box has 24 vertices and 36 indices.
        auto base = static_cast<uint32_t>(mesh->vertices.size());
        Vector3 n = face[0], u = face[1], v = face[2];
        for (int corner = 0; corner < 4; ++corner) {
            // Corners 0 to 3 run (-,-), (+,-), (+,+), (-,+) in (u, v); the index list below relies
            // on this order.
            float su = (corner == 1 || corner == 2) ? 1.0f : -1.0f;
            float sv = (corner >= 2) ? 1.0f : -1.0f;
            Vector3 p = n + u * su + v * sv;
            // p has only 1 or -1 per axis, so half the size scales it: size (2, 4, 6) puts corner
            // 0 of the +x face at (1, -2, -3).
            mesh->vertices.push_back(Vector3::Scale(p, h));
            mesh->normals.push_back(n);
            mesh->uv.push_back({(su + 1) * 0.5f, (sv + 1) * 0.5f});
        }
        for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u})
            mesh->triangles().push_back(base + i);
    }
    mesh->MarkChanged();
    return mesh;
}

std::shared_ptr<engine::Material> ColorMaterial(const std::string& name, engine::Color color) {
    auto material = std::make_shared<engine::Material>(name);
    material->SetColor(color);
    return material;
}

engine::GameObject* MakeBox(const std::string& name, engine::Transform* parent, Vector3 size,
                            engine::Color color, Vector3 localPosition) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    object->transform()->SetLocalPosition(localPosition);
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->mesh = BoxMesh(size);
    renderer->SetSharedMaterial(ColorMaterial(name, color));
    return object;
}

std::shared_ptr<engine::Sprite> SolidSprite(const std::string& name, engine::Color color) {
    auto texture = std::make_shared<engine::Texture2D>(8, 8);
    texture->name = name;
    texture->Fill(color);
    return engine::Sprite::FromTexture(texture, name);
}

}  // namespace content
