/*
 * Merges a mesh's vertices by grid cell and rebuilds its triangles on the merged ones. The first
 * pass gives each vertex its cell and sums positions per cell; the second needs those sums
 * complete, makes one output vertex per cell and facing, and records in `remap` where each input
 * vertex went. Summed normals and texture coordinates are then averaged, and the triangle loop
 * reads `remap` and the cells. Normals or texture coordinates whose count differs from the
 * vertices' are left out of the copy.
 */
#include "engine/render/mesh_coarsening.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace engine {

namespace {

/// Which way a normal mostly faces: one of six (±x, ±y, ±z).
int FacingOf(Vector3 n) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Ties go to x, then y, then z: (1, 1, 0) gives 0, as does a zero normal.
    if (ax >= ay && ax >= az) return n.x >= 0 ? 0 : 1;
    if (ay >= az) return n.y >= 0 ? 2 : 3;
    return n.z >= 0 ? 4 : 5;
}

struct TriangleKey {
    std::array<uint32_t, 3> corners;  // sorted
    bool operator==(const TriangleKey&) const = default;
};
struct TriangleKeyHash {
    size_t operator()(const TriangleKey& k) const {
        size_t h = k.corners[0];
        h = h * 0x9e3779b97f4a7c15ull ^ k.corners[1];
        h = h * 0x9e3779b97f4a7c15ull ^ k.corners[2];
        return h;
    }
};

}  // namespace

Mesh CoarsenByClustering(const Mesh& mesh, int cellsPerAxis) {
    const int cells = std::max(1, cellsPerAxis);
    const size_t n = mesh.vertices.size();
    Mesh out;
    out.name = mesh.name + " (coarse)";
    out.subMeshes.assign(mesh.subMeshes.size(), {});
    if (n == 0) return out;
    const bool hasNormals = mesh.normals.size() == n, hasUv = mesh.uv.size() == n;

    const Bounds bounds = mesh.bounds();
    const Vector3 low = bounds.min, size = bounds.size();
    auto cellAlong = [cells](float p, float lo, float extent) {
        // A mesh flat along an axis has no extent there: its points take cell 0 and nothing is
        // divided by zero.
        if (!(extent > 0)) return 0;
        // The clamp keeps the far face in the last cell: with 4 cells, p at lo + extent gives 4,
        // which becomes 3.
        return std::clamp(static_cast<int>((p - lo) / extent * static_cast<float>(cells)), 0, cells - 1);
    };
    auto cellOf = [&](Vector3 p) {
        return static_cast<uint64_t>(cellAlong(p.x, low.x, size.x)) +
               static_cast<uint64_t>(cells) * (static_cast<uint64_t>(cellAlong(p.y, low.y, size.y)) +
                                               static_cast<uint64_t>(cells) * cellAlong(p.z, low.z, size.z));
    };

    // Each cell's mean position; each (cell, facing) pair is one vertex of the copy.
    struct CellSum {
        Vector3 position;
        int count = 0;
    };
    std::unordered_map<uint64_t, CellSum> cellSums;
    std::vector<uint64_t> cellOfVertex(n);
    for (size_t i = 0; i < n; ++i) {
        cellOfVertex[i] = cellOf(mesh.vertices[i]);
        CellSum& c = cellSums[cellOfVertex[i]];
        c.position += mesh.vertices[i];
        ++c.count;
    }
    struct Merged {
        uint32_t index;
        Vector3 normal;
        Vector2 uv;
        int count = 0;
    };
    std::unordered_map<uint64_t, Merged> merged;  // by cell * 6 + facing
    std::vector<uint32_t> remap(n);
    for (size_t i = 0; i < n; ++i) {
        const int facing = hasNormals ? FacingOf(mesh.normals[i]) : 0;
        // Facing is 0 to 5, so no two pairs share a key: cell 7 with facing 4 gives 46.
        const uint64_t key = cellOfVertex[i] * 6 + static_cast<uint64_t>(facing);
        auto [it, fresh] =
            merged.try_emplace(key, Merged{static_cast<uint32_t>(out.vertices.size()), {}, {}, 0});
        if (fresh) {
            const CellSum& c = cellSums[cellOfVertex[i]];
            // Must run exactly when the key is fresh: the entry's index was taken from
            // out.vertices.size() before this push.
            out.vertices.push_back(c.position / static_cast<float>(c.count));
        }
        Merged& m = it->second;
        if (hasNormals) m.normal += mesh.normals[i];
        if (hasUv) m.uv += mesh.uv[i];
        ++m.count;
        remap[i] = m.index;
    }
    if (hasNormals) out.normals.resize(out.vertices.size());
    if (hasUv) out.uv.resize(out.vertices.size());
    for (const auto& [key, m] : merged) {
        if (hasNormals) out.normals[m.index] = m.normal.Normalized();
        if (hasUv) out.uv[m.index] = m.uv / static_cast<float>(m.count);
    }

    // A triangle stays when its corners lie in three cells, once per sub-mesh.
    std::unordered_set<TriangleKey, TriangleKeyHash> kept;
    for (size_t s = 0; s < mesh.subMeshes.size(); ++s) {
        kept.clear();
        const auto& tris = mesh.subMeshes[s];
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            const uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
            // An index past the vertices would read outside cellOfVertex and remap, so its
            // triangle is skipped.
            if (a >= n || b >= n || c >= n) continue;
            if (cellOfVertex[a] == cellOfVertex[b] || cellOfVertex[b] == cellOfVertex[c] ||
                cellOfVertex[a] == cellOfVertex[c])
                continue;
            TriangleKey key{{remap[a], remap[b], remap[c]}};
            // Sorted, (5, 2, 9) and (9, 5, 2) are the same key; the triangle itself is written
            // unsorted to keep its winding.
            std::sort(key.corners.begin(), key.corners.end());
            if (!kept.insert(key).second) continue;
            out.subMeshes[s].insert(out.subMeshes[s].end(), {remap[a], remap[b], remap[c]});
        }
    }
    return out;
}

}  // namespace engine
