/*
 * Looks up properties with find, so reading a missing name adds no entry and yields a default:
 * white, 0, a null texture or a zero offset. HasColor and HasFloat tell unset from default.
 */
#include "engine/core/material.hpp"

namespace engine {

Color Material::GetColor(const std::string& p) const {
    auto it = colors_.find(p);
    return it == colors_.end() ? Color::white() : it->second;
}

float Material::GetFloat(const std::string& p) const {
    auto it = floats_.find(p);
    return it == floats_.end() ? 0.0f : it->second;
}

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& p) const {
    auto it = textures_.find(p);
    return it == textures_.end() ? nullptr : it->second;
}

Vector2 Material::GetTextureOffset(const std::string& p) const {
    auto it = offsets_.find(p);
    return it == offsets_.end() ? Vector2{} : it->second;
}

}  // namespace engine
