#pragma once
// Process-wide cache of baked distance grids, so that a mesh is baked once however many colliders,
// scene loads or levels use it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/fluid/mesh_sdf.hpp"

namespace engine {

class MeshSdfCache {
  public:
    /// The cache shared by every solver of the process.
    static MeshSdfCache& Shared();

    /// The grid of `mesh` baked with `options`, baked now if no mesh of the same content and
    /// options was baked before. nullptr (with `error` filled) when the mesh cannot be baked.
    /// Meshes are recognised by content (vertices, triangles, options), not by address, so a mesh
    /// freed and rebuilt identically on the next scene load is not baked again.
    std::shared_ptr<const MeshSdf> Get(const Mesh& mesh, const MeshSdfOptions& options = {},
                                       std::string* error = nullptr);

    size_t size() const;
    /// How many bakes this cache has run (hits do not count).
    uint64_t bakeCount() const;
    void Clear();

  private:
    static uint64_t Key(const Mesh& mesh, const MeshSdfOptions& options);

    mutable std::mutex mutex_;
    std::unordered_map<uint64_t, std::shared_ptr<const MeshSdf>> grids_;
    uint64_t bakes_ = 0;
};

}  // namespace engine
