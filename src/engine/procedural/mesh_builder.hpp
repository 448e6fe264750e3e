#pragma once
// Small helpers for assembling engine::Mesh values.
//
// Winding: a triangle (a, b, c) faces the direction of Cross(b - a, c - a), which is the side the
// renderer draws (clockwise as seen from that side, in the engine's left-handed convention) and
// the outward side of a closed solid.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/mesh.hpp"

namespace engine {

class MeshBuilder {
  public:
    explicit MeshBuilder(std::string name, int subMeshCount = 1);

    uint32_t AddVertex(engine::Vector3 position, engine::Vector3 normal, engine::Vector2 uv);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c, int subMesh = 0);
    uint32_t VertexCount() const { return uint32_t(mesh_.vertices.size()); }
    const engine::Vector3& Position(uint32_t i) const { return mesh_.vertices[i]; }
    /// Appends another mesh; its sub-mesh s goes to sub-mesh s + subMeshOffset.
    void Append(const engine::Mesh& other, int subMeshOffset = 0);

    engine::Mesh Build();

  private:
    engine::Mesh mesh_;
};

/// Applies an affine map (linear part given by the images of the three axes, then a shift) to a
/// mesh: positions are mapped, normals use the inverse transpose, and the winding is reversed when
/// the map mirrors, so that faces keep pointing outward.
void TransformMesh(engine::Mesh& mesh, engine::Vector3 xAxis, engine::Vector3 yAxis, engine::Vector3 zAxis,
                   engine::Vector3 shift);
/// The same with a rotation, uniform or per-axis scale and a shift (the order of TRS).
void TransformMesh(engine::Mesh& mesh, engine::Vector3 shift, engine::Quaternion rotation,
                   engine::Vector3 scale = engine::Vector3::one());

/// Smooth normals that ignore seams: vertices at the same position share one normal made from
/// every triangle around them.
void RecalculateSeamlessNormals(engine::Mesh& mesh);

}  // namespace engine
