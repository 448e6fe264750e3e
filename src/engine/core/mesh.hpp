#pragma once
// A triangle mesh: positions, normals, texture coordinates and an index list per sub-mesh.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/change_stamp.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Mesh {
  public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;  // empty, or one per vertex
    std::vector<Vector2> uv;       // empty, or one per vertex
    /// Triangles as index triples, one list per sub-mesh (a sub-mesh is drawn with the renderer's
    /// material of the same index).
    std::vector<std::vector<uint32_t>> subMeshes{{}};

    std::vector<uint32_t>& triangles() { return subMeshes[0]; }
    const std::vector<uint32_t>& triangles() const { return subMeshes[0]; }
    size_t TriangleCount() const;

    void RecalculateNormals();
    Bounds bounds() const;
    /// Checks the structure's rules: attribute lists match the vertex count, indices are in range and
    /// come in triples. Returns an empty string when valid, else what is wrong.
    std::string Validate() const;
    /// A new stamp (NextChangeStamp) on every change that a renderer must upload again.
    uint64_t version = NextChangeStamp();
    void MarkChanged() { version = NextChangeStamp(); }
};

}  // namespace engine
