/*
 * Checks the camera's mapping between world and screen, in both directions, on a portrait screen.
 * The camera is moved and turned first, so that a mistake in its position or rotation cannot hide
 * behind aligned axes.
 */
#include <gtest/gtest.h>

#include "engine/core/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/screen.hpp"

using namespace engine;

namespace {
class CameraTest : public ::testing::Test {
  protected:
    // Clears the camera's object away, so that it is not the main camera of a later test.
    void TearDown() override { Runtime::Reset(); }
};
}  // namespace

TEST_F(CameraTest, WorldToScreenAndBack) {
    Screen::SetSize(1080, 1920);
    auto* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    auto* cam = go->AddComponent<Camera>();
    go->transform()->SetPosition({0, 5, -10});
    go->transform()->SetLocalEulerAngles({20, 10, 0});
    EXPECT_EQ(Camera::main(), cam);
    // The point straight ahead lands in the middle of the screen.
    Vector3 ahead = go->transform()->position() + go->transform()->forward() * 7;
    Vector3 s = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 540, 0.01);
    EXPECT_NEAR(s.y, 960, 0.01);
    // The z of a screen point is its depth along the view: 7 units ahead gives 7.
    EXPECT_NEAR(s.z, 7, 1e-4);
    const Vector3 points[] = {{1, 2, 3}, {-3, 0.5f, 4}, {0.2f, 6, -2}};
    for (Vector3 p : points) {
        Vector3 sp = cam->WorldToScreenPoint(p);
        // Takes the whole screen point, since x and y without the depth fit a full line of world
        // points.
        Vector3 back = cam->ScreenToWorldPoint(sp);
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
        EXPECT_NEAR(back.z, p.z, 1e-3);
    }
    // Screen y grows upward: a point above the view centre has a larger y.
    EXPECT_GT(cam->WorldToScreenPoint(ahead + go->transform()->up()).y, 960);
    EXPECT_GT(cam->WorldToScreenPoint(ahead + go->transform()->right()).x, 540);
}
