// The tone map: its curve on the CPU, and the last pass drawing what that curve says, with
// post-processing on and off alike (the GL part opens a window: run under xvfb-run; it skips
// itself without a display).

#include "engine/render/tone_map.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/runtime.hpp"
#include "engine/render/render_test_scene.hpp"
#include "engine/render/renderer.hpp"

using namespace engine;

namespace {

constexpr float KNEE = 0.8f, WHITE = 2.5f;

TEST(ToneMap, LeavesColoursUnderTheKneeAndRollsOffSmoothlyToWhite) {
    EXPECT_FLOAT_EQ(tonemap::Peak(0.5f, KNEE, WHITE), 0.5f);
    EXPECT_FLOAT_EQ(tonemap::Peak(KNEE, KNEE, WHITE), KNEE);
    EXPECT_NEAR(tonemap::Peak(WHITE, KNEE, WHITE), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(tonemap::Peak(WHITE * 3, KNEE, WHITE), 1.0f);
    // Slope 1 at the knee, then rising ever more slowly, never past 1.
    const float h = 1e-3f;
    EXPECT_NEAR((tonemap::Peak(KNEE + h, KNEE, WHITE) - KNEE) / h, 1.0f, 0.01f);
    float last = KNEE, lastSlope = 1.0f;
    for (float x = KNEE + 0.05f; x <= WHITE; x += 0.05f) {
        const float y = tonemap::Peak(x, KNEE, WHITE);
        const float slope = (y - last) / 0.05f;
        EXPECT_GT(y, last) << x;
        EXPECT_LE(slope, lastSlope + 1e-4f) << x;
        EXPECT_LE(y, 1.0f) << x;
        last = y, lastSlope = slope;
    }
}

TEST(ToneMap, KeepsHueAndUndoesExactly) {
    // Mango lit half again as bright: its channels keep their ratios instead of clipping red.
    const Color bright{1.5f, 0.99f, 0.195f, 1};
    const Color shown = tonemap::Apply(bright, 1.0f, KNEE, WHITE);
    EXPECT_LT(shown.r, 1.0f);
    EXPECT_NEAR(shown.g / shown.r, 0.66f, 1e-4f);
    EXPECT_NEAR(shown.b / shown.r, 0.13f, 1e-4f);
    for (Color c : {Color{0.99f, 0.63f, 0.66f, 1}, Color{0.3f, 0.5f, 0.2f, 1}, Color{1, 1, 1, 1}})
        for (float exposure : {0.8f, 1.0f, 1.25f}) {
            const Color back =
                tonemap::Apply(tonemap::Unapply(c, exposure, KNEE, WHITE), exposure, KNEE, WHITE);
            EXPECT_NEAR(back.r, c.r, 1e-4f) << exposure;
            EXPECT_NEAR(back.g, c.g, 1e-4f) << exposure;
            EXPECT_NEAR(back.b, c.b, 1e-4f) << exposure;
        }
}

class ToneMapRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!rendertest::Host(&why)) {
            if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << why;
            FAIL() << why;
        }
        Runtime::Reset();
        Host().renderer().settings() = RendererSettings{};
        Host().renderer().SetQualityStep(0);
    }
    void TearDown() override {
        if (rendertest::Host()) Runtime::Reset();
    }
    static SdlHost& Host() { return *rendertest::Host(); }
};

TEST_F(ToneMapRenderTest, BrightColoursKeepTheirHueWithAndWithoutPostProcessing) {
    const RendererSettings& s = Host().renderer().settings();
    const Color backdrop{0.99f, 0.63f, 0.66f, 1};
    // Mango lit half again as bright (by its own glow, with no other light).
    const Color mango{1.0f, 0.66f, 0.13f, 1};
    const Color bright{1.5f, 0.99f, 0.195f, 1};
    Host().renderer().settings().ambientSky = Color::black();
    Host().renderer().settings().ambientGround = Color::black();
    for (bool post : {false, true})
        for (float exposure : {1.0f, 0.8f}) {
            Runtime::Reset();
            Camera* cam = rendertest::AddCamera({0, 0, -5}, {0, 0, 0}, backdrop);
            cam->postProcessing = post;
            cam->exposure = exposure;
            cam->gameObject()->tag = "MainCamera";
            auto glowing = rendertest::MakeMaterial(mango);
            glowing->SetFloat("_Emission", 1.5f);
            rendertest::AddMesh("cube", rendertest::Cube(1), glowing, {0, 0, 0});
            Runtime::Frame(1.0f / 60);
            rendertest::Picture p = rendertest::ReadScreen();
            const Color seen = p.At(p.width / 2.0f, p.height / 2.0f);
            const Color corner = p.At(3, 3);
            const std::string where = std::string(post ? "post-processing on" : "post-processing off") +
                                      ", exposure " + std::to_string(exposure);
            if (!post) {
                const Color want = tonemap::Apply(bright, exposure, s.toneKnee, s.toneWhite);
                EXPECT_NEAR(seen.r, want.r, 0.02f) << where;
                EXPECT_NEAR(seen.g, want.g, 0.02f) << where;
                EXPECT_NEAR(seen.b, want.b, 0.02f) << where;
                // The backdrop shows as set, whatever the exposure.
                EXPECT_NEAR(corner.r, backdrop.r, 0.02f) << where;
                EXPECT_NEAR(corner.g, backdrop.g, 0.02f) << where;
                EXPECT_NEAR(corner.b, backdrop.b, 0.02f) << where;
            }
            // Orange, not yellow, with the grade on too: green stays near two thirds of red (the
            // bright colour used to clip to (1, 0.99, 0.2)).
            EXPECT_NEAR(seen.g / seen.r, 0.66f, 0.06f) << where;
        }
}

}  // namespace
