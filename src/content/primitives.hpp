#pragma once
// Simple procedural shapes and pictures for the scene.

#include <memory>
#include <string>

#include "engine/core/material.hpp"
#include "engine/core/math.hpp"
#include "engine/core/mesh.hpp"
#include "engine/core/texture2d.hpp"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace content {

/// An axis-aligned box of the given size centred on the origin, with normals and UVs.
std::shared_ptr<engine::Mesh> BoxMesh(engine::Vector3 size);
std::shared_ptr<engine::Material> ColorMaterial(const std::string& name, engine::Color color);
/// An object with a box mesh renderer in one colour.
engine::GameObject* MakeBox(const std::string& name, engine::Transform* parent, engine::Vector3 size,
                            engine::Color color, engine::Vector3 localPosition = {});
/// A small solid picture named `name`.
std::shared_ptr<engine::Sprite> SolidSprite(const std::string& name, engine::Color color);

}  // namespace content
