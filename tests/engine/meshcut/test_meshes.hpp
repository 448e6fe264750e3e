#pragma once
// Small closed meshes for the splitter's tests, and checks on what a cut gives back.
//
// Every mesh here is closed and wound outward (Cross(b - a, c - a) points out of the solid), with
// vertices doubled along hard edges and seams the way modelled meshes are, so that the cutter's
// welding is exercised too.

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/mesh.hpp"

namespace meshcut_test {

using engine::Mesh;
using engine::Vector2;
using engine::Vector3;

/// Appends a planar quad p0..p3 (in order around it) facing `normal`, its triangles wound to match.
inline void AddQuad(Mesh& mesh, size_t subMesh, const Vector3 (&p)[4], Vector3 normal,
                    const Vector2 (&uv)[4]) {
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    for (int k = 0; k < 4; ++k) {
        mesh.vertices.push_back(p[k]);
        mesh.normals.push_back(normal);
        mesh.uv.push_back(uv[k]);
    }
    const bool outward = Vector3::Dot(Vector3::Cross(p[1] - p[0], p[2] - p[0]), normal) > 0;
    const uint32_t order[6] = {0, 1, 2, 0, 2, 3};
    auto& tris = mesh.subMeshes[subMesh];
    for (int t = 0; t < 2; ++t) {
        tris.push_back(base + order[3 * t]);
        tris.push_back(base + order[3 * t + (outward ? 1 : 2)]);
        tris.push_back(base + order[3 * t + (outward ? 2 : 1)]);
    }
}

/// The texture coordinates a box face gives a point: the two coordinates after the face's axis.
inline Vector2 BoxFaceUv(Vector3 p, int axis) {
    return {p[(axis + 1) % 3], p[(axis + 2) % 3]};
}

/// An axis-aligned box, 4 vertices per face. With `capsApart` the faces across y (top and bottom)
/// go into sub-mesh 1 and the sides into sub-mesh 0.
inline Mesh Box(Vector3 lo, Vector3 hi, bool capsApart = false) {
    Mesh mesh;
    mesh.name = "box";
    mesh.subMeshes.assign(capsApart ? 2 : 1, {});
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1}) {
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            Vector3 corner[4];
            for (int k = 0; k < 4; ++k) {
                corner[k][axis] = sign > 0 ? hi[axis] : lo[axis];
                corner[k][a] = (k == 1 || k == 2) ? hi[a] : lo[a];
                corner[k][b] = (k >= 2) ? hi[b] : lo[b];
            }
            Vector3 normal;
            normal[axis] = static_cast<float>(sign);
            Vector2 uv[4];
            for (int k = 0; k < 4; ++k)
                uv[k] = BoxFaceUv(corner[k], axis);
            AddQuad(mesh, capsApart && axis == 1 ? 1 : 0, corner, normal, uv);
        }
    return mesh;
}

/// A latitude-longitude sphere with a texture seam and one vertex per segment at each pole.
inline Mesh UvSphere(float radius, int segments, int rings, Vector3 centre = {}) {
    Mesh mesh;
    mesh.name = "sphere";
    for (int r = 0; r <= rings; ++r) {
        const float theta = engine::Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            // The seam column and the poles repeat their points exactly, as a modelling tool would.
            const float phi =
                2.0f * engine::Mathf::PI * static_cast<float>(s % segments) / static_cast<float>(segments);
            const float ringRadius = (r == 0 || r == rings) ? 0.0f : std::sin(theta);
            const float y = r == 0 ? -1.0f : (r == rings ? 1.0f : -std::cos(theta));
            const Vector3 n{ringRadius * std::cos(phi), y, ringRadius * std::sin(phi)};
            mesh.vertices.push_back(centre + n * radius);
            mesh.normals.push_back(n);
            mesh.uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                               static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    auto id = [&](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
    auto& tris = mesh.triangles();
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = id(r, s), b = id(r, s + 1), c = id(r + 1, s + 1), d = id(r + 1, s);
            if (r != 0) tris.insert(tris.end(), {a, c, b});
            if (r != rings - 1) tris.insert(tris.end(), {a, d, c});
        }
    return mesh;
}

/// A closed cylinder standing on y = 0, with its end discs on vertices of their own.
inline Mesh Cylinder(float radius, float height, int segments) {
    Mesh mesh;
    mesh.name = "cylinder";
    auto& tris = mesh.triangles();
    auto ring = [&](int s) {
        const float phi =
            2.0f * engine::Mathf::PI * static_cast<float>(s % segments) / static_cast<float>(segments);
        return Vector3{std::cos(phi), 0, std::sin(phi)};
    };
    for (int s = 0; s <= segments; ++s)
        for (int top = 0; top < 2; ++top) {
            mesh.vertices.push_back(ring(s) * radius + Vector3{0, top ? height : 0.0f, 0});
            mesh.normals.push_back(ring(s));
            mesh.uv.push_back(
                {static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(top)});
        }
    for (int s = 0; s < segments; ++s) {
        const uint32_t a = 2 * s, d = 2 * s + 1, b = 2 * (s + 1), c = 2 * (s + 1) + 1;
        tris.insert(tris.end(), {a, c, b, a, d, c});
    }
    for (int top = 0; top < 2; ++top) {
        const uint32_t centre = static_cast<uint32_t>(mesh.vertices.size());
        const float y = top ? height : 0.0f;
        const Vector3 normal{0, top ? 1.0f : -1.0f, 0};
        mesh.vertices.push_back({0, y, 0});
        mesh.normals.push_back(normal);
        mesh.uv.push_back({0.5f, 0.5f});
        for (int s = 0; s < segments; ++s) {
            mesh.vertices.push_back(ring(s) * radius + Vector3{0, y, 0});
            mesh.normals.push_back(normal);
            mesh.uv.push_back({0.5f + 0.5f * ring(s).x, 0.5f + 0.5f * ring(s).z});
        }
        for (int s = 0; s < segments; ++s) {
            const uint32_t p = centre + 1 + s, q = centre + 1 + (s + 1) % segments;
            if (top)
                tris.insert(tris.end(), {centre, q, p});
            else
                tris.insert(tris.end(), {centre, p, q});
        }
    }
    return mesh;
}

/// A prism of unit cells: '#' in row i, column j fills x in [j, j+1], z in [i, i+1], y in
/// [0, height]. Tops and bottoms share a vertex grid; each wall segment has its own vertices.
inline Mesh CellPrism(const std::vector<std::string>& rows, float height) {
    Mesh mesh;
    mesh.name = "prism";
    auto filled = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < static_cast<int>(rows.size()) &&
               j < static_cast<int>(rows[i].size()) && rows[i][j] == '#';
    };
    std::map<std::tuple<int, int, int>, uint32_t> grid;
    auto gridVertex = [&](int i, int j, int top) {
        auto [it, fresh] = grid.try_emplace({i, j, top}, static_cast<uint32_t>(mesh.vertices.size()));
        if (fresh) {
            const Vector3 p{static_cast<float>(j), top ? height : 0.0f, static_cast<float>(i)};
            mesh.vertices.push_back(p);
            mesh.normals.push_back({0, top ? 1.0f : -1.0f, 0});
            mesh.uv.push_back({p.x, p.z});
        }
        return it->second;
    };
    auto& tris = mesh.triangles();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        for (int j = 0; j < static_cast<int>(rows[i].size()); ++j) {
            if (!filled(i, j)) continue;
            for (int top = 0; top < 2; ++top) {
                const uint32_t a = gridVertex(i, j, top), b = gridVertex(i, j + 1, top),
                               c = gridVertex(i + 1, j + 1, top), d = gridVertex(i + 1, j, top);
                // Seen from above, a -> b -> c runs +x then +z: Cross points down.
                if (top)
                    tris.insert(tris.end(), {a, c, b, a, d, c});
                else
                    tris.insert(tris.end(), {a, b, c, a, c, d});
            }
            const struct {
                int di, dj;
                Vector3 normal;
            } sides[4] = {{-1, 0, {0, 0, -1}}, {1, 0, {0, 0, 1}}, {0, -1, {-1, 0, 0}}, {0, 1, {1, 0, 0}}};
            for (const auto& side : sides) {
                if (filled(i + side.di, j + side.dj)) continue;
                const float x0 = static_cast<float>(side.dj > 0 ? j + 1 : j),
                            z0 = static_cast<float>(side.di > 0 ? i + 1 : i);
                const float x1 = side.di != 0 ? x0 + 1 : x0, z1 = side.dj != 0 ? z0 + 1 : z0;
                const Vector3 p[4] = {{x0, 0, z0}, {x1, 0, z1}, {x1, height, z1}, {x0, height, z0}};
                const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, height}, {0, height}};
                AddQuad(mesh, 0, p, side.normal, uv);
            }
        }
    return mesh;
}

/// Appends the triangles and vertices of b to a (sub-mesh by sub-mesh).
inline Mesh Merge(Mesh a, const Mesh& b) {
    const uint32_t base = static_cast<uint32_t>(a.vertices.size());
    a.vertices.insert(a.vertices.end(), b.vertices.begin(), b.vertices.end());
    a.normals.insert(a.normals.end(), b.normals.begin(), b.normals.end());
    a.uv.insert(a.uv.end(), b.uv.begin(), b.uv.end());
    for (size_t s = 0; s < b.subMeshes.size(); ++s) {
        if (s >= a.subMeshes.size()) a.subMeshes.emplace_back();
        for (uint32_t i : b.subMeshes[s])
            a.subMeshes[s].push_back(base + i);
    }
    return a;
}

/// Volume enclosed by the mesh's triangles (all sub-meshes): positive for a closed outward mesh.
inline double SignedVolume(const Mesh& mesh) {
    double volume = 0;
    for (const auto& sub : mesh.subMeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            const Vector3 a = mesh.vertices[sub[t]], b = mesh.vertices[sub[t + 1]],
                          c = mesh.vertices[sub[t + 2]];
            volume += Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
        }
    return volume;
}

/// Directed edges between distinct positions (vertices at the same place count as one).
inline std::map<std::pair<uint32_t, uint32_t>, int> DirectedEdges(const Mesh& mesh,
                                                                  std::vector<Vector3>* places = nullptr) {
    std::map<std::tuple<float, float, float>, uint32_t> weld;
    std::vector<uint32_t> place(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3 v = mesh.vertices[i];
        auto [it, fresh] = weld.try_emplace({v.x, v.y, v.z}, static_cast<uint32_t>(weld.size()));
        place[i] = it->second;
        if (fresh && places) places->push_back(v);
    }
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (const auto& sub : mesh.subMeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3)
            for (int k = 0; k < 3; ++k)
                ++edges[{place[sub[t + k]], place[sub[t + (k + 1) % 3]]}];
    return edges;
}

/// Empty when every edge is met once each way (closed, consistently wound), else the first fault.
inline std::string ClosedFault(const Mesh& mesh) {
    const auto edges = DirectedEdges(mesh);
    for (const auto& [edge, count] : edges) {
        if (edge.first == edge.second) return "a triangle has two corners at one place";
        if (count != 1) return "an edge runs the same way in " + std::to_string(count) + " triangles";
        if (!edges.count({edge.second, edge.first})) return "an edge has a triangle on one side only";
    }
    return {};
}

/// Edges with a triangle on one side only, as pairs of positions.
inline std::vector<std::pair<Vector3, Vector3>> OpenEdges(const Mesh& mesh) {
    std::vector<Vector3> places;
    const auto edges = DirectedEdges(mesh, &places);
    std::vector<std::pair<Vector3, Vector3>> open;
    for (const auto& [edge, count] : edges)
        if (!edges.count({edge.second, edge.first}))
            open.emplace_back(places[edge.first], places[edge.second]);
    return open;
}

/// Twice the smallest triangle area in the mesh.
inline float SmallestDoubleArea(const Mesh& mesh) {
    float smallest = 1e30f;
    for (const auto& sub : mesh.subMeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            const Vector3 a = mesh.vertices[sub[t]], b = mesh.vertices[sub[t + 1]],
                          c = mesh.vertices[sub[t + 2]];
            smallest = std::min(smallest, Vector3::Cross(b - a, c - a).Magnitude());
        }
    return smallest;
}

}  // namespace meshcut_test
