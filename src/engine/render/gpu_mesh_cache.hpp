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
};

class GpuMeshCache {
  public:
    GpuMeshCache() = default;
    ~GpuMeshCache();
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    /// The GPU copy of `mesh`, uploaded if new or changed; nullptr for an empty or invalid mesh.
    const GpuMesh* Get(const std::shared_ptr<Mesh>& mesh);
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
