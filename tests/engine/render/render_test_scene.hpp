#pragma once
// Shared pieces of the renderer tests: one window for the whole program, meshes, and pixel reads.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/material.hpp"
#include "engine/core/mesh.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/platform/sdl_host.hpp"

namespace rendertest {

/// The test window (made on first use), or nullptr without a display; `why` says why.
engine::SdlHost* Host(std::string* why = nullptr);

std::shared_ptr<engine::Mesh> Cube(float size = 1.0f);
std::shared_ptr<engine::Mesh> Sphere(float radius = 0.5f, int rings = 24, int segments = 32);
/// A flat square in the x-z plane facing up, with UVs 0..1.
std::shared_ptr<engine::Mesh> Plane(float size = 1.0f);
/// A square in the x-y plane facing -z (towards a camera looking down +z), UVs 0..1.
std::shared_ptr<engine::Mesh> Quad(float size = 1.0f);

std::shared_ptr<engine::Material> MakeMaterial(engine::Color color, const std::string& shader = "Lit",
                                               engine::BlendMode blend = engine::BlendMode::Opaque);
engine::GameObject* AddMesh(const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                            std::shared_ptr<engine::Material> material, engine::Vector3 position);
engine::Camera* AddCamera(engine::Vector3 position, engine::Vector3 euler, engine::Color background);
engine::GameObject* AddSun(engine::Vector3 euler, float intensity = 1.0f);

/// The screen after the last frame, rows top-down.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    /// Pixel at screen coordinates with the origin at the bottom left.
    engine::Color At(float x, float y) const;
    int DistinctColours() const;
};
Picture ReadScreen();

/// Each test with the shared window, a fresh runtime and the renderer as it starts (no providers,
/// default settings, full quality, every frame drawn). Skips without a display; with one, a
/// window or renderer that cannot start (a shader that does not compile) fails the test.
class RendererFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace rendertest
