#include "engine/procedural/shared_mesh.hpp"

#include "engine/core/resources.hpp"

namespace engine {

std::shared_ptr<Mesh> SharedMesh(const std::string& path, const std::function<Mesh()>& make) {
    if (Resources::Exists(path)) return Resources::Load<Mesh>(path);
    auto mesh = std::make_shared<Mesh>(make());
    if (mesh->name.empty()) mesh->name = path;
    // The maker hands back the mesh already made, so that a cleared cache gives the same mesh.
    Resources::Register<Mesh>(path, [mesh] { return mesh; });
    return Resources::Load<Mesh>(path);
}

}  // namespace engine
