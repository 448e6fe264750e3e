#pragma once
// Checks on meshes made in code, shared by the procedural and the content mesh tests.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/mesh.hpp"

namespace engine::mesh_checks {

using engine::Vector3;

/// Edges of the mesh (vertices welded by exact position) that are not used exactly once in each
/// direction: 0 for a closed, consistently wound surface.
inline int BadEdges(const engine::Mesh& mesh, bool weld = true) {
    std::map<std::tuple<float, float, float>, int> ids;
    std::vector<int> id(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3& v = mesh.vertices[i];
        id[i] = weld ? ids.emplace(std::make_tuple(v.x, v.y, v.z), int(ids.size())).first->second : int(i);
    }
    std::map<std::pair<int, int>, int> directed;
    for (const auto& sub : mesh.subMeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                int a = id[sub[t + k]], b = id[sub[t + (k + 1) % 3]];
                if (a != b) ++directed[{a, b}];
            }
    int bad = 0;
    for (const auto& [edge, count] : directed) {
        auto back = directed.find({edge.second, edge.first});
        if (count != 1 || back == directed.end() || back->second != 1) ++bad;
    }
    return bad;
}

/// Enclosed volume (positive when the faces point outward).
inline double Volume(const engine::Mesh& mesh) {
    double v = 0;
    for (const auto& sub : mesh.subMeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            Vector3 a = mesh.vertices[sub[t]], b = mesh.vertices[sub[t + 1]], c = mesh.vertices[sub[t + 2]];
            v += double(Vector3::Dot(a, Vector3::Cross(b, c))) / 6.0;
        }
    return v;
}

/// Triangles (of area above `minArea`) whose winding disagrees with their vertices' normals.
inline int FacesAgainstNormals(const engine::Mesh& mesh, float minArea = 1e-8f) {
    int bad = 0;
    for (const auto& sub : mesh.subMeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            uint32_t ia = sub[t], ib = sub[t + 1], ic = sub[t + 2];
            Vector3 n =
                Vector3::Cross(mesh.vertices[ib] - mesh.vertices[ia], mesh.vertices[ic] - mesh.vertices[ia]);
            if (n.Magnitude() * 0.5f < minArea) continue;
            Vector3 sum = mesh.normals[ia] + mesh.normals[ib] + mesh.normals[ic];
            if (Vector3::Dot(n, sum) <= 0) ++bad;
        }
    return bad;
}

/// The crossings of a mesh's triangles by the ray from p along dir: how many (odd means p lies
/// inside the mesh's closed surfaces) and how far along the nearest is.
struct RayCrossings {
    int count = 0;
    float nearest = INFINITY;
};

inline RayCrossings CrossRay(const engine::Mesh& mesh, Vector3 p, Vector3 dir) {
    RayCrossings out;
    for (const auto& sub : mesh.subMeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            Vector3 a = mesh.vertices[sub[t]], b = mesh.vertices[sub[t + 1]], c = mesh.vertices[sub[t + 2]];
            // Moller-Trumbore.
            Vector3 e1 = b - a, e2 = c - a, h = Vector3::Cross(dir, e2);
            float det = Vector3::Dot(e1, h);
            if (std::fabs(det) < 1e-12f) continue;
            Vector3 s = p - a;
            float u = Vector3::Dot(s, h) / det;
            if (u < 0 || u > 1) continue;
            Vector3 q = Vector3::Cross(s, e1);
            float v = Vector3::Dot(dir, q) / det;
            if (v < 0 || u + v > 1) continue;
            float along = Vector3::Dot(e2, q) / det;
            if (along <= 0) continue;
            ++out.count;
            out.nearest = std::min(out.nearest, along);
        }
    return out;
}

/// Whether p lies inside a closed mesh: crossings of a slightly slanted ray.
inline bool Inside(const engine::Mesh& mesh, Vector3 p) {
    return CrossRay(mesh, p, Vector3(0.0123f, 1.0f, 0.0071f).Normalized()).count % 2 == 1;
}

/// The mesh with only one sub-mesh kept (same vertices).
inline engine::Mesh SubMeshOnly(const engine::Mesh& mesh, size_t sub) {
    engine::Mesh out = mesh;
    out.subMeshes = {mesh.subMeshes.at(sub)};
    return out;
}

}  // namespace engine::mesh_checks
