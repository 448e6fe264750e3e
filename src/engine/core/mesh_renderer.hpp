#pragma once
// Draws a mesh with materials (one per sub-mesh). material() gives this renderer its own copy
// of the first material on first use, so a colour change touches this object only.

#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/material.hpp"
#include "engine/core/mesh.hpp"

namespace engine {

class MeshRenderer : public Component {
  public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool enabled = true;
    bool castShadows = true;

    std::shared_ptr<Material> sharedMaterial() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
    }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    /// This renderer's own copy of material `index` (made on first use).
    Material* material(size_t index = 0);
    /// Own copies of every material.
    std::vector<Material*> materials();

  private:
    std::vector<bool> owned_;
};

}  // namespace engine
