#pragma once
// Meshes on the GPU: one interleaved vertex buffer (position, normal, uv) and one index buffer
// holding every sub-mesh, uploaded on first use and again whenever Mesh::version changes.
//
// Entries are keyed by the mesh's address and hold it weakly: a mesh freed and another made at
// the same address is recognised (the weak pointer no longer leads to it) and uploaded afresh.
// Entries of freed meshes are dropped by Collect().

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/mesh.hpp"
#include "engine/render/gl.hpp"

namespace engine {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
    struct Range {
        GLsizei offset = 0;  // in indices
        GLsizei count = 0;
    };
    std::vector<Range> subMeshes;
    Bounds bounds;  // object space
    std::weak_ptr<const Mesh> source;
    int triangles = 0;
    /// The coarse copy for where it is small on the screen (GpuMeshCache::Coarse), once made.
    mutable std::shared_ptr<GpuMesh> coarse;
    mutable bool coarseMade = false;
};

class GpuMeshCache {
  public:
    GpuMeshCache() = default;
    ~GpuMeshCache();
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    /// The GPU copy of `mesh`, uploaded if new or changed; nullptr for an empty or invalid mesh.
    const GpuMesh* Get(const std::shared_ptr<Mesh>& mesh);
    /// Cells along each axis of a coarse copy, and the fewest triangles a mesh needs to have one.
    static constexpr int COARSE_CELLS = 32;
    static constexpr int COARSE_MIN_TRIANGLES = 2000;
    /// The coarse copy of `gpu` (see CoarsenByClustering), made on the first call for this version
    /// of its mesh; nullptr when the mesh has too few triangles to gain from one. Its cells are
    /// `gpu.bounds.size() / COARSE_CELLS`.
    const GpuMesh* Coarse(const GpuMesh& gpu);
    /// Frees the buffers of meshes that no longer exist.
    void Collect();
    void Clear();
    size_t size() const { return entries_.size(); }
    uint64_t uploads() const { return uploads_; }

  private:
    bool Upload(const Mesh& mesh, GpuMesh& gpu);
    static void Free(GpuMesh& gpu);
    std::unordered_map<const Mesh*, GpuMesh> entries_;
    std::vector<float> scratch_;
    std::vector<uint32_t> indexScratch_;
    std::vector<Vector3> normalScratch_;
    uint64_t uploads_ = 0;
};

}  // namespace engine
