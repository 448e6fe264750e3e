#include "engine/fluid/mesh_sdf_cache.hpp"

#include <cstring>

#include "engine/fluid/parallel_for.hpp"

namespace engine {

namespace {

// 64-bit FNV-1a over raw bytes.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    template <typename T>
    void AddValue(const T& v) {
        Add(&v, sizeof v);
    }
};

}  // namespace

MeshSdfCache& MeshSdfCache::Shared() {
    static MeshSdfCache cache;
    return cache;
}

uint64_t MeshSdfCache::Key(const Mesh& mesh, const MeshSdfOptions& options) {
    Fnv f;
    f.AddValue(mesh.vertices.size());
    if (!mesh.vertices.empty()) f.Add(mesh.vertices.data(), mesh.vertices.size() * sizeof(Vector3));
    f.AddValue(mesh.subMeshes.size());
    for (const auto& sub : mesh.subMeshes) {
        f.AddValue(sub.size());
        if (!sub.empty()) f.Add(sub.data(), sub.size() * sizeof(uint32_t));
    }
    f.AddValue(options.cellSize);
    f.AddValue(options.maxCellsPerAxis);
    f.AddValue(options.marginCells);
    return f.h;
}

std::shared_ptr<const MeshSdf> MeshSdfCache::Get(const Mesh& mesh, const MeshSdfOptions& options,
                                                 std::string* error) {
    const uint64_t key = Key(mesh, options);
    std::lock_guard lock(mutex_);
    if (auto it = grids_.find(key); it != grids_.end()) return it->second;
    // The bake runs parallel loops while this lock is held; isolated, a thread waiting in them
    // takes no unrelated task that could come back here and wait for the lock it holds.
    std::shared_ptr<const MeshSdf> grid;
    parallel::Isolated([&] { grid = MeshSdf::Bake(mesh, options, error); });
    ++bakes_;
    if (grid) grids_.emplace(key, grid);
    return grid;
}

size_t MeshSdfCache::size() const {
    std::lock_guard lock(mutex_);
    return grids_.size();
}

uint64_t MeshSdfCache::bakeCount() const {
    std::lock_guard lock(mutex_);
    return bakes_;
}

void MeshSdfCache::Clear() {
    std::lock_guard lock(mutex_);
    grids_.clear();
}

}  // namespace engine
