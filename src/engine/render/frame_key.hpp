#pragma once
// Byte keys of what a picture is drawn from: two keys are equal exactly when every value written
// into them is. The renderer compares them to tell that a picture it keeps is still right.

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/material.hpp"
#include "engine/core/texture2d.hpp"

namespace engine {

/// Appends values byte for byte to a key, which it clears first.
class KeyWriter {
  public:
    explicit KeyWriter(std::vector<unsigned char>& key, bool clear = true) : key_(key) {
        if (clear) key_.clear();
    }
    template <typename T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof value);
    }
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        key_.insert(key_.end(), p, p + size);
    }
    void String(const std::string& s) {
        Add(s.size());
        Bytes(s.data(), s.size());
    }
    void Texture(const Texture2D* t) {
        Add(t);
        Add(t ? t->version() : 0);
    }
    /// Everything of a material that a lit surface is drawn from.
    void Material(const engine::Material& m) {
        String(m.shader);
        Add(m.blend);
        Add(m.renderQueue);
        Add(m.GetColor("_Color"));
        Texture(m.GetTexture("_MainTex").get());
        Add(m.GetTextureOffset("_MainTex"));
        Add(m.floats().size());
        for (const auto& [name, value] : m.floats()) {
            String(name);
            Add(value);
        }
    }

  private:
    std::vector<unsigned char>& key_;
};

}  // namespace engine
