#pragma once
// Cuts a triangle mesh in two by a plane and closes the cut face.
//
// Both pieces keep the mesh's positions, normals and texture coordinates. A vertex made where a
// triangle edge crosses the plane is interpolated along that edge and shared by every triangle
// beside the edge, in both pieces, so a watertight mesh gives watertight pieces. Vertices within
// the plane tolerance count as lying on the plane: they are used as they are, never cut again,
// so no sliver triangles appear. A triangle lying in the plane goes to the piece it faces away
// from (a face looking along the normal is the top of the negative piece).
//
// Each triangle stays in its sub-mesh. With capping on, each piece gets one more sub-mesh after
// the mesh's own holding the cut face: the loops of cut edges filled by ear clipping (outlines,
// holes, several islands), with the plane normal pointing out of the piece and planar texture
// coordinates spanning 0..1 over the face's larger side. The sub-mesh is there (maybe empty) even
// when nothing could be closed, so material slots stay predictable.
//
// A cutter keeps its working buffers between cuts; keep one around to cut without allocating
// more than the pieces themselves. Not thread-safe; use one cutter per thread.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/mesh.hpp"
#include "engine/meshcut/cut_loop_builder.hpp"
#include "engine/meshcut/cut_plane.hpp"
#include "engine/meshcut/flat_index_map.hpp"
#include "engine/procedural/polygon_triangulator.hpp"

namespace engine {

struct CutOptions {
    /// Close the cut face of each piece.
    bool cap = true;
    /// Vertices closer to the plane than this count as on it. 0: 1e-5 of the mesh's bounding-box
    /// diagonal.
    float planeTolerance = 0;
    /// Points of the cut face closer than this are joined when the loops are chained. 0: 1e-4 of
    /// the diagonal.
    float weldTolerance = 0;
};

enum class CutStatus {
    Ok,
    NothingToCut,    // the plane leaves the whole mesh on one side (or the mesh lies in it)
    InvalidMesh,     // empty, fails Mesh::Validate, or holds a non-finite position
    InvalidPlane,    // NaN or infinite values, zero normal, or a transform that cannot be inverted
    InvalidOptions,  // a negative or non-finite tolerance
};

/// What the cap of one piece came to.
struct CapStats {
    uint32_t loops = 0;       // closed loops of cut edges
    uint32_t holes = 0;       // loops that cut a hole into another
    uint32_t openChains = 0;  // chains of cut edges that do not close (the mesh is open there)
    uint32_t triangles = 0;
};

struct CutResult {
    CutStatus status = CutStatus::InvalidMesh;
    /// Why the cut failed, for the log; empty on success.
    std::string error;
    /// On success, what could not be done in full (a cut face left partly open); else empty.
    std::string warning;
    /// The parts on the normal's side and on the other side, in the mesh's own coordinates.
    Mesh positive, negative;
    uint32_t cutVertices = 0;  // vertices made on cut edges (each in both pieces)
    CapStats positiveCap, negativeCap;

    bool ok() const { return status == CutStatus::Ok; }
};

class MeshCutter {
  public:
    /// Cuts `mesh` by `plane`, given in the mesh's own coordinates.
    CutResult Cut(const Mesh& mesh, const CutPlane& plane, const CutOptions& options = {});
    /// Cuts by a plane given in world coordinates, for a mesh drawn with `localToWorld`.
    CutResult CutWorld(const Mesh& mesh, const CutPlane& worldPlane, const Matrix4x4& localToWorld,
                       const CutOptions& options = {});

  private:
    static constexpr int POSITIVE = 0, NEGATIVE = 1;

    /// A triangle corner in one piece: its vertex there, and its point id in the plane (or NONE).
    struct Corner {
        uint32_t index, planeId;
    };
    /// A vertex made on a cut edge: its index in each piece and its point id in the plane.
    struct CutVertex {
        uint32_t index[2];
        uint32_t planeId;
    };

    bool Prepare(const Mesh& mesh, const CutPlane& plane, const CutOptions& options, CutResult& result);
    bool CountAndReserve(CutResult& result);
    void SplitSubMesh(size_t subMesh);
    void SplitTriangle(size_t subMesh, const uint32_t v[3], const int side[3]);
    void EmitFlat(size_t subMesh, const uint32_t v[3]);
    void EmitWhole(int piece, size_t subMesh, const uint32_t v[3], bool touchesPlane);
    void Emit(int piece, size_t subMesh, Corner a, Corner b, Corner c);
    Corner Original(int piece, uint32_t vertex);
    Corner OnCut(int piece, const CutVertex& cut) const { return {cut.index[piece], cut.planeId}; }
    CutVertex CutEdge(uint32_t a, uint32_t b);
    uint32_t AddVertex(int piece, Vector3 position, Vector3 normal, Vector2 uv);
    void BuildCaps(CutResult& result);
    PolygonTriangulator::Report BuildCap(int piece, uint32_t weldedCount, CapStats& stats);

    // The cut in progress.
    const Mesh* source_ = nullptr;
    Mesh* pieces_[2] = {nullptr, nullptr};
    Vector3 point_, normal_;
    float planeTolerance_ = 0;
    double weldTolerance_ = 0;
    bool hasNormals_ = false, hasUv_ = false;

    // Per source vertex: signed distance, side (-1, 0, +1), point id when on the plane, index in
    // each piece (NONE until the piece uses it). Kept apart so that the triangle loop reads only
    // the small side array for most triangles.
    std::vector<float> distance_;
    std::vector<int8_t> side_;
    std::vector<uint32_t> planeIdOf_;
    std::vector<uint32_t> remap_[2];

    FlatIndexMap cutEdges_;  // packed edge (low, high) -> index in cutVertices_
    std::vector<CutVertex> cutVertices_;
    std::vector<Vector3> planePoints_;      // every point in the plane: on-plane vertices, cut vertices
    std::vector<PlaneEdge> planeEdges_[2];  // edges in the plane, as each piece's triangles run

    CutLoopBuilder loopBuilder_;
    CutLoopBuilder::Loops loops_;
    PolygonTriangulator triangulator_;
    std::vector<Point2> planeCoords_, capCoords_;
    std::vector<uint32_t> capTriangles_, capVertexOf_;
};

/// One cut with a fresh cutter.
CutResult CutMesh(const Mesh& mesh, const CutPlane& plane, const CutOptions& options = {});
CutResult CutMeshWorld(const Mesh& mesh, const CutPlane& worldPlane, const Matrix4x4& localToWorld,
                       const CutOptions& options = {});

}  // namespace engine
