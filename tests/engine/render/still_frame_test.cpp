// A still scene is drawn once; whatever changes draws the next frame, with the change in it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>

#include "engine/core/runtime.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/fx/particle_presets.hpp"
#include "engine/tween/tweens.hpp"
#include "render_test_scene.hpp"

using namespace engine;
using namespace rendertest;

namespace {

constexpr float STEP = 1.0f / 60.0f;
const Color BACKGROUND{0.2f, 0.3f, 0.5f, 1};
const Color CUBE{0.9f, 0.2f, 0.1f, 1};

/// A camera, a sun, a lit cube, a little liquid and a panel with a painted label.
class StillFrameTest : public RendererFixture {
  protected:
    void SetUp() override {
        RendererFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Tweens::Install();
        Renderer& r = Host()->renderer();
        camera = AddCamera({0, 1, -5}, {10, 0, 0}, BACKGROUND);
        sun = AddSun({50, -30, 0});
        cube = AddMesh("cube", Cube(1), MakeMaterial(CUBE, "Unlit"), {0, 0, 0});
        label = std::make_shared<Texture2D>(8, 8);
        label->Fill({1, 1, 1, 1});
        label->Apply();
        r.SetCanvasProvider([this](CanvasDrawList& out) { out.AddRect(labelRect, Color::white(), label); });
        liquid = {{1.2f, 0.2f, 0}, {1.25f, 0.25f, 0}, {1.3f, 0.2f, 0.05f}};
        r.SetFluidProvider([this](const Camera&, std::vector<FluidDrawBatch>& out) {
            out.push_back({liquid.data(), nullptr, liquid.size(), 0.06f, {0.9f, 0.5f, 0.2f, 1}});
        });
        r.SetSkipUnchangedFrames(true);
    }
    /// One frame; whether it drew. The window's events are left alone: the window system may
    /// still be showing and uncovering the test window, which draws again (the pointer press
    /// takes the window's input path itself).
    bool Frame() {
        Runtime::Frame(STEP);
        return Host()->renderer().stats().drawn;
    }

  public:
    Color CubeCentre() {
        Vector3 s = camera->WorldToScreenPoint(cube->transform()->position());
        return ReadScreen().At(s.x, s.y);
    }

    Camera* camera = nullptr;
    GameObject* sun = nullptr;
    GameObject* cube = nullptr;
    std::shared_ptr<Texture2D> label;
    Rect labelRect{10, 10, 40, 20};
    std::vector<Vector3> liquid;
};

TEST_F(StillFrameTest, AStillSceneIsDrawnOnceAndKeepsItsPicture) {
    ASSERT_TRUE(Frame()) << "the first frame draws";
    const Picture first = ReadScreen();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Frame()) << "still frame " << i << " drew again";
    EXPECT_EQ(ReadScreen().rgba, first.rgba) << "the picture left standing is the one drawn";
    // Turned off, every frame draws.
    Host()->renderer().SetSkipUnchangedFrames(false);
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(Frame());
}

struct Change {
    const char* name;
    std::function<void(StillFrameTest&)> make;
};

class StillFrameChangeTest : public StillFrameTest, public ::testing::WithParamInterface<Change> {};

TEST_P(StillFrameChangeTest, DrawsTheNextFrameThenStandsStillAgain) {
    ASSERT_TRUE(Frame());
    ASSERT_FALSE(Frame());
    GetParam().make(*this);
    EXPECT_TRUE(Frame()) << GetParam().name << " did not draw";
    // A change made once is drawn once (a billboard particle draws for as long as it lives).
    if (ParticleEffect::All().empty()) {
        EXPECT_FALSE(Frame()) << GetParam().name << " drew twice";
    }
}

const Change CHANGES[] = {
    {"a pointer press",
     [](StillFrameTest&) {
         SDL_Event e{};
         e.type = SDL_MOUSEBUTTONDOWN;
         e.button.button = SDL_BUTTON_LEFT;
         e.button.state = SDL_PRESSED;
         e.button.x = 20;
         e.button.y = 20;
         SDL_PushEvent(&e);
         Host()->PumpEvents();
     }},
    {"a panel label repainted",
     [](StillFrameTest& t) {
         t.label->SetPixel(2, 2, {0, 0, 0, 1});
         t.label->Apply();
     }},
    {"a panel quad moved", [](StillFrameTest& t) { t.labelRect.x += 1; }},
    {"a material colour",
     [](StillFrameTest& t) {
         t.cube->GetComponent<MeshRenderer>()->sharedMaterials[0]->SetColor({0, 1, 0, 1});
     }},
    {"a mesh edited", [](StillFrameTest& t) { t.cube->GetComponent<MeshRenderer>()->mesh->MarkChanged(); }},
    {"a renderer turned off",
     [](StillFrameTest& t) { t.cube->GetComponent<MeshRenderer>()->enabled = false; }},
    {"an object deactivated", [](StillFrameTest& t) { t.cube->SetActive(false); }},
    {"the light turned",
     [](StillFrameTest& t) {
         t.sun->transform()->SetLocalEulerAngles({60, -30, 0});
     }},
    {"the camera moved",
     [](StillFrameTest& t) {
         t.camera->transform()->SetPosition({0.1f, 1, -5});
     }},
    {"the camera's background",
     [](StillFrameTest& t) {
         t.camera->backgroundColor = {0, 0, 0, 1};
     }},
    {"the camera's exposure", [](StillFrameTest& t) { t.camera->exposure = 1.2f; }},
    {"a liquid particle moved", [](StillFrameTest& t) { t.liquid[1].y += 0.001f; }},
    {"a quality step", [](StillFrameTest&) { Host()->renderer().SetQualityStep(2); }},
    {"a billboard particle",
     [](StillFrameTest&) {
         auto* fx = GameObject::Create("Glow")->AddComponent<ParticleEffect>();
         ParticlePresets::WarningGlow(*fx, {1, 0.2f, 0.1f, 1});
         fx->Emit(1);
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, StillFrameChangeTest, ::testing::ValuesIn(CHANGES),
                         [](const ::testing::TestParamInfo<Change>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST_F(StillFrameTest, EveryTweenStepDrawsAndTheEndStandsStill) {
    ASSERT_TRUE(Frame());
    ASSERT_FALSE(Frame());
    Tweens::Move(cube, {0.6f, 0, 0}, 0.2f).SetEase(Ease::Linear);
    int drawn = 0, frames = 0;
    for (; frames < 12; ++frames)
        drawn += Frame() ? 1 : 0;
    EXPECT_EQ(drawn, 12) << "every frame of the tween's 0.2 s moves the cube";
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_FALSE(Frame()) << "the cube stands at its end";
    EXPECT_NEAR(cube->transform()->position().x, 0.6f, 1e-4f);
    Color c = CubeCentre();
    EXPECT_NEAR(c.r, CUBE.r, 0.02f) << "the picture left standing shows the cube where it ended";
    EXPECT_NEAR(c.g, CUBE.g, 0.02f);
}

// The window shows each picture drawn exactly once (a second swap would show a stale buffer, a
// missed one a frame late for good), after the next frame's game has run and before that frame
// draws; what a step drew is what reading the screen after it gives.
TEST_F(StillFrameTest, TheWindowShowsEachDrawnPictureOnceBeforeTheNextIsDrawn) {
    SdlHost& host = *Host();
    host.Step(STEP);  // shows what an earlier test left drawn, if anything
    // After the window's own systems of the stage, which its first step adds.
    uint64_t shownByEndOfFrame = 0;
    Runtime::AddSystem(FrameStage::EndOfFrame, "test: shown so far",
                       [&] { shownByEndOfFrame = host.framesShown(); });
    bool lastDrew = host.renderer().stats().drawn;
    for (int i = 0; i < 8; ++i) {
        if (i == 3) cube->transform()->SetPosition({0.5f, 0, 0});
        const uint64_t before = host.framesShown();
        host.Step(STEP);
        EXPECT_EQ(host.framesShown() - before, lastDrew ? 1u : 0u) << "step " << i;
        EXPECT_EQ(shownByEndOfFrame, host.framesShown()) << "shown before the step drew, step " << i;
        lastDrew = host.renderer().stats().drawn;
        if (i == 3) {
            EXPECT_TRUE(lastDrew);
            const Color c = CubeCentre();
            EXPECT_NEAR(c.r, CUBE.r, 0.02f) << "the cube where it moved to";
            EXPECT_NEAR(c.g, CUBE.g, 0.02f);
        }
    }
    Runtime::RemoveSystem("test: shown so far");
}

}  // namespace
