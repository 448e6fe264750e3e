/*
 * Derives triangle counts, normals and a bounding box from a mesh's vertex and index lists, and
 * checks that those lists agree. RecalculateNormals skips triangles with bad indices, whereas
 * Validate reports the first broken rule it meets.
 */
#include "engine/core/mesh.hpp"

namespace engine {

size_t Mesh::TriangleCount() const {
    size_t n = 0;
    // Division per sub-mesh drops an incomplete triple: 7 indices count as 2 triangles.
    for (const auto& s : subMeshes)
        n += s.size() / 3;
    return n;
}

void Mesh::RecalculateNormals() {
    // Zeroing first matters, as the loop below only adds.
    normals.assign(vertices.size(), Vector3{});
    for (const auto& sub : subMeshes) {
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            uint32_t a = sub[i], b = sub[i + 1], c = sub[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
            // Left-handed: clockwise triangles seen from the front face that way.
            Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            // The cross product is left unnormalized: its length is twice the triangle's area, so
            // larger triangles weigh more in a shared vertex's normal.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (auto& n : normals)
        n = n.Normalized();
    MarkChanged();
}

Bounds Mesh::bounds() const {
    if (vertices.empty()) return {};
    Bounds b{vertices[0], vertices[0]};
    for (const auto& v : vertices)
        b.Encapsulate(v);
    return b;
}

std::string Mesh::Validate() const {
    if (!normals.empty() && normals.size() != vertices.size())
        return "normal count differs from vertex count";
    if (!uv.empty() && uv.size() != vertices.size()) return "uv count differs from vertex count";
    for (size_t s = 0; s < subMeshes.size(); ++s) {
        if (subMeshes[s].size() % 3 != 0)
            return "sub-mesh " + std::to_string(s) + " index count is not a multiple of 3";
        for (uint32_t i : subMeshes[s])
            if (i >= vertices.size()) return "sub-mesh " + std::to_string(s) + " has an index out of range";
    }
    return {};
}

}  // namespace engine
