#pragma once
// Small helpers for assembling Mesh values.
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

    uint32_t AddVertex(Vector3 position, Vector3 normal, Vector2 uv);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c, int subMesh = 0);
    uint32_t VertexCount() const { return uint32_t(mesh_.vertices.size()); }
    const Vector3& Position(uint32_t i) const { return mesh_.vertices[i]; }
    /// Appends another mesh; its sub-mesh s goes to sub-mesh s + subMeshOffset.
    void Append(const Mesh& other, int subMeshOffset = 0);

    Mesh Build();

  private:
    Mesh mesh_;
};

/// Applies an affine map (linear part given by the images of the three axes, then a shift) to a
/// mesh: positions are mapped, normals use the inverse transpose, and the winding is reversed when
/// the map mirrors, so that faces keep pointing outward.
void TransformMesh(Mesh& mesh, Vector3 xAxis, Vector3 yAxis, Vector3 zAxis, Vector3 shift);
/// The same with a rotation, uniform or per-axis scale and a shift (the order of TRS).
void TransformMesh(Mesh& mesh, Vector3 shift, Quaternion rotation, Vector3 scale = Vector3::one());

/// Smooth normals that ignore seams: vertices at the same position share one normal made from
/// every triangle around them.
void RecalculateSeamlessNormals(Mesh& mesh);

}  // namespace engine
