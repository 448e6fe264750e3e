#pragma once
// A signed distance grid baked once from a closed triangle mesh, sampled with trilinear
// interpolation. Negative inside the mesh, positive outside, in the mesh's own units.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/mesh.hpp"

namespace engine {

struct MeshSdfOptions {
    /// Grid cell edge in mesh units; 0 picks the longest extent / 64.
    float cellSize = 0.0f;
    /// Upper bound on grid nodes along any axis; a finer cell size is coarsened to respect it.
    int maxCellsPerAxis = 160;
    /// Empty cells kept around the mesh so that particles approaching it see a true distance.
    int marginCells = 4;
    bool operator==(const MeshSdfOptions&) const = default;
};

class MeshSdf {
  public:
    /// Bakes the distance grid of every sub-mesh of `mesh` together. Returns nullptr and fills
    /// `error` when the mesh cannot be baked (no triangles, bad indices, non-finite vertices).
    /// A mesh with open edges is baked with a warning: its inside is decided by a majority vote of
    /// rays along the three axes, which survives small holes but not an open cup.
    static std::shared_ptr<const MeshSdf> Bake(const Mesh& mesh, const MeshSdfOptions& options,
                                               std::string* error);

    /// Signed distance at a point of mesh space; writes the outward unit gradient when asked (from
    /// the same eight nodes as the value). Outside the grid the distance to the grid box is added
    /// to the value at the nearest point of the grid.
    float Sample(Vector3 p, Vector3* gradient = nullptr) const;
    /// Sample with the gradient left unnormalised (`slope`, any length, pointing outward); for
    /// callers that need the direction only for some samples. UnitSlope(slope) is what Sample
    /// writes as the gradient.
    float SampleSlope(Vector3 p, Vector3* slope) const;
    /// SampleSlope with the slope always wanted, inline where the point is inside the grid (the
    /// common case for a collider's tests); the same numbers.
    float SampleSlopeInline(Vector3 p, Vector3& slope) const {
        const float gx = (p.x - origin_.x) * invCell_, gy = (p.y - origin_.y) * invCell_,
                    gz = (p.z - origin_.z) * invCell_;
        if (gx >= 0.0f && gx < lastX_ && gy >= 0.0f && gy < lastY_ && gz >= 0.0f && gz < lastZ_) [[likely]] {
            const int i = int(gx), j = int(gy), k = int(gz);
            const size_t base = size_t(k) * strideZ_ + size_t(j) * strideY_ + size_t(i);
            return Interpolate(base, gx - float(i), gy - float(j), gz - float(k), &slope);
        }
        return SampleSlope(p, &slope);
    }
    static Vector3 UnitSlope(Vector3 slope) {
        const float m2 = slope.SqrMagnitude();
        return m2 > 1e-18f ? slope * (1.0f / std::sqrt(m2)) : Vector3::up();
    }

    /// When positive, a lower bound of Sample(p) that needs no grid lookup: the distance from p
    /// to the mesh's bounds when p lies more than a cell outside them along some axis (the nodes
    /// around p are then all outside the mesh, and each holds at least its distance to those
    /// bounds). 0 when p is nearer: no bound is known there.
    float FarLowerBound(Vector3 p) const {
        const float ox = std::max(std::max(meshMin_.x - p.x, p.x - meshMax_.x), 0.0f);
        const float oy = std::max(std::max(meshMin_.y - p.y, p.y - meshMax_.y), 0.0f);
        const float oz = std::max(std::max(meshMin_.z - p.z, p.z - meshMax_.z), 0.0f);
        if (!(std::max(std::max(ox, oy), oz) > cell_)) return 0.0f;
        return std::sqrt(ox * ox + oy * oy + oz * oz);
    }
    /// How much Sample can change per unit moved (a Lipschitz bound of the interpolated field,
    /// about sqrt(3) for a true distance grid). Lets a caller that knows a point was `d` clear of
    /// the surface skip samples until it has moved d / lipschitz().
    float lipschitz() const { return lipschitz_; }

    Bounds gridBounds() const {
        return {origin_, origin_ + Vector3(float(nx_ - 1), float(ny_ - 1), float(nz_ - 1)) * cell_};
    }
    /// The bounds of the baked mesh (inside the grid, which adds a margin).
    Bounds meshBounds() const { return {meshMin_, meshMax_}; }
    float cellSize() const { return cell_; }
    int nx() const { return nx_; }
    int ny() const { return ny_; }
    int nz() const { return nz_; }
    /// Edges of the welded mesh used by other than exactly two triangles (0 for a closed mesh).
    int openEdges() const { return openEdges_; }
    const std::string& name() const { return name_; }

  private:
    float Interpolate(size_t base, float fx, float fy, float fz, Vector3* gradient) const;
    // Stages of Bake that fill the grid's own fields. PlaceGrid sizes and places the grid around
    // the mesh's bounds (false when they are empty); StoreSignedDistances turns the nodes'
    // distances in grid units and their three ray parities into the signed values.
    bool PlaceGrid(const Bounds& meshBounds, const MeshSdfOptions& options);
    void StoreSignedDistances(const std::vector<double>& dist,
                              const std::array<std::vector<uint8_t>, 3>& odd);
    void MeasureLipschitz();

    std::string name_;
    Vector3 origin_{};
    Vector3 meshMin_{}, meshMax_{};
    float cell_ = 1.0f, invCell_ = 1.0f;
    float lipschitz_ = 2.0f;
    int nx_ = 0, ny_ = 0, nz_ = 0;
    size_t strideY_ = 0, strideZ_ = 0;         // node index steps along y and z (x steps by 1)
    float lastX_ = 0, lastY_ = 0, lastZ_ = 0;  // grid coordinates of the far corner
    int openEdges_ = 0;
    std::vector<float> values_;  // x fastest, then y, then z
};

}  // namespace engine
