/*
 * Keeps one GL texture per Texture2D address and uploads its pixels again when the version differs
 * from the recorded one. A weak pointer tells whether the address still belongs to the same
 * texture. Entries marked external carry a GL texture made elsewhere, which Get hands out but the
 * cache never deletes. Clear also runs from the destructor and deletes GL names, so the context
 * must still be current then.
 */
#include "engine/render/gpu_texture_cache.hpp"

namespace engine {

GpuTextureCache::~GpuTextureCache() {
    Clear();
}

void GpuTextureCache::Initialize() {
    // Makes repeated calls harmless. Clear sets the name back to 0, so the white pixel can be
    // created again afterwards.
    if (white_) return;
    const uint8_t pixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void GpuTextureCache::Clear() {
    for (auto& [key, e] : entries_)
        if (!e.external && e.id) glDeleteTextures(1, &e.id);
    entries_.clear();
    if (white_) glDeleteTextures(1, &white_);
    white_ = 0;
}

void GpuTextureCache::Collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            if (!it->second.external && it->second.id) glDeleteTextures(1, &it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void GpuTextureCache::BindExternal(const std::shared_ptr<Texture2D>& texture, GLuint glTexture) {
    Entry& e = entries_[texture.get()];
    // Only a texture the cache made itself is deleted here; an earlier external name is simply
    // replaced, as its maker still owns it.
    if (!e.external && e.id) glDeleteTextures(1, &e.id);
    e.id = glTexture;
    e.external = true;
    e.source = texture;
}

void GpuTextureCache::UnbindExternal(const Texture2D* texture) {
    auto it = entries_.find(texture);
    // Dropping the whole entry makes the next Get upload the texture's own pixels into a new GL
    // texture.
    if (it != entries_.end() && it->second.external) entries_.erase(it);
}

GLuint GpuTextureCache::Get(const std::shared_ptr<Texture2D>& texture) {
    return Get(texture.get(), texture);
}

GLuint GpuTextureCache::Get(const Texture2D* texture, const std::shared_ptr<Texture2D>& owner) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return white_;
    auto it = entries_.find(texture);
    if (it == entries_.end()) {
        Entry& e = entries_[texture];
        e.source = owner;
        Upload(*texture, e);
        return e.id;
    }
    Entry& e = it->second;
    bool same = !e.source.expired() && e.source.lock().get() == texture;
    if (e.external && same) return e.id;
    // A GL texture of the cache's own is reused for the newcomer. A foreign name has to be
    // forgotten first, or Upload would overwrite pixels the cache does not own.
    if (!same) {
        // Another texture now lives at this address.
        if (e.external) e.id = 0;
        e.external = false;
        e.source = owner;
        e.version = 0;
    }
    if (e.version != texture->version()) Upload(*texture, e);
    return e.id;
}

void GpuTextureCache::Upload(const Texture2D& texture, Entry& e) {
    ++uploads_;
    const bool rgb = texture.format() == TextureFormat::RGB24;
    const size_t expected = static_cast<size_t>(texture.width()) * texture.height() * texture.bytesPerPixel();
    // GL would read past the end of a buffer that is too short. Recording the version keeps Get
    // from trying again until the texture changes.
    if (texture.data().size() < expected) {
        e.version = texture.version();
        return;
    }
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    // Rows are tightly packed: an RGB row 5 pixels wide takes 15 bytes, while the default
    // alignment of 4 would step 16 and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows are stored bottom-up, which is also what GL expects for texture coordinate v = 0.
    if (e.width == texture.width() && e.height == texture.height() && e.format == texture.format() &&
        e.version) {
        // Same size and format, so the existing storage is refilled instead of being allocated
        // again. Version 0 rules this path out, which is how Get forces a full definition for a
        // new owner.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width(), texture.height(), rgb ? GL_RGB : GL_RGBA,
                        GL_UNSIGNED_BYTE, texture.data().data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, rgb ? GL_RGB8 : GL_RGBA8, texture.width(), texture.height(), 0,
                     rgb ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, texture.data().data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const bool point = texture.filterMode == FilterMode::Point;
    const GLint wrap = texture.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // Bilinear textures get mipmaps: panel pictures drawn for a 1080-pixel-wide reference are
    // usually shown smaller, and without them they shimmer.
    if (!point) glGenerateMipmap(GL_TEXTURE_2D);
    // The mipmapped filter needs the levels generated just above, after the pixels were in place;
    // without them GL treats the texture as incomplete. Point textures have no such levels and use
    // plain GL_NEAREST.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Recorded last, as the next upload compares against these to choose between refilling and
    // reallocating.
    e.width = texture.width();
    e.height = texture.height();
    e.format = texture.format();
    e.version = texture.version();
}

}  // namespace engine
