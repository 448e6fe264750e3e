#include <gtest/gtest.h>

#include "content/scene_exposure.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/runtime.hpp"

using namespace engine;

namespace {
constexpr float FRAME = 1.0f / 60;

class SceneExposureTest : public ::testing::Test {
  protected:
    void TearDown() override { Runtime::Reset(); }
};
}  // namespace

// The camera eases towards the place's exposure and then takes it exactly, rather than creeping
// on by ever smaller amounts: a picture that no longer changes can be kept.
TEST_F(SceneExposureTest, TheCameraEasesToThePlacesExposureAndThenHoldsIt) {
    auto* go = GameObject::Create("main camera");
    auto* camera = go->AddComponent<Camera>();
    go->AddComponent<content::SceneExposure>();
    Runtime::Frame(FRAME);
    const float wanted = content::SceneExposure::Wanted();  // the shop's, with no level running
    EXPECT_EQ(camera->exposure, wanted);

    camera->exposure = content::SceneExposure::MOULD;  // just arrived from the mould box
    Runtime::Frame(FRAME);
    const float first = camera->exposure;
    EXPECT_GT(first, content::SceneExposure::MOULD);
    EXPECT_LT(first, wanted - 0.01f) << "eased, not jumped";
    int frames = 1;
    while (camera->exposure != wanted && frames < 600) {
        Runtime::Frame(FRAME);
        ++frames;
    }
    EXPECT_EQ(camera->exposure, wanted);
    EXPECT_LT(frames, 3 * 60) << "there within three seconds";
    for (int i = 0; i < 30; ++i)
        Runtime::Frame(FRAME);
    EXPECT_EQ(camera->exposure, wanted);
}
