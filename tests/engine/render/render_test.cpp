#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/fx/particle_presets.hpp"
#include "engine/render/png_writer.hpp"
#include "engine/render/tone_map.hpp"
#include "render_test_scene.hpp"

using namespace engine;
using namespace rendertest;

namespace {

constexpr float STEP = 1.0f / 60.0f;
const Color BACKGROUND{0.2f, 0.3f, 0.5f, 1};

void ExpectColorNear(Color actual, Color expected, float tolerance, const std::string& where) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
}

class RenderTest : public RendererFixture {
  protected:
    /// A 64 x 64 off-screen camera at (50, 0, -5) looking along +z, its backdrop green.
    static Camera* AddLens() {
        GameObject* go = GameObject::Create("Lens");
        go->transform()->SetPosition({50, 0, -5});
        auto* lens = go->AddComponent<Camera>();
        lens->targetWidth = 64;
        lens->targetHeight = 64;
        lens->backgroundColor = {0, 1, 0, 1};
        return lens;
    }
    Picture Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Host()->PumpEvents();
            Runtime::Frame(STEP);
        }
        return ReadScreen();
    }
    /// The next frame with every solid drawn, none shown from the kept picture of still ones.
    Picture FrameWithoutKeptPicture() {
        RendererSettings& settings = Host()->renderer().settings();
        settings.keepStillPicture = false;
        Picture whole = Frame();
        EXPECT_EQ(Host()->renderer().stats().keptOpaque, 0);
        settings.keepStillPicture = true;
        return whole;
    }
};

TEST_F(RenderTest, BackgroundWhereNothingIsAndCubeColourAtItsScreenPoint) {
    Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0}, BACKGROUND);
    const Color green{0.2f, 0.8f, 0.3f, 1};
    GameObject* cube = AddMesh("cube", Cube(1), MakeMaterial(green, "Unlit"), {0.5f, -0.3f, 0});
    Picture p = Frame(2);
    ASSERT_EQ(p.width, Screen::width());
    ASSERT_EQ(p.height, Screen::height());
    EXPECT_GT(p.DistinctColours(), 1) << "the picture is blank";
    ExpectColorNear(p.At(2, 2), BACKGROUND, 0.01f, "corner");
    ExpectColorNear(p.At(p.width - 3.0f, p.height - 3.0f), BACKGROUND, 0.01f, "opposite corner");
    Vector3 s = cam->WorldToScreenPoint(cube->transform()->position());
    ExpectColorNear(p.At(s.x, s.y), green, 0.01f, "cube centre");
}

TEST_F(RenderTest, ScreenPositionsAgreeWithCameraWorldToScreenPoint) {
    Camera* cam = AddCamera({1, 2, -6}, {12, -8, 0}, BACKGROUND);
    const Color red{0.9f, 0.1f, 0.1f, 1};
    const Vector3 points[] = {{0, 0, 0}, {-1.0f, 1.2f, 1}, {1.2f, 0.4f, -1}, {0.3f, 3.0f, 2}};
    std::vector<GameObject*> cubes;
    for (Vector3 p : points)
        cubes.push_back(AddMesh("cube", Cube(0.25f), MakeMaterial(red, "Unlit"), p));
    Picture pic = Frame();
    for (Vector3 p : points) {
        Vector3 s = cam->WorldToScreenPoint(p);
        ASSERT_GT(s.x, 4);
        ASSERT_LT(s.x, pic.width - 4.0f);
        ExpectColorNear(pic.At(s.x, s.y), red, 0.02f,
                        "cube at screen " + std::to_string(s.x) + ", " + std::to_string(s.y));
        // Just outside the cube's projected size, the background again.
        float reach = std::fabs(cam->WorldToScreenPoint(p + Vector3{0.4f, 0, 0}).x - s.x) + 3;
        ExpectColorNear(pic.At(s.x + reach, s.y), BACKGROUND, 0.02f, "beside the cube");
    }
}

TEST_F(RenderTest, LitCubeIsShadedByTheLight) {
    Camera* cam = AddCamera({0, 2, -4}, {25, 0, 0}, BACKGROUND);
    AddSun({50, -30, 0});
    GameObject* cube = AddMesh("cube", Cube(1), MakeMaterial({0.9f, 0.2f, 0.2f, 1}), {0, 0, 0});
    cube->transform()->SetLocalEulerAngles({0, 35, 0});
    Picture p = Frame();
    Vector3 c = cam->WorldToScreenPoint({0, 0, 0});
    Color top = p.At(c.x, cam->WorldToScreenPoint({0, 0.5f, 0}).y + 6);  // on the lit top face
    Color centre = p.At(c.x, c.y);
    EXPECT_GT(centre.r, centre.g + 0.2f);
    EXPECT_GT(centre.r, centre.b + 0.2f);
    EXPECT_GT(top.r, 0.5f) << "the top faces the light";
    // Turning the light off leaves only the ambient: darker.
    Light::allLights()[0]->SetEnabled(false);
    Color unlit = Frame().At(c.x, c.y);
    EXPECT_LT(unlit.r, centre.r - 0.1f);
}

struct VisibilityCase {
    const char* name;
    bool activeObject;
    bool rendererEnabled;
    int layer;
    uint32_t cullingMask;
    bool visible;
};

TEST_F(RenderTest, OnlyActiveEnabledRenderersInTheCullingMaskDraw) {
    const VisibilityCase cases[] = {
        {"plain", true, true, 0, 0xffffffffu, true},
        {"inactive object", false, true, 0, 0xffffffffu, false},
        {"renderer disabled", true, false, 0, 0xffffffffu, false},
        {"layer outside the mask", true, true, 5, ~(1u << 5), false},
        {"layer inside the mask", true, true, 5, 1u << 5, true},
    };
    for (const auto& c : cases) {
        Runtime::Reset();
        Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0}, BACKGROUND);
        cam->cullingMask = c.cullingMask;
        GameObject* go = AddMesh("cube", Cube(1), MakeMaterial({1, 1, 0, 1}, "Unlit"), {0, 0, 0});
        go->layer = c.layer;
        go->GetComponent<MeshRenderer>()->enabled = c.rendererEnabled;
        go->SetActive(c.activeObject);
        Picture p = Frame();
        Color centre = p.At(p.width / 2.0f, p.height / 2.0f);
        if (c.visible)
            ExpectColorNear(centre, {1, 1, 0, 1}, 0.01f, c.name);
        else
            ExpectColorNear(centre, BACKGROUND, 0.01f, c.name);
    }
}

TEST_F(RenderTest, MainTextureAndItsOffsetAndReuploadOnApply) {
    Camera* cam = AddCamera({0, 0, -2}, {0, 0, 0}, BACKGROUND);
    auto tex = std::make_shared<Texture2D>(2, 1, TextureFormat::RGB24);
    tex->filterMode = FilterMode::Point;
    tex->wrapMode = WrapMode::Repeat;
    tex->SetPixel(0, 0, {1, 0, 0, 1});
    tex->SetPixel(1, 0, {0, 0, 1, 1});
    tex->Apply();
    auto mat = MakeMaterial(Color::white(), "Unlit");
    mat->SetMainTexture(tex);
    AddMesh("quad", Quad(1), mat, {0, 0, 0});
    const float leftX = cam->WorldToScreenPoint({-0.25f, 0, 0}).x,
                rightX = cam->WorldToScreenPoint({0.25f, 0, 0}).x;
    const float y = cam->WorldToScreenPoint({0, 0, 0}).y;
    Picture p = Frame();
    ExpectColorNear(p.At(leftX, y), {1, 0, 0, 1}, 0.01f, "left half");
    ExpectColorNear(p.At(rightX, y), {0, 0, 1, 1}, 0.01f, "right half");
    // Half a texture of offset swaps the halves.
    mat->SetMainTextureOffset({0.5f, 0});
    p = Frame();
    ExpectColorNear(p.At(leftX, y), {0, 0, 1, 1}, 0.01f, "left half, offset");
    // New pixels show after Apply.
    tex->SetPixel(1, 0, {0, 1, 0, 1});
    tex->Apply();
    p = Frame();
    ExpectColorNear(p.At(leftX, y), {0, 1, 0, 1}, 0.01f, "left half after Apply");
}

TEST_F(RenderTest, PlanarTextureScaleMapsObjectXAndZ) {
    // Seen from above: u follows x, v follows z scaled by _ZScale.
    Camera* cam = AddCamera({0, 3, 0}, {90, 0, 0}, BACKGROUND);
    auto tex = std::make_shared<Texture2D>(2, 2, TextureFormat::RGB24);
    tex->filterMode = FilterMode::Point;
    tex->SetPixel(0, 0, {1, 0, 0, 1});
    tex->SetPixel(1, 0, {0, 1, 0, 1});
    tex->SetPixel(0, 1, {0, 0, 1, 1});
    tex->SetPixel(1, 1, {1, 1, 1, 1});
    tex->Apply();
    auto mat = MakeMaterial(Color::white(), "Unlit");
    mat->SetMainTexture(tex);
    mat->SetFloat("_TextureScale", 1.0f);
    mat->SetFloat("_ZScale", 2.0f);
    AddMesh("plane", Plane(1), mat, {0, 0, 0});
    Picture p = Frame();
    auto at = [&](float x, float z) {
        Vector3 s = cam->WorldToScreenPoint({x, 0, z});
        return p.At(s.x, s.y);
    };
    // With _ZScale 2 the map's top row starts at z = 0, so the plane's far half is the top row.
    ExpectColorNear(at(-0.25f, -0.2f), {1, 0, 0, 1}, 0.01f, "near left");
    ExpectColorNear(at(0.25f, -0.2f), {0, 1, 0, 1}, 0.01f, "near right");
    ExpectColorNear(at(-0.25f, 0.1f), {0, 0, 1, 1}, 0.01f, "far left");
    ExpectColorNear(at(0.25f, 0.1f), {1, 1, 1, 1}, 0.01f, "far right");
}

TEST_F(RenderTest, MeshChangesAreUploadedWhenMarked) {
    AddCamera({0, 0, -5}, {0, 0, 0}, BACKGROUND);
    auto mesh = Cube(1);
    AddMesh("cube", mesh, MakeMaterial({1, 0, 1, 1}, "Unlit"), {0, 0, 0});
    Picture p = Frame();
    ExpectColorNear(p.At(p.width / 2.0f, p.height / 2.0f), {1, 0, 1, 1}, 0.01f, "before");
    for (auto& v : mesh->vertices)
        v.x += 3;
    mesh->MarkChanged();
    p = Frame();
    ExpectColorNear(p.At(p.width / 2.0f, p.height / 2.0f), BACKGROUND, 0.01f, "after moving the vertices");
}

TEST_F(RenderTest, TransparentSortedBackToFrontAndAdditiveAdds) {
    AddCamera({0, 0, -5}, {0, 0, 0}, Color::black());
    // Added front first, so drawing in list order would be wrong.
    AddMesh("front", Quad(1), MakeMaterial({0, 0, 1, 0.5f}, "Unlit", BlendMode::Transparent), {0, 0, 0});
    AddMesh("back", Quad(1), MakeMaterial({1, 0, 0, 0.5f}, "Unlit", BlendMode::Transparent), {0, 0, 1});
    Picture p = Frame();
    ExpectColorNear(p.At(p.width / 2.0f, p.height / 2.0f), {0.25f, 0, 0.5f, 1}, 0.02f,
                    "blue over red over black");

    Runtime::Reset();
    AddCamera({0, 0, -5}, {0, 0, 0}, Color::black());
    AddMesh("red", Quad(1), MakeMaterial({1, 0, 0, 1}, "Unlit"), {0, 0, 1});
    AddMesh("glow", Quad(1), MakeMaterial({0, 1, 0, 1}, "Unlit", BlendMode::Additive), {0, 0, 0});
    p = Frame();
    // The opaque red shows as set; green added to it is brighter than white, which the tone map
    // shows with the sum's hue.
    const RendererSettings& s = Host()->renderer().settings();
    const Color red = tonemap::Unapply({1, 0, 0, 1}, 1, s.toneKnee, s.toneWhite);
    ExpectColorNear(p.At(p.width / 2.0f, p.height / 2.0f),
                    tonemap::Apply({red.r, red.g + 1, red.b, 1}, 1, s.toneKnee, s.toneWhite), 0.02f,
                    "green added to red");
}

TEST_F(RenderTest, ContactShadowDarkensTheTableUnderAnObject) {
    Camera* cam = AddCamera({0, 3, -3}, {45, 0, 0}, BACKGROUND);
    AddSun({80, 0, 0});
    AddMesh("table", Plane(6), MakeMaterial({0.8f, 0.8f, 0.8f, 1}), {0, 0, 0});
    AddMesh("box", Cube(0.6f), MakeMaterial({0.3f, 0.6f, 0.9f, 1}), {0, 0.5f, 0});
    Picture p = Frame();
    // The sun is nearly overhead, tilted towards +z: the shadow falls just behind the box.
    Vector3 shadowed = cam->WorldToScreenPoint({0, 0, 0.45f});
    Vector3 open = cam->WorldToScreenPoint({1.5f, 0, 0.45f});
    Color s = p.At(shadowed.x, shadowed.y), o = p.At(open.x, open.y);
    EXPECT_LT(s.r, o.r - 0.15f) << "shadow " << s.r << " open " << o.r;
}

TEST_F(RenderTest, FluidDrawsAsASurfaceAndHidesBehindSolids) {
    Camera* cam = AddCamera({0, 0, -3}, {0, 0, 0}, BACKGROUND);
    AddSun({40, 20, 0});
    std::vector<Vector3> blob;
    for (int x = -4; x <= 4; ++x)
        for (int y = -4; y <= 4; ++y)
            for (int z = -4; z <= 4; ++z)
                if (x * x + y * y + z * z <= 16) blob.push_back({x * 0.05f, y * 0.05f, z * 0.05f});
    const Color orange{1.0f, 0.5f, 0.1f, 1};
    Host()->renderer().SetFluidProvider([&](const Camera&, std::vector<FluidDrawBatch>& out) {
        FluidDrawBatch b;
        b.positions = blob.data();
        b.count = blob.size();
        b.radius = 0.05f;
        b.color = orange;
        out.push_back(b);
    });
    Picture p = Frame();
    Vector3 c = cam->WorldToScreenPoint({0, 0, 0});
    Color centre = p.At(c.x, c.y);
    EXPECT_GT(centre.r, centre.b + 0.3f) << "orange liquid at the blob's centre";
    EXPECT_GT(centre.g, centre.b);
    ExpectColorNear(p.At(4, 4), BACKGROUND, 0.01f, "away from the blob");
    EXPECT_EQ(Host()->renderer().stats().fluidParticles, static_cast<int>(blob.size()));

    EXPECT_FALSE(Host()->renderer().stats().fluidHidden);

    // A wall in front hides it, everywhere: the liquid is left out after its first passes, and
    // the picture is the one without it.
    AddMesh("wall", Quad(1), MakeMaterial({0, 1, 0, 1}, "Unlit"), {0, 0, -0.5f});
    p = Frame();
    ExpectColorNear(p.At(c.x, c.y), {0, 1, 0, 1}, 0.01f, "wall in front of the liquid");
    EXPECT_TRUE(Host()->renderer().stats().fluidHidden);
    Host()->renderer().SetFluidProvider({});
    Picture without = Frame();
    EXPECT_EQ(p.rgba, without.rgba);
}

// A solid box in front of a wide sheet of liquid, turned so that its edges cross the pixel grid
// at a slant: every pixel inside the box keeps the box's colour, at every size of the liquid's
// buffers (a liquid buffer's texel covers several screen pixels when it is smaller).
TEST_F(RenderTest, SolidsHideTheLiquidBehindThemUpToTheirEdges) {
    Camera* cam = AddCamera({0, 0, -3}, {0, 0, 0}, BACKGROUND);
    AddSun({40, 20, 0});
    std::vector<Vector3> sheet;
    for (int x = -16; x <= 16; ++x)
        for (int y = -16; y <= 16; ++y)
            for (int z = 0; z < 2; ++z)
                sheet.push_back({x * 0.05f, y * 0.05f, 0.3f + z * 0.05f});
    const Color orange{1.0f, 0.5f, 0.1f, 1};
    Host()->renderer().SetFluidProvider([&](const Camera&, std::vector<FluidDrawBatch>& out) {
        FluidDrawBatch b;
        b.positions = sheet.data();
        b.count = sheet.size();
        b.radius = 0.05f;
        b.color = orange;
        out.push_back(b);
    });
    const Color green{0, 1, 0, 1};
    GameObject* box = AddMesh("box", Cube(0.5f), MakeMaterial(green, "Unlit"), {0, 0, -0.5f});
    box->transform()->SetLocalEulerAngles({0, 0, 25});
    // The box's outline on the screen: its front face (the camera looks along its axis).
    Vector3 corners[4];
    const Vector2 signs[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int k = 0; k < 4; ++k)
        corners[k] = cam->WorldToScreenPoint(
            box->transform()->TransformPoint({signs[k].x * 0.25f, signs[k].y * 0.25f, -0.25f}));
    // Distance in pixels inside the outline (negative outside), whichever way the corners run.
    auto inside = [&](float x, float y) {
        float nearest = 1e9f, sign = 0;
        for (int k = 0; k < 4; ++k) {
            Vector3 a = corners[k], b = corners[(k + 1) % 4];
            float ex = b.x - a.x, ey = b.y - a.y, len = std::sqrt(ex * ex + ey * ey);
            float d = (ex * (y - a.y) - ey * (x - a.x)) / len;
            if (k == 0) sign = d >= 0 ? 1.0f : -1.0f;
            nearest = std::min(nearest, d * sign);
        }
        return nearest;
    };
    for (float scale : {1.0f, 0.5f, 0.35f}) {
        Host()->renderer().settings().fluidResolution = scale;
        box->SetActive(false);
        Picture bare = Frame();
        Vector3 c = cam->WorldToScreenPoint({0, 0, 0});
        ASSERT_GT(bare.At(c.x, c.y).r, bare.At(c.x, c.y).b + 0.3f) << "the liquid lies behind the box";
        box->SetActive(true);
        Picture p = Frame();
        int covered = 0, wrong = 0;
        std::string first;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                if (inside(px, py) < 0.75f) continue;
                ++covered;
                Color got = p.At(px, py);
                if (std::fabs(got.r - green.r) + std::fabs(got.g - green.g) + std::fabs(got.b - green.b) >
                        0.03f &&
                    wrong++ == 0)
                    first = std::to_string(x) + ", " + std::to_string(y);
            }
        EXPECT_GT(covered, 1000);
        EXPECT_EQ(wrong, 0) << "liquid drawn over the box at " << wrong << " pixels, the first at " << first
                            << ", liquid buffers at " << scale;
        // The liquid still shows round the box.
        Vector3 beside = cam->WorldToScreenPoint({0.6f, 0, 0.3f});
        EXPECT_GT(p.At(beside.x, beside.y).r, p.At(beside.x, beside.y).b + 0.3f)
            << "beside the box, " << scale;
    }
}

namespace {
float Luma(Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

/// Draws `positions` as one batch of liquid of one colour while `*shown` (always when null).
void ShowLiquid(const std::vector<Vector3>& positions, float radius, Color color,
                const bool* shown = nullptr) {
    Host()->renderer().SetFluidProvider(
        [&positions, radius, color, shown](const Camera&, std::vector<FluidDrawBatch>& out) {
            if (shown && !*shown) return;
            FluidDrawBatch b;
            b.positions = positions.data();
            b.count = positions.size();
            b.radius = radius;
            b.color = color;
            out.push_back(b);
        });
}

/// Where the liquid shows: the pixels that differ from the same view drawn without it.
struct LiquidMask {
    int width = 0, height = 0;
    std::vector<uint8_t> liquid;
    LiquidMask(const Picture& bare, const Picture& wet) : width(wet.width), height(wet.height) {
        liquid.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Color a = bare.At(x + 0.5f, y + 0.5f), b = wet.At(x + 0.5f, y + 0.5f);
                liquid[static_cast<size_t>(y) * width + x] =
                    std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.08f;
            }
    }
    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && liquid[static_cast<size_t>(y) * width + x];
    }
    /// Distance in pixels (chessboard) to the nearest pixel without liquid, up to `most`.
    int DepthInside(int x, int y, int most) const {
        if (!At(x, y)) return 0;
        for (int r = 1; r <= most; ++r)
            for (int k = -r; k <= r; ++k)
                if (!At(x + k, y - r) || !At(x + k, y + r) || !At(x - r, y + k) || !At(x + r, y + k))
                    return r;
        return most + 1;
    }
};
}  // namespace

// A layer of chocolate a drop or two deep, seen at a slant as in the dip: it must read as one
// smooth, glossy surface of its colour, not as a field of drops. Roughness is the mean change of
// brightness between pixels a few apart inside the layer: drops make a bump every few pixels,
// while the light's slow changes over a smooth surface hardly count.
TEST_F(RenderTest, LiquidLayerReadsAsOneSmoothSurface) {
    Camera* cam = AddCamera({0, 1.1f, -1.3f}, {40, 0, 0}, {0.55f, 0.72f, 0.86f, 1});
    AddSun({50, -35, 0}, 0.8f);
    AddMesh("table", Plane(8), MakeMaterial({0.93f, 0.86f, 0.78f, 1}), {0, 0, 0});
    const float radius = 0.03f;
    std::vector<Vector3> layer;
    Random::InitState(7);
    for (int x = -14; x <= 14; ++x)
        for (int z = -14; z <= 14; ++z) {
            const Vector3 at{x * radius * 2 + Random::Range(-0.3f, 0.3f) * radius, radius,
                             z * radius * 2 + Random::Range(-0.3f, 0.3f) * radius};
            layer.push_back(at);
            // Here and there a second drop on top, as where the stream lands.
            if (Random::Range(0, 4) == 0) layer.push_back(at + Vector3{0, radius * 1.6f, radius * 0.5f});
        }
    ShowLiquid(layer, radius, {0.38f, 0.21f, 0.12f, 1});
    // The middle of the layer on the screen.
    const Vector3 lo = cam->WorldToScreenPoint({-0.25f, radius, -0.25f});
    const Vector3 hi = cam->WorldToScreenPoint({0.25f, radius, 0.25f});
    struct Look {
        float roughness = 0;
        Color mean;
    };
    auto look = [&](const Picture& p) {
        auto luma = [&](int x, int y) {
            Color c = p.At(static_cast<float>(x), static_cast<float>(y));
            return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
        };
        Look l;
        int n = 0;
        constexpr int GAP = 3;
        for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y) - GAP; ++y)
            for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x) - GAP; ++x) {
                const float c = luma(x, y);
                l.roughness += std::fabs(luma(x + GAP, y) - c) + std::fabs(luma(x, y + GAP) - c);
                Color col = p.At(static_cast<float>(x), static_cast<float>(y));
                l.mean.r += col.r, l.mean.g += col.g, l.mean.b += col.b;
                ++n;
            }
        l.roughness /= static_cast<float>(n);
        l.mean.r /= static_cast<float>(n), l.mean.g /= static_cast<float>(n),
            l.mean.b /= static_cast<float>(n);
        return l;
    };
    ASSERT_GT(hi.x - lo.x, 60.0f);
    ASSERT_GT(hi.y - lo.y, 30.0f);
    Host()->renderer().settings().fluidSmoothing = 0;
    const Look drops = look(Frame(2));
    Host()->renderer().settings() = RendererSettings{};
    const Look smooth = look(Frame(2));
    std::printf("roughness: drops %.4f, smoothed %.4f\n", drops.roughness, smooth.roughness);
    EXPECT_LT(smooth.roughness, 0.012f) << "every drop shows";
    EXPECT_LT(smooth.roughness, drops.roughness * 0.3f);
    // Still chocolate: brown, red over green over blue, not washed out by reflections.
    EXPECT_GT(smooth.mean.r, smooth.mean.g + 0.08f);
    EXPECT_GT(smooth.mean.g, smooth.mean.b + 0.03f);
    EXPECT_LT(smooth.mean.r, 0.75f);
}

// The chocolate in the bucket as the dip shows it: large drops a layer deep over the pool, seen
// from above at a slant, here and there a drop heaped on the others. It must read as one smooth
// glossy surface, not a heap of lumps: over its middle the brightness changes little from one
// spot to the next, compared half a drop apart, and it stays even over the whole middle.
TEST_F(RenderTest, ChocolateInTheBucketIsASmoothPool) {
    Camera* cam = AddCamera({0, 2.0f, -1.9f}, {48, 0, 0}, {0.98f, 0.62f, 0.64f, 1});
    AddSun({50, -35, 0}, 1.0f);
    const Color chocolate{0.38f, 0.21f, 0.12f, 1};
    AddMesh("pool", Plane(6), MakeMaterial(chocolate), {0, 0, 0});
    const float radius = 0.064f;
    std::vector<Vector3> layer;
    Random::InitState(3);
    for (int x = -12; x <= 12; ++x)
        for (int z = -12; z <= 12; ++z) {
            const Vector3 at{x * radius * 2 + Random::Range(-0.35f, 0.35f) * radius, radius * 0.8f,
                             z * radius * 2 + Random::Range(-0.35f, 0.35f) * radius};
            layer.push_back(at);
            if (Random::Range(0, 3) == 0) layer.push_back(at + Vector3{0, radius * 1.5f, radius * 0.6f});
        }
    ShowLiquid(layer, radius, chocolate);
    const Vector3 lo = cam->WorldToScreenPoint({-0.6f, radius, -0.5f});
    const Vector3 hi = cam->WorldToScreenPoint({0.6f, radius, 0.5f});
    ASSERT_GT(hi.x - lo.x, 100.0f);
    ASSERT_GT(hi.y - lo.y, 60.0f);
    const Picture p = Frame(2);
    // Half a drop, in pixels here.
    const int gap = std::max(2, static_cast<int>((hi.x - lo.x) / (1.2f / (2 * radius)) * 0.5f));
    double sum = 0, sumSq = 0, change = 0;
    int n = 0;
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y) - gap; ++y)
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x) - gap; ++x) {
            const float c = Luma(p.At(x + 0.5f, y + 0.5f));
            change += std::fabs(Luma(p.At(x + gap + 0.5f, y + 0.5f)) - c) +
                      std::fabs(Luma(p.At(x + 0.5f, y + gap + 0.5f)) - c);
            sum += c, sumSq += c * c;
            ++n;
        }
    const double mean = sum / n, deviation = std::sqrt(std::max(0.0, sumSq / n - mean * mean));
    const double roughness = change / n;
    std::printf("chocolate: mean brightness %.3f, deviation %.4f, change over %d pixels %.4f\n", mean,
                deviation, gap, roughness);
    EXPECT_LT(roughness, 0.03) << "the drops show as lumps";
    EXPECT_LT(deviation, 0.05) << "the surface's light is patchy";
    // Still dark chocolate, not washed out.
    EXPECT_LT(mean, 0.35);
}

// A settled pool of grape syrup on a dark table, lit from above, so that its flat middle shows
// the body's colour and its own highlight: along its outline no pixel may shine brighter than
// that (no white fringe where the rebuilt surface turns edge-on), at full and at half size.
TEST_F(RenderTest, APoolsOutlineShinesNoBrighterThanItsBody) {
    Camera* cam = AddCamera({0, 1.1f, -1.3f}, {40, 0, 0}, {0.2f, 0.22f, 0.25f, 1});
    AddSun({40, 0, 0}, 0.6f);
    AddMesh("table", Plane(8), MakeMaterial({0.16f, 0.3f, 0.32f, 1}), {0, 0, 0});
    const float radius = 0.03f;
    std::vector<Vector3> pool;
    Random::InitState(11);
    for (int x = -12; x <= 12; ++x)
        for (int z = -12; z <= 12; ++z)
            for (int y = 0; y < 2; ++y) {
                // Rows of a settled pool: packed at rest spacing, a little uneven, a round outline.
                const float px = (x + (y + z) % 2 * 0.5f) * radius * 2, pz = z * radius * 1.75f;
                if (px * px + pz * pz > 0.36f * 0.36f) continue;
                pool.push_back({px + Random::Range(-0.05f, 0.05f) * radius, radius * (1 + y * 1.6f),
                                pz + Random::Range(-0.05f, 0.05f) * radius});
            }
    const Color grape{0.62f, 0.3f, 0.85f, 1};
    bool wet = false;
    ShowLiquid(pool, radius, grape, &wet);
    const Picture bare = Frame(2);
    wet = true;
    for (int step : {0, static_cast<int>(QualityStep::HalfSizeLiquid)}) {
        Host()->renderer().SetQualityStep(step);
        const Picture p = Frame(2);
        const LiquidMask mask(bare, p);
        // The body's highlight: the brightest pixel of the pool's flat middle.
        float highlight = 0, brightestEdge = 0;
        const Vector3 lo = cam->WorldToScreenPoint({-0.18f, 2 * radius, -0.18f});
        const Vector3 hi = cam->WorldToScreenPoint({0.18f, 2 * radius, 0.18f});
        for (int y = static_cast<int>(lo.y); y <= static_cast<int>(hi.y); ++y)
            for (int x = static_cast<int>(lo.x); x <= static_cast<int>(hi.x); ++x)
                highlight = std::max(highlight, Luma(p.At(x + 0.5f, y + 0.5f)));
        int edge = 0, edgeX = 0, edgeY = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int inside = mask.DepthInside(x, y, 3);
                if (inside == 0 || inside > 3) continue;
                ++edge;
                const float l = Luma(p.At(x + 0.5f, y + 0.5f));
                if (l > brightestEdge) brightestEdge = l, edgeX = x, edgeY = y;
            }
        const Vector3 middle = cam->WorldToScreenPoint({0, radius, 0});
        ASSERT_TRUE(mask.At(static_cast<int>(middle.x), static_cast<int>(middle.y))) << "the pool is drawn";
        ASSERT_GT(hi.x - lo.x, 60.0f);
        ASSERT_GT(edge, 300);
        std::printf("%s: body's highlight %.3f, brightest outline pixel %.3f at %d, %d\n",
                    QualityStepName(step), highlight, brightestEdge, edgeX, edgeY);
        EXPECT_LE(brightestEdge, highlight + 0.02f) << "a bright fringe on the outline at " << edgeX << ", "
                                                    << edgeY << ", " << QualityStepName(step);
    }
}

// A stream falling from a nozzle stretches as it speeds up: its drops, one after another, lie
// further apart than they are wide. It must still read as one jet: liquid at every point of its
// axis, and a width that hardly changes along it (no string of beads).
TEST_F(RenderTest, AFallingStreamReadsAsOneJet) {
    Camera* cam = AddCamera({0, 0.5f, -1.6f}, {0, 0, 0}, {0.55f, 0.72f, 0.86f, 1});
    AddSun({50, -35, 0}, 0.8f);
    const float radius = 0.03f;
    std::vector<Vector3> stream;
    // Drops drawn 2.6 radii wide (the renderer's default scale), up to 3.2 radii apart.
    for (float y = 0.1f, gap = 2.0f * radius; y < 0.9f; y += gap, gap = std::min(gap * 1.04f, 3.2f * radius))
        stream.push_back({0, y, 0});
    const Color grape{0.62f, 0.3f, 0.85f, 1};
    bool wet = false;
    ShowLiquid(stream, radius, grape, &wet);
    const Picture bare = Frame(2);
    wet = true;
    const Picture p = Frame(2);
    const LiquidMask mask(bare, p);
    const Vector3 top = cam->WorldToScreenPoint({0, stream.back().y - radius, 0});
    const Vector3 bottom = cam->WorldToScreenPoint({0, stream.front().y + radius, 0});
    const int x = static_cast<int>(top.x);
    int gaps = 0, firstGap = -1, narrowest = 1 << 20, widest = 0;
    for (int y = static_cast<int>(bottom.y); y <= static_cast<int>(top.y); ++y) {
        if (!mask.At(x, y)) {
            if (gaps++ == 0) firstGap = y;
            continue;
        }
        int left = x, right = x;
        while (mask.At(left - 1, y))
            --left;
        while (mask.At(right + 1, y))
            ++right;
        narrowest = std::min(narrowest, right - left + 1);
        widest = std::max(widest, right - left + 1);
    }
    ASSERT_GT(top.y - bottom.y, 200.0f);
    std::printf("stream: %d gaps on its axis, width %d to %d pixels\n", gaps, narrowest, widest);
    EXPECT_EQ(gaps, 0) << "the stream breaks at y " << firstGap;
    EXPECT_GE(narrowest, widest * 0.7f) << "the stream is a string of beads";
}

TEST_F(RenderTest, CanvasQuadsDrawOnTopAndClip) {
    AddCamera({0, 0, -5}, {0, 0, 0}, BACKGROUND);
    AddMesh("cube", Cube(1), MakeMaterial({1, 0, 0, 1}, "Unlit"), {0, 0, 0});
    Host()->renderer().SetCanvasProvider([](CanvasDrawList& out) {
        float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        out.AddRect({w / 2 - 10, h / 2 - 10, 20, 20}, {1, 1, 1, 1});
        CanvasQuad& clipped = out.AddRect({0, 0, 40, 40}, {0, 0, 0, 1});
        clipped.clipped = true;
        clipped.clipRect = {0, 0, 20, 40};
        // Quads that change no pixel are left out: wholly clear, off the screen, clipped away.
        out.AddRect({0, 0, w, h}, {0, 0, 0, 0});
        out.AddRect({w + 5, 0, 30, 30}, {1, 1, 1, 1});
        CanvasQuad& away = out.AddRect({100, 100, 10, 10}, {1, 1, 1, 1});
        away.clipped = true;
        away.clipRect = {0, 0, 20, 40};
    });
    Picture p = Frame();
    EXPECT_EQ(Host()->renderer().stats().canvasQuads, 2);
    ExpectColorNear(p.At(p.width / 2.0f, p.height / 2.0f), {1, 1, 1, 1}, 0.01f, "panel over the cube");
    ExpectColorNear(p.At(p.width / 2.0f + 15, p.height / 2.0f), {1, 0, 0, 1}, 0.01f, "cube beside the panel");
    ExpectColorNear(p.At(10, 10), {0, 0, 0, 1}, 0.01f, "inside the clip");
    ExpectColorNear(p.At(30, 10), BACKGROUND, 0.01f, "clipped away");
}

TEST_F(RenderTest, OffscreenCameraTextureShowsOnTheCanvas) {
    AddCamera({0, 0, -5}, {0, 0, 0}, BACKGROUND);
    Camera* lens = AddLens();
    AddMesh("far cube", Cube(1), MakeMaterial({1, 0, 1, 1}, "Unlit"), {50, 0, 0});
    std::shared_ptr<Texture2D> picture = Host()->renderer().TargetTexture(*lens);
    Host()->renderer().SetCanvasProvider([&](CanvasDrawList& out) {
        out.AddRect({0, 0, 100, 100}, Color::white(), picture);
    });
    Picture p = Frame();
    ExpectColorNear(p.At(5, 5), {0, 1, 0, 1}, 0.01f, "lens background on the canvas");
    ExpectColorNear(p.At(50, 50), {1, 0, 1, 1}, 0.01f, "the cube the lens sees");
    ExpectColorNear(p.At(p.width / 2.0f, p.height / 2.0f), BACKGROUND, 0.01f, "main camera sees nothing");
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(Host()->renderer().ReadTarget(*lens, pixels, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
}

// A still surface showing another camera's picture changes with that picture, below full quality
// too, where solids that held still are otherwise shown from the last frame's picture.
TEST_F(RenderTest, AStillSurfaceShowingACamerasPictureChangesWithIt) {
    Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0}, BACKGROUND);
    Camera* lens = AddLens();
    GameObject* seen = AddMesh("far cube", Cube(4), MakeMaterial({1, 0, 1, 1}, "Unlit"), {50, 0, 0});
    auto screen = MakeMaterial(Color::white(), "Unlit");
    screen->SetMainTexture(Host()->renderer().TargetTexture(*lens));
    AddMesh("screen", Cube(2), screen, {0, 0, 0});
    Host()->renderer().SetQualityStep(static_cast<int>(QualityStep::NoMultisampling));
    const Vector3 middle = cam->WorldToScreenPoint({0, 0, -1});
    ExpectColorNear(Frame(3).At(middle.x, middle.y), {1, 0, 1, 1}, 0.02f, "the lens's cube");
    seen->GetComponent<MeshRenderer>()->sharedMaterials[0]->SetColor({1, 1, 0, 1});
    ExpectColorNear(Frame().At(middle.x, middle.y), {1, 1, 0, 1}, 0.02f, "the cube's new colour");
}

TEST_F(RenderTest, PostProcessingOnlyWhenTheCameraAsks) {
    Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1});
    Picture off = Frame();
    ExpectColorNear(off.At(2, 2), {0.5f, 0.5f, 0.5f, 1}, 0.01f, "corner without post-processing");
    cam->postProcessing = true;
    Picture on = Frame();
    EXPECT_LT(on.At(2, 2).r, 0.47f) << "the vignette darkens the corner";
}

TEST_F(RenderTest, BillboardEffectsDraw) {
    Camera* cam = AddCamera({0, 0, -3}, {0, 0, 0}, Color::black());
    GameObject* go = GameObject::Create("Sparkles");
    auto* fx = go->AddComponent<ParticleEffect>();
    ParticlePresets::WarningGlow(*fx, {1, 0.2f, 0.1f, 1});
    Picture p = Frame(20);
    ASSERT_GT(fx->particleCount(), 0u);
    Vector3 c = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_GT(p.At(c.x, c.y).r, 0.2f) << "the glow lights the centre";
    EXPECT_GT(Host()->renderer().stats().billboards, 0);
}

// A close look at the liquid, for people to judge its surface.
TEST_F(RenderTest, ScreenshotOfLiquidCloseUp) {
    AddCamera({0, 0.9f, -1.0f}, {40, 0, 0}, {0.55f, 0.72f, 0.86f, 1});
    AddSun({50, -35, 0}, 0.8f);
    AddMesh("table", Plane(8), MakeMaterial({0.93f, 0.86f, 0.78f, 1}), {0, 0, 0});
    std::vector<Vector3> blob;
    std::vector<Color> colours;
    for (int x = -6; x <= 6; ++x)
        for (int y = 0; y <= 4; ++y)
            for (int z = -4; z <= 4; ++z)
                if (x * x / 36.0f + y * y / 16.0f + z * z / 16.0f <= 1.0f) {
                    blob.push_back(
                        {x * 0.04f + 0.01f * std::sin(z * 1.7f + y), 0.045f + y * 0.04f, z * 0.04f});
                    colours.push_back(x < 0 ? Color{1.0f, 0.45f, 0.6f, 1} : Color{0.55f, 0.85f, 0.3f, 1});
                }
    Host()->renderer().SetFluidProvider([&](const Camera&, std::vector<FluidDrawBatch>& out) {
        FluidDrawBatch b;
        b.positions = blob.data();
        b.colors = colours.data();
        b.count = blob.size();
        b.radius = 0.045f;
        out.push_back(b);
    });
    // Full-size and half-size liquid buffers (the cheaper setting for slow devices).
    for (float scale : {1.0f, 0.5f}) {
        Host()->renderer().settings().fluidResolution = scale;
        Picture p = Frame(2);
        std::string error;
        const std::string name =
            scale == 1.0f ? "frostmill_render_liquid.png" : "frostmill_render_liquid_half.png";
        const std::string path = (std::filesystem::temp_directory_path() / name).string();
        ASSERT_TRUE(WritePng(path, p.width, p.height, p.rgba, error)) << error;
    }
}

// A picture for people to look at: cube, sphere, liquid blob, steam and sparkles on a table.
TEST_F(RenderTest, ScreenshotOfATestScene) {
    Camera* cam = AddCamera({0, 2.4f, -3.2f}, {34, 0, 0}, {0.55f, 0.72f, 0.86f, 1});
    cam->postProcessing = true;
    AddSun({50, -35, 0}, 0.8f);
    auto table = MakeMaterial({0.82f, 0.74f, 0.66f, 1});
    AddMesh("table", Plane(8), table, {0, 0, 0});
    auto red = MakeMaterial({0.85f, 0.22f, 0.25f, 1});
    red->SetFloat("_Glossiness", 0.6f);
    GameObject* cube = AddMesh("cube", Cube(0.7f), red, {-0.8f, 0.35f, 0.3f});
    cube->transform()->SetLocalEulerAngles({0, 30, 0});
    auto blue = MakeMaterial({0.25f, 0.45f, 0.9f, 1});
    blue->SetFloat("_Glossiness", 0.9f);
    AddMesh("sphere", Sphere(0.4f), blue, {0.8f, 0.4f, 0.5f});
    std::vector<Vector3> blob;
    std::vector<Color> colours;
    for (int x = -6; x <= 6; ++x)
        for (int y = 0; y <= 4; ++y)
            for (int z = -4; z <= 4; ++z)
                if (x * x / 36.0f + y * y / 16.0f + z * z / 16.0f <= 1.0f) {
                    blob.push_back({x * 0.04f, 0.045f + y * 0.04f, -0.6f + z * 0.04f});
                    colours.push_back(x < 0 ? Color{1.0f, 0.45f, 0.6f, 1} : Color{0.55f, 0.85f, 0.3f, 1});
                }
    Host()->renderer().SetFluidProvider([&](const Camera&, std::vector<FluidDrawBatch>& out) {
        FluidDrawBatch b;
        b.positions = blob.data();
        b.colors = colours.data();
        b.count = blob.size();
        b.radius = 0.045f;
        out.push_back(b);
    });
    GameObject* steam = GameObject::Create("Steam");
    steam->transform()->SetPosition({0.8f, 0.85f, 0.5f});
    ParticlePresets::Fog(*steam->AddComponent<ParticleEffect>());
    GameObject* sparkles = GameObject::Create("Sparkles");
    sparkles->transform()->SetPosition({-0.8f, 1.0f, 0.3f});
    sparkles->transform()->SetLocalScale({2, 2, 2});
    ParticlePresets::Sparkles(*sparkles->AddComponent<ParticleEffect>());
    Host()->renderer().SetCanvasProvider([](CanvasDrawList& out) {
        out.AddRect({20, static_cast<float>(Screen::height()) - 60, 160, 40}, {1, 1, 1, 0.8f});
    });
    Picture p = Frame(90);
    std::string error;
    const std::string path = (std::filesystem::temp_directory_path() / "frostmill_render_test.png").string();
    ASSERT_TRUE(WritePng(path, p.width, p.height, p.rgba, error)) << error;
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    EXPECT_GT(p.DistinctColours(), 500);
    std::printf("screenshot: %s, %.2f ms CPU in the renderer\n", path.c_str(),
                Host()->renderer().stats().cpuMilliseconds);
}

// Every quality step draws the same scene: the same colours at the same screen points, whatever
// it saves (multisampling, the liquid's size, shadow taps, bloom, the view's own size).
TEST_F(RenderTest, EveryQualityStepDrawsTheSameSceneInTheSamePlaces) {
    Camera* cam = AddCamera({0, 1, -4}, {10, 0, 0}, BACKGROUND);
    cam->postProcessing = true;
    AddSun({50, 30, 0});
    const Color red{0.9f, 0.1f, 0.1f, 1};
    AddMesh("cube", Cube(0.8f), MakeMaterial(red, "Unlit"), {0.6f, 0.5f, 0});
    Vector3 onCube = cam->WorldToScreenPoint({0.6f, 0.5f, -0.4f});
    Vector3 off = cam->WorldToScreenPoint({-1.5f, 1.5f, 0});
    Picture full = Frame();
    for (int step = 0; step < QUALITY_STEPS; ++step) {
        Host()->renderer().SetQualityStep(step);
        Picture p = Frame();
        EXPECT_EQ(Host()->renderer().qualityStep(), step);
        ExpectColorNear(p.At(onCube.x, onCube.y), full.At(onCube.x, onCube.y), 0.06f,
                        std::string("cube at step ") + QualityStepName(step));
        ExpectColorNear(p.At(off.x, off.y), full.At(off.x, off.y), 0.06f,
                        std::string("background at step ") + QualityStepName(step));
        EXPECT_EQ(p.width, full.width);
        EXPECT_EQ(p.height, full.height);
    }
}

// Screen cameras cover the whole view: one that clears its colour paints over every camera before
// it, so those are not drawn at all.
TEST_F(RenderTest, ACameraThatClearsHidesTheCamerasBeforeIt) {
    Camera* under = AddCamera({0, 0, -3}, {0, 0, 0}, BACKGROUND);
    under->depth = 0;
    AddMesh("cube", Cube(1), MakeMaterial({1, 0, 0, 1}, "Unlit"), {0, 0, 0});
    Camera* over = AddCamera({0, 0, 3}, {0, 180, 0}, {0, 0.8f, 0, 1});
    over->depth = 1;
    over->cullingMask = 0;  // it shows only its background
    Picture p = Frame();
    EXPECT_EQ(Host()->renderer().stats().cameras, 1);
    ExpectColorNear(p.At(p.width * 0.5f, p.height * 0.5f), {0, 0.8f, 0, 1}, 0.03f, "middle");
    // Not clearing, it draws over the picture of the one before.
    over->clearColor = false;
    p = Frame();
    EXPECT_EQ(Host()->renderer().stats().cameras, 2);
    ExpectColorNear(p.At(p.width * 0.5f, p.height * 0.5f), {1, 0, 0, 1}, 0.03f, "middle");
}

// The shadow map is kept while nothing in it moves; a caster that moves takes its shadow along.
TEST_F(RenderTest, AShadowFollowsItsCasterWhenTheMapIsKeptBetweenFrames) {
    Camera* cam = AddCamera({0, 3, -3}, {45, 0, 0}, BACKGROUND);
    AddSun({80, 0, 0});
    AddMesh("table", Plane(6), MakeMaterial({0.8f, 0.8f, 0.8f, 1}), {0, 0, 0});
    GameObject* box = AddMesh("box", Cube(0.6f), MakeMaterial({0.3f, 0.6f, 0.9f, 1}), {0, 0.5f, 0});
    Vector3 here = cam->WorldToScreenPoint({0, 0, 0.45f});
    Vector3 there = cam->WorldToScreenPoint({1.5f, 0, 0.45f});
    // At full quality, and with the simple shadows' one tap into a map half as wide.
    for (int step : {0, static_cast<int>(QualityStep::SimpleShadows)}) {
        Host()->renderer().SetQualityStep(step);
        box->transform()->SetPosition({0, 0.5f, 0});
        Picture a = Frame(2);
        box->transform()->SetPosition({1.5f, 0.5f, 0});
        Picture b = Frame();
        EXPECT_LT(a.At(here.x, here.y).r, a.At(there.x, there.y).r - 0.15f)
            << "before the move, step " << step;
        EXPECT_LT(b.At(there.x, there.y).r, b.At(here.x, here.y).r - 0.15f)
            << "after the move, step " << step;
    }
}

// Casters that hold still are kept in a map of their own and the moving ones drawn over a copy
// of it each frame: the picture is the same as when everything is drawn into one map.
TEST_F(RenderTest, AMovingCasterOverTheKeptStillOnesShadowsAsOneMapWould) {
    Camera* cam = AddCamera({0, 3, -3}, {45, 0, 0}, BACKGROUND);
    AddSun({80, 0, 0});
    AddMesh("table", Plane(6), MakeMaterial({0.8f, 0.8f, 0.8f, 1}), {0, 0, 0});
    AddMesh("still box", Cube(0.6f), MakeMaterial({0.3f, 0.6f, 0.9f, 1}), {-1.2f, 0.5f, 0});
    GameObject* mover = AddMesh("moving box", Cube(0.6f), MakeMaterial({0.9f, 0.6f, 0.3f, 1}), {0, 0.5f, 0});
    for (int step : {0, static_cast<int>(QualityStep::SimpleShadows)}) {
        Host()->renderer().SetQualityStep(step);
        Frame(3);  // the still box settles into its kept map
        Picture moving;
        for (int i = 1; i <= 4; ++i) {
            mover->transform()->SetPosition({0.3f * static_cast<float>(i), 0.5f, 0});
            moving = Frame();
        }
        Picture settled = Frame(3);  // the same scene, every caster in the kept map
        ASSERT_EQ(moving.rgba.size(), settled.rgba.size());
        EXPECT_EQ(moving.rgba, settled.rgba) << "step " << step;
        Vector3 stillShadow = cam->WorldToScreenPoint({-1.2f, 0, 0.45f});
        Vector3 movingShadow = cam->WorldToScreenPoint({1.2f, 0, 0.45f});
        Vector3 open = cam->WorldToScreenPoint({2.2f, 0, -0.8f});
        EXPECT_LT(moving.At(stillShadow.x, stillShadow.y).r, moving.At(open.x, open.y).r - 0.15f) << step;
        EXPECT_LT(moving.At(movingShadow.x, movingShadow.y).r, moving.At(open.x, open.y).r - 0.15f) << step;
        mover->transform()->SetPosition({0, 0.5f, 0});
    }
}

// While one box moves over the others, the still ones are shown from the kept picture of the
// solids that held still, and the moving one and the shadow it throws on them are drawn over it:
// each such frame is byte-equal to the same scene drawn whole, also where a kept box hides the
// moving one and when a kept box changes colour.
TEST_F(RenderTest, SolidsKeptFromTheLastFrameShowWhatDrawingThemAllWould) {
    Camera* cam = AddCamera({0, 3, -3}, {45, 0, 0}, BACKGROUND);
    AddSun({80, 0, 0});
    AddMesh("table", Plane(6), MakeMaterial({0.8f, 0.8f, 0.8f, 1}), {0, 0, 0});
    AddMesh("box under", Cube(0.8f), MakeMaterial({0.3f, 0.6f, 0.9f, 1}), {0, 0.4f, 0});
    // Out of the moving box's shadow: only its new colour tells it must be drawn again.
    GameObject* aside =
        AddMesh("box aside", Cube(0.4f), MakeMaterial({0.7f, 0.7f, 0.2f, 1}), {0.9f, 0.2f, -1.6f});
    // In the line of sight to the moving box near the end of its way.
    AddMesh("box in front", Cube(0.5f), MakeMaterial({0.4f, 0.8f, 0.4f, 1}), {0.5f, 1.7f, -1.0f});
    GameObject* mover =
        AddMesh("moving box", Cube(0.4f), MakeMaterial({0.9f, 0.6f, 0.3f, 1}), {-1.2f, 1.4f, 0});
    for (float x : {-1.6f, -0.8f, 0.0f, 0.8f, 1.6f})  // a row at the back, out of the shadow's reach
        AddMesh("box behind", Cube(0.3f), MakeMaterial({0.5f, 0.5f, 0.5f, 1}), {x, 0.15f, 2.6f});
    Renderer& renderer = Host()->renderer();
    auto moveTo = [&](float x) { mover->transform()->SetPosition({x, 1.4f, 0}); };
    for (int step :
         {static_cast<int>(QualityStep::NoMultisampling), static_cast<int>(QualityStep::SimpleShadows)}) {
        SCOPED_TRACE(step);
        renderer.SetQualityStep(step);
        moveTo(-1.2f);
        Frame(3);
        for (int i = 1; i <= 5; ++i) {
            const float x = -1.2f + 0.4f * static_cast<float>(i);
            // The moving box leaves the still shadows' map, then the kept picture.
            for (float dx : {0.0f, 0.02f}) {
                moveTo(x + dx);
                Frame();
            }
            moveTo(x + 0.05f);
            if (i == 1)
                aside->GetComponent<MeshRenderer>()->sharedMaterials[0]->SetColor({0.9f, 0.3f, 0.5f, 1});
            Picture kept = Frame();
            if (i != 1) {  // a new colour: the kept picture is drawn again
                EXPECT_GE(renderer.stats().keptOpaque, 8) << "frame " << i;
            }
            Picture whole = FrameWithoutKeptPicture();
            ASSERT_EQ(kept.rgba.size(), whole.rgba.size());
            EXPECT_TRUE(kept.rgba == whole.rgba) << "frame " << i;
            if (i == 3) {
                Vector3 shaded = cam->WorldToScreenPoint({0.05f, 0.8f, 0.1f});
                Vector3 lit = cam->WorldToScreenPoint({-0.3f, 0.8f, -0.32f});
                EXPECT_LT(kept.At(shaded.x, shaded.y).b, kept.At(lit.x, lit.y).b - 0.1f)
                    << "the moving box's shadow on the kept one";
            }
        }
    }
}

// Pieces that come to rest one by one (toppings landing) are drawn over the kept picture as they
// arrive, which keeps showing what it holds; once more have come to rest than half of what it
// holds, it is taken again with them. Each frame is what drawing every solid would show.
TEST_F(RenderTest, SolidsComingToRestAreDrawnOverTheKeptPictureTillItIsTakenAgainWithThem) {
    AddCamera({0, 3, -3}, {45, 0, 0}, BACKGROUND);
    AddSun({80, 0, 0});
    AddMesh("table", Plane(6), MakeMaterial({0.8f, 0.8f, 0.8f, 1}), {0, 0, 0});
    AddMesh("box", Cube(0.8f), MakeMaterial({0.3f, 0.6f, 0.9f, 1}), {-0.8f, 0.4f, 0.6f});
    AddMesh("other box", Cube(0.6f), MakeMaterial({0.4f, 0.8f, 0.4f, 1}), {1.0f, 0.3f, 0.8f});
    Renderer& renderer = Host()->renderer();
    renderer.SetQualityStep(static_cast<int>(QualityStep::SimpleShadows));
    Frame(4);  // seen, held still (their shadows' map drawn), the view held (the picture taken)
    ASSERT_EQ(renderer.stats().keptOpaque, 3);
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        const float x = -1.5f + 0.8f * static_cast<float>(i);
        GameObject* piece =
            AddMesh("piece", Cube(0.3f), MakeMaterial({0.9f, 0.2f + 0.2f * i, 0.3f, 1}), {x, 0.15f, -0.9f});
        // Their shadows would change the still casters' map, and so the view the picture is of.
        piece->GetComponent<MeshRenderer>()->castShadows = false;
        Frame();                 // it arrives
        Picture kept = Frame();  // it rests
        shown.push_back(renderer.stats().keptOpaque);
        Picture whole = FrameWithoutKeptPicture();
        ASSERT_EQ(kept.rgba.size(), whole.rgba.size());
        EXPECT_TRUE(kept.rgba == whole.rgba) << "piece " << i;
    }
    // The first rests over the picture of three; the second is the second of two come to rest
    // since (the picture is taken again with them); the third rests over the picture of five.
    EXPECT_EQ(shown, (std::vector<int>{3, 0, 5, 5}));
    Frame();
    EXPECT_EQ(renderer.stats().keptOpaque, 5) << "two come to rest are not over half of five";
}

// A solid in the kept picture that is taken away leaves no trace of it: the picture is not shown
// without it, and is taken again.
TEST_F(RenderTest, ASolidTakenAwayLeavesNoTraceOfItFromTheKeptPicture) {
    Camera* cam = AddCamera({0, 3, -3}, {45, 0, 0}, BACKGROUND);
    AddSun({80, 0, 0});
    AddMesh("table", Plane(6), MakeMaterial({0.8f, 0.8f, 0.8f, 1}), {0, 0, 0});
    GameObject* box = AddMesh("box", Cube(0.6f), MakeMaterial({0.1f, 0.2f, 0.9f, 1}), {0, 0.3f, 0});
    // Without a shadow, taking it away leaves the view the picture is of as it was.
    box->GetComponent<MeshRenderer>()->castShadows = false;
    AddMesh("other box", Cube(0.4f), MakeMaterial({0.4f, 0.8f, 0.4f, 1}), {1.4f, 0.2f, 0.8f});
    Renderer& renderer = Host()->renderer();
    renderer.SetQualityStep(static_cast<int>(QualityStep::NoMultisampling));
    Frame(4);  // seen, held still (their shadows' map drawn), the view held (the picture taken)
    ASSERT_EQ(renderer.stats().keptOpaque, 3);
    box->SetActive(false);
    Picture gone = Frame();
    EXPECT_EQ(renderer.stats().keptOpaque, 0);
    const Vector3 where = cam->WorldToScreenPoint({0, 0.6f, 0});
    EXPECT_GT(gone.At(where.x, where.y).r, 0.5f) << "the table where the box was";
    Picture again = Frame();
    EXPECT_EQ(renderer.stats().keptOpaque, 2);
    EXPECT_TRUE(again.rgba == gone.rgba);
}

// With the simple shadows' one tap, a caster a few map texels across throws no shadow (a smudge
// no one could make out), while at the steps above it throws one; a large caster always does.
TEST_F(RenderTest, TinyCastersThrowNoShadowWithSimpleShadows) {
    Camera* cam = AddCamera({0, 1.2f, -1.2f}, {45, 0, 0}, BACKGROUND);
    AddSun({80, 0, 0});
    Renderer& renderer = Host()->renderer();
    renderer.settings().shadowDistance = 3;  // a map of small texels: about 5 mm at the simple step
    AddMesh("table", Plane(6), MakeMaterial({0.8f, 0.8f, 0.8f, 1}), {0, 0, 0});
    AddMesh("crumb", Cube(0.012f), MakeMaterial({0.9f, 0.3f, 0.3f, 1}), {-0.15f, 0.3f, 0});
    AddMesh("box", Cube(0.1f), MakeMaterial({0.3f, 0.6f, 0.9f, 1}), {0.25f, 0.3f, 0});
    // The shadows' centres: the sun leans 10 degrees, so they fall a little beyond the casters.
    const float beyond = 0.3f * std::tan(10.0f * Mathf::Deg2Rad);
    const Vector3 crumbShadow = cam->WorldToScreenPoint({-0.15f, 0, beyond});
    const Vector3 boxShadow = cam->WorldToScreenPoint({0.25f, 0, beyond});
    const Vector3 open = cam->WorldToScreenPoint({0.05f, 0, beyond});
    // The darkest red within a few pixels of a point.
    auto darkest = [](const Picture& p, Vector3 at) {
        float r = 1;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                r = std::min(r, p.At(at.x + static_cast<float>(dx), at.y + static_cast<float>(dy)).r);
        return r;
    };
    for (int step :
         {static_cast<int>(QualityStep::NoMultisampling), static_cast<int>(QualityStep::SimpleShadows)}) {
        renderer.SetQualityStep(step);
        Picture p = Frame(2);
        const float lit = p.At(open.x, open.y).r;
        EXPECT_LT(darkest(p, boxShadow), lit - 0.15f) << step;
        if (step == static_cast<int>(QualityStep::SimpleShadows))
            EXPECT_NEAR(darkest(p, crumbShadow), lit, 0.01f);
        else  // faint under nine soft taps, but there
            EXPECT_LT(darkest(p, crumbShadow), lit - 0.02f);
    }
}

// A texture sent to the GPU for the first time in the middle of the opaque pass leaves the shadow
// map where the surfaces after it read it: the first frame shows the shadows the next ones do.
TEST_F(RenderTest, ATexturesFirstUploadLeavesTheShadowsOfTheSameFrame) {
    AddCamera({0, 3, -3}, {45, 0, 0}, BACKGROUND);
    AddSun({80, 0, 0});
    AddMesh("table", Plane(6), MakeMaterial({0.8f, 0.8f, 0.8f, 1}), {0, 0, 0});
    AddMesh("box", Cube(0.6f), MakeMaterial({0.3f, 0.6f, 0.9f, 1}), {0, 0.5f, 0});
    // Nearer the camera than the table, so drawn (and its texture uploaded) before it.
    auto tex = std::make_shared<Texture2D>(2, 2, TextureFormat::RGB24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            tex->SetPixel(x, y, {1, 1, (x + y) % 2 ? 0.2f : 1.0f, 1});
    tex->Apply();
    auto textured = MakeMaterial(Color::white());
    textured->SetMainTexture(tex);
    AddMesh("textured", Cube(0.3f), textured, {-1.0f, 0.5f, -1.5f});
    Picture first = Frame();
    Picture next = Frame(2);
    ASSERT_EQ(first.rgba.size(), next.rgba.size());
    EXPECT_EQ(first.rgba, next.rgba);
}

// A detailed mesh far away, its detail finer than the pixels, is drawn from a coarse copy that
// looks the same; close up, and whenever only full quality is drawn, from the mesh itself.
TEST_F(RenderTest, AFarDetailedMeshIsDrawnFromItsCoarseCopy) {
    Camera* cam = AddCamera({0, 0, -30}, {0, 0, 0}, BACKGROUND);
    AddSun({40, 20, 0});
    GameObject* ball = AddMesh("ball", Sphere(0.5f, 128, 96), MakeMaterial({0.9f, 0.4f, 0.2f, 1}), {0, 0, 0});
    const int fine = 128 * 96 * 2;
    Host()->renderer().SetQualityStep(1);
    Picture detailed = Frame();
    const int drawnFar = Host()->renderer().stats().triangles;
    EXPECT_LT(drawnFar * 2, fine);
    Vector3 c = cam->WorldToScreenPoint({0, 0, 0});
    Host()->renderer().SetQualityStep(1);
    ball->transform()->SetPosition({0, 0, -27});  // close: every triangle counts
    Frame();
    EXPECT_GT(Host()->renderer().stats().triangles * 10, fine * 9);
    ball->transform()->SetPosition({0, 0, 0});
    Host()->renderer().UseFullQuality();
    Picture full = Frame();
    EXPECT_GT(Host()->renderer().stats().triangles * 10, fine * 9);
    ExpectColorNear(detailed.At(c.x, c.y), full.At(c.x, c.y), 0.03f, "the ball's middle");
}

TEST(RenderPng, RefusesPixelsThatDoNotMatchTheSize) {
    std::string error;
    std::vector<uint8_t> pixels(10);
    EXPECT_FALSE(WritePng("/tmp/frostmill_bad.png", 4, 4, pixels, error));
    EXPECT_NE(error.find("does not match"), std::string::npos);
    pixels.assign(16 * 4, 255);
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", 4, 4, pixels, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}

}  // namespace
