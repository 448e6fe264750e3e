/*
 * Uploads meshes into vertex and index buffers and keeps them until the mesh changes or dies. Get
 * finds the entry by address, checks through the weak pointer that it still belongs to the same
 * mesh, and calls Upload when the version differs. Coarse builds a reduced copy on demand and
 * hangs it on the entry, so it is freed along with it. GL names are released only through Free, so
 * Clear, and with it the destructor, needs the GL context to be current.
 */
#include "engine/render/gpu_mesh_cache.hpp"

#include "engine/core/log.hpp"
#include "engine/render/mesh_coarsening.hpp"

namespace engine {

GpuMeshCache::~GpuMeshCache() {
    Clear();
}

void GpuMeshCache::Free(GpuMesh& gpu) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
    if (gpu.ibo) glDeleteBuffers(1, &gpu.ibo);
    // Zeroed names make a second Free harmless and tell Upload to create new buffers if the entry
    // is used again.
    gpu.vao = gpu.vbo = gpu.ibo = 0;
    if (gpu.coarse) Free(*gpu.coarse);
    gpu.coarse.reset();
    gpu.coarseMade = false;
}

const GpuMesh* GpuMeshCache::Coarse(const GpuMesh& gpu) {
    if (gpu.coarseMade) return gpu.coarse.get();
    // Set before the attempt, so a refusal is remembered too and the clustering is not repeated on
    // every call. Get resets it when the mesh changes.
    gpu.coarseMade = true;
    std::shared_ptr<const Mesh> mesh = gpu.source.lock();
    if (!mesh || gpu.triangles < COARSE_MIN_TRIANGLES) return nullptr;
    const Mesh coarse = CoarsenByClustering(*mesh, COARSE_CELLS);
    // Worth a copy only when it saves most of the triangles.
    if (coarse.TriangleCount() * 2 > static_cast<size_t>(gpu.triangles)) return nullptr;
    auto made = std::make_shared<GpuMesh>();
    if (!Upload(coarse, *made)) return nullptr;
    made->version = gpu.version;
    made->bounds = gpu.bounds;  // the same place on the screen and in the shadow map
    gpu.coarse = std::move(made);
    return gpu.coarse.get();
}

void GpuMeshCache::Clear() {
    for (auto& [key, gpu] : entries_)
        Free(gpu);
    entries_.clear();
}

void GpuMeshCache::Collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            Free(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// The returned pointer stays valid while other meshes are added, since unordered_map does not move
// its elements, but not past a Collect or Clear that erases the entry.
const GpuMesh* GpuMeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->vertices.empty()) return nullptr;
    auto it = entries_.find(mesh.get());
    if (it != entries_.end()) {
        GpuMesh& gpu = it->second;
        bool same = !gpu.source.expired() && gpu.source.lock().get() == mesh.get();
        // A matching version without a vertex array means that Upload rejected this version, so it
        // is neither validated nor logged again.
        if (same && gpu.version == mesh->version) return gpu.vao ? &gpu : nullptr;
        // The coarse copy was built from the old vertices and must go. The main buffers stay, and
        // Upload refills them.
        if (gpu.coarse) Free(*gpu.coarse);
        gpu.coarse.reset();
        gpu.coarseMade = false;
        gpu.source = mesh;
        gpu.version = mesh->version;
        return Upload(*mesh, gpu) ? &gpu : nullptr;
    }
    GpuMesh& gpu = entries_[mesh.get()];
    gpu.source = mesh;
    gpu.version = mesh->version;
    return Upload(*mesh, gpu) ? &gpu : nullptr;
}

bool GpuMeshCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
    ++uploads_;
    std::string problem = mesh.Validate();
    if (!problem.empty()) {
        // Drawing a broken mesh could read outside the buffers; it is left out and said once per
        // change of the mesh.
        Log::Error("renderer: mesh '" + mesh.name + "' not drawn: " + problem);
        Free(gpu);
        gpu.subMeshes.clear();
        return false;
    }
    const size_t n = mesh.vertices.size();
    const std::vector<Vector3>* normals = &mesh.normals;
    if (mesh.normals.size() != n) {
        // No normals given: smooth ones from the faces, in our own buffer (the mesh stays as it is).
        normalScratch_.assign(n, Vector3{});
        for (const auto& sub : mesh.subMeshes)
            for (size_t i = 0; i + 2 < sub.size(); i += 3) {
                Vector3 a = mesh.vertices[sub[i]], b = mesh.vertices[sub[i + 1]],
                        c = mesh.vertices[sub[i + 2]];
                // Left unnormalised on purpose: its length is twice the triangle's area, so large
                // faces weigh more in the sum at each shared vertex.
                Vector3 fn = Vector3::Cross(b - a, c - a);
                normalScratch_[sub[i]] += fn;
                normalScratch_[sub[i + 1]] += fn;
                normalScratch_[sub[i + 2]] += fn;
            }
        for (auto& v : normalScratch_)
            v = v.Normalized();
        normals = &normalScratch_;
    }
    scratch_.resize(n * 8);
    for (size_t i = 0; i < n; ++i) {
        float* v = &scratch_[i * 8];
        Vector3 p = mesh.vertices[i], nn = (*normals)[i];
        // A uv array of the wrong length is ignored as a whole and every vertex gets the default
        // Vector2.
        Vector2 uv = mesh.uv.size() == n ? mesh.uv[i] : Vector2{};
        v[0] = p.x, v[1] = p.y, v[2] = p.z, v[3] = nn.x, v[4] = nn.y, v[5] = nn.z, v[6] = uv.x, v[7] = uv.y;
    }
    indexScratch_.clear();
    gpu.subMeshes.clear();
    gpu.triangles = static_cast<int>(mesh.TriangleCount());
    for (const auto& sub : mesh.subMeshes) {
        // Taken before the indices are appended, so the offset is where this sub-mesh begins:
        // sub-meshes of 36 and 12 indices give {0, 36} and {36, 12}. The index values need no
        // shift, because all sub-meshes share one vertex array.
        gpu.subMeshes.push_back(
            {static_cast<GLsizei>(indexScratch_.size()), static_cast<GLsizei>(sub.size())});
        indexScratch_.insert(indexScratch_.end(), sub.begin(), sub.end());
    }
    gpu.bounds = mesh.bounds();

    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        constexpr GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    } else {
        // The vertex array remembers the attribute layout and the index buffer, but not the
        // GL_ARRAY_BUFFER binding, so only the vertex buffer has to be bound again for the refill.
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexScratch_.size() * sizeof(uint32_t)),
                 indexScratch_.empty() ? nullptr : indexScratch_.data(), GL_STATIC_DRAW);
    // Unbound so that a later index buffer binding elsewhere cannot alter this vertex array.
    glBindVertexArray(0);
    return true;
}

}  // namespace engine
