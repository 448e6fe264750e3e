/*
 * Gathers vertices and per-sub-mesh index lists into one Mesh, and reworks finished meshes in
 * place. Positions, normals and texture coordinates are parallel arrays, so whatever adds a vertex
 * extends all three; triangles refer to vertices by the index AddVertex returned, and that index
 * is not checked. The free functions work on any Mesh and end with MarkChanged, as Build does.
 */
#include "engine/procedural/mesh_builder.hpp"

#include <map>
#include <tuple>

namespace engine {

MeshBuilder::MeshBuilder(std::string name, int subMeshCount) {
    mesh_.name = std::move(name);
    mesh_.subMeshes.assign(size_t(std::max(subMeshCount, 1)), {});
}

uint32_t MeshBuilder::AddVertex(Vector3 position, Vector3 normal, Vector2 uv) {
    mesh_.vertices.push_back(position);
    mesh_.normals.push_back(normal.Normalized());
    mesh_.uv.push_back(uv);
    return uint32_t(mesh_.vertices.size() - 1);
}

void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c, int subMesh) {
    // Sub-meshes appear on first use. `subMesh` must be 0 or more, since the cast turns a negative
    // number into a huge index.
    if (size_t(subMesh) >= mesh_.subMeshes.size()) mesh_.subMeshes.resize(size_t(subMesh) + 1);
    mesh_.subMeshes[size_t(subMesh)].insert(mesh_.subMeshes[size_t(subMesh)].end(), {a, b, c});
}

void MeshBuilder::Append(const Mesh& other, int subMeshOffset) {
    // Taken before the copy adds vertices: with 10 already present, the other mesh's index 3
    // becomes 13.
    uint32_t base = VertexCount();
    for (size_t i = 0; i < other.vertices.size(); ++i) {
        mesh_.vertices.push_back(other.vertices[i]);
        mesh_.normals.push_back(i < other.normals.size() ? other.normals[i] : Vector3());
        mesh_.uv.push_back(i < other.uv.size() ? other.uv[i] : Vector2());
    }
    for (size_t s = 0; s < other.subMeshes.size(); ++s) {
        size_t target = s + size_t(subMeshOffset);
        if (target >= mesh_.subMeshes.size()) mesh_.subMeshes.resize(target + 1);
        for (uint32_t i : other.subMeshes[s])
            mesh_.subMeshes[target].push_back(base + i);
    }
}

Mesh MeshBuilder::Build() {
    mesh_.MarkChanged();
    // The mesh is moved out, so the builder is spent after this call.
    return std::move(mesh_);
}

void TransformMesh(Mesh& mesh, Vector3 xAxis, Vector3 yAxis, Vector3 zAxis, Vector3 shift) {
    for (Vector3& p : mesh.vertices)
        p = xAxis * p.x + yAxis * p.y + zAxis * p.z + shift;
    // Rows of the inverse transpose are the cross products of the columns (over the determinant,
    // whose sign alone matters once normals are renormalised).
    Vector3 cx = Vector3::Cross(yAxis, zAxis), cy = Vector3::Cross(zAxis, xAxis),
            cz = Vector3::Cross(xAxis, yAxis);
    // Negative when the map mirrors: scale (-1, 1, 1) gives -1, so normals are negated below and
    // each triangle swaps two corners.
    float det = Vector3::Dot(xAxis, cx);
    for (Vector3& n : mesh.normals) {
        Vector3 m = cx * n.x + cy * n.y + cz * n.z;
        n = (det < 0 ? -m : m).Normalized();
    }
    if (det < 0)
        for (auto& sub : mesh.subMeshes)
            for (size_t i = 0; i + 2 < sub.size(); i += 3)
                std::swap(sub[i + 1], sub[i + 2]);
    mesh.MarkChanged();
}

void TransformMesh(Mesh& mesh, Vector3 shift, Quaternion rotation, Vector3 scale) {
    TransformMesh(mesh, rotation * Vector3(scale.x, 0, 0), rotation * Vector3(0, scale.y, 0),
                  rotation * Vector3(0, 0, scale.z), shift);
}

void RecalculateSeamlessNormals(Mesh& mesh) {
    // Positions are matched exactly, with no tolerance, though 0 and -0 count as equal. Old
    // normals play no part, so the doubled points of a Lathe crease merge and the edge turns
    // smooth.
    std::map<std::tuple<float, float, float>, uint32_t> weld;
    std::vector<uint32_t> group(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3& v = mesh.vertices[i];
        // A position seen before keeps its first number, so groups are numbered from 0 without
        // gaps and can index `sum`.
        group[i] = weld.emplace(std::make_tuple(v.x, v.y, v.z), uint32_t(weld.size())).first->second;
    }
    std::vector<Vector3> sum(weld.size());
    for (const auto& sub : mesh.subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            const Vector3 &a = mesh.vertices[sub[i]], &b = mesh.vertices[sub[i + 1]],
                          &c = mesh.vertices[sub[i + 2]];
            // Left unnormalised: its length is twice the triangle's area, so larger triangles
            // weigh more and collapsed ones add nothing.
            Vector3 n = Vector3::Cross(b - a, c - a);
            for (int k = 0; k < 3; ++k)
                sum[group[sub[i + k]]] += n;
        }
    mesh.normals.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
        mesh.normals[i] = sum[group[i]].Normalized();
    mesh.MarkChanged();
}

}  // namespace engine
