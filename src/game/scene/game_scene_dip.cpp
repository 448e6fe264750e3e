// The chocolate coat cut at the dip line: the part of the coat below the chocolate's surface
// becomes a piece of its own on the lolly, so the visible coat ends exactly where the dip did.

#include <memory>
#include <string>
#include <utility>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/transform.hpp"
#include "engine/meshcut/mesh_cutter.hpp"
#include "game/scene/game_scene.hpp"

namespace game {

namespace {

using engine::Matrix4x4;
using engine::Mesh;
using engine::Vector3;

/// The cutter keeps its working buffers between cuts; every cut runs on the main thread.
engine::MeshCutter& Cutter() {
    static engine::MeshCutter cutter;
    return cutter;
}

/// Moves a mesh from one object's coordinates into another's: positions by `m`, normals by the
/// inverse transpose of its linear part, and the winding reversed when `m` mirrors.
void TransformInto(Mesh& mesh, const Matrix4x4& m) {
    const Matrix4x4 inverse = m.Inverse();
    for (Vector3& p : mesh.vertices)
        p = m.MultiplyPoint3x4(p);
    for (Vector3& n : mesh.normals) {
        Vector3 t{inverse.at(0, 0) * n.x + inverse.at(1, 0) * n.y + inverse.at(2, 0) * n.z,
                  inverse.at(0, 1) * n.x + inverse.at(1, 1) * n.y + inverse.at(2, 1) * n.z,
                  inverse.at(0, 2) * n.x + inverse.at(1, 2) * n.y + inverse.at(2, 2) * n.z};
        n = t.Normalized();
    }
    Vector3 x = m.MultiplyVector({1, 0, 0}), y = m.MultiplyVector({0, 1, 0}), z = m.MultiplyVector({0, 0, 1});
    if (Vector3::Dot(Vector3::Cross(x, y), z) < 0)
        for (auto& triangles : mesh.subMeshes)
            for (size_t i = 0; i + 2 < triangles.size(); i += 3)
                std::swap(triangles[i + 1], triangles[i + 2]);
    mesh.MarkChanged();
}

/// Whether every vertex of `mesh`, drawn with `localToWorld`, lies on the negative side of the
/// plane (or in it).
bool WhollyBelow(const Mesh& mesh, const engine::CutPlane& plane, const Matrix4x4& localToWorld) {
    for (const Vector3& p : mesh.vertices)
        if (plane.Distance(localToWorld.MultiplyPoint3x4(p)) > 0) return false;
    return !mesh.vertices.empty();
}

}  // namespace

void GameScene::CuiPiCutOff(engine::Transform* parent) {
    engine::GameObject* coat = sauce.Get();
    engine::Transform* a1 = g1.Get();
    engine::Transform* a2 = g2.Get();
    if (!coat || !parent) {
        engine::Log::Error("the coat cannot be cut: the coat or the lolly is missing");
        return;
    }
    auto* renderer = coat->GetComponent<engine::MeshRenderer>();
    if (!renderer || !renderer->mesh) {
        engine::Log::Error("the coat cannot be cut: " + coat->name + " has no mesh");
        return;
    }

    Vector3 a = a1->position();
    Vector3 b = a2->position();
    // With g1 level with g2 and further along +x, the normal points up: the piece kept lies below.
    engine::CutPlane plane{(a + b) * 0.5f, Vector3::Cross(a - b, {0, 0, -1}).Normalized()};
    const Matrix4x4 coatToWorld = coat->transform()->localToWorldMatrix();

    engine::CutResult cut = Cutter().CutWorld(*renderer->mesh, plane, coatToWorld);
    Mesh piece;
    if (cut.ok()) {
        piece = std::move(cut.negative);
    } else if (cut.status == engine::CutStatus::NothingToCut &&
               WhollyBelow(*renderer->mesh, plane, coatToWorld)) {
        // Dipped past its top: the whole coat is chocolate. An empty cap keeps the slots as a cut's.
        piece = *renderer->mesh;
        piece.subMeshes.emplace_back();
    } else {
        engine::Log::Error(cut.error);
        return;
    }
    if (!cut.warning.empty()) engine::Log::Warn(cut.warning);

    // The piece is placed at the parent's origin; its mesh is moved into the parent's coordinates
    // so that it covers the coat exactly wherever the coat sits relative to the parent.
    TransformInto(piece, parent->worldToLocalMatrix() * coatToWorld);
    piece.name = renderer->mesh->name + "_dipped";

    engine::GameObject* made = engine::GameObject::Create(coat->name + "_dipped", parent);
    made->transform()->SetLocalPosition({0, 0, 0});
    made->transform()->SetLocalRotation(engine::Quaternion::identity());
    made->transform()->SetLocalScale({1, 1, 1});
    auto* pieceRenderer = made->AddComponent<engine::MeshRenderer>();
    pieceRenderer->mesh = std::make_shared<Mesh>(std::move(piece));
    pieceRenderer->sharedMaterials = renderer->sharedMaterials;
    // The cut face (the last sub-mesh) is chocolate too.
    if (!renderer->sharedMaterials.empty())
        pieceRenderer->sharedMaterials.push_back(renderer->sharedMaterials.back());
    pieceRenderer->castShadows = renderer->castShadows;

    coat->SetActive(false);
    extraSauce = made;
}

}  // namespace game
