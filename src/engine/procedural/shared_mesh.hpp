#pragma once
// Meshes made in code, once per process: the first call under a path makes the mesh and keeps it
// in Resources; every later call (a scene reload, another prefab) gets that same mesh back.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/mesh.hpp"

namespace engine {

/// The mesh registered under `path` ("Meshes/Shaker"), made by `make` on the first call only.
/// `make` is not kept, so it may refer to the caller's locals. A mesh made without a name takes
/// the path as its name (for the renderer's and the fluid's messages).
std::shared_ptr<Mesh> SharedMesh(const std::string& path, const std::function<Mesh()>& make);

}  // namespace engine
