/*
 * Gives a renderer its own material copies on demand. The flags in owned_ run parallel to
 * sharedMaterials and mark slots already copied, so repeated calls return the same copy.
 */
#include "engine/core/mesh_renderer.hpp"

namespace engine {

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.resize(1);
    sharedMaterials[0] = std::move(m);
    // The new material may be shared with others, so material(0) must copy it again.
    if (!owned_.empty()) owned_[0] = false;
}

Material* MeshRenderer::material(size_t index) {
    if (sharedMaterials.size() <= index) sharedMaterials.resize(index + 1);
    if (owned_.size() < sharedMaterials.size()) owned_.resize(sharedMaterials.size(), false);
    if (!owned_[index]) {
        auto& slot = sharedMaterials[index];
        slot = slot ? std::make_shared<Material>(*slot) : std::make_shared<Material>("Default");
        owned_[index] = true;
    }
    return sharedMaterials[index].get();
}

std::vector<Material*> MeshRenderer::materials() {
    std::vector<Material*> out;
    for (size_t i = 0; i < sharedMaterials.size(); ++i)
        out.push_back(material(i));
    return out;
}

}  // namespace engine
