#pragma once
// Textures on the GPU, uploaded once per Texture2D::version (Apply() bumps it). Keyed by address
// and held weakly like meshes (see GpuMeshCache). A texture can instead be bound to a GL texture
// the renderer draws into (a camera's off-screen target): such an entry is never uploaded.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/texture2d.hpp"
#include "engine/render/gl.hpp"

namespace engine {

class GpuTextureCache {
  public:
    GpuTextureCache() = default;
    ~GpuTextureCache();
    GpuTextureCache(const GpuTextureCache&) = delete;
    GpuTextureCache& operator=(const GpuTextureCache&) = delete;

    /// Creates the 1x1 white texture used when a material has none. Needs a current context.
    void Initialize();
    /// The GL texture for `texture` (uploaded if new or changed); the white texture for nullptr.
    GLuint Get(const std::shared_ptr<Texture2D>& texture);
    GLuint Get(const Texture2D* texture, const std::shared_ptr<Texture2D>& owner);
    /// Makes `texture` show the GL texture `glTexture` (owned by the caller) instead of its pixels.
    void BindExternal(const std::shared_ptr<Texture2D>& texture, GLuint glTexture);
    void UnbindExternal(const Texture2D* texture);
    GLuint white() const { return white_; }
    void Collect();
    void Clear();
    uint64_t uploads() const { return uploads_; }

  private:
    struct Entry {
        GLuint id = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
        TextureFormat format = TextureFormat::RGBA32;
        bool external = false;
        std::weak_ptr<const Texture2D> source;
    };
    void Upload(const Texture2D& texture, Entry& entry);
    std::unordered_map<const Texture2D*, Entry> entries_;
    GLuint white_ = 0;
    uint64_t uploads_ = 0;
};

}  // namespace engine
