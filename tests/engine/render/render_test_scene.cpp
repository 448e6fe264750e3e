/*
 * Builds small scenes for the renderer tests and reads the drawn pixels back. One window, kept in
 * a static, serves the whole program, while the fixture resets the runtime and renderer state
 * around each test. A test hands the meshes and materials built here to game objects, runs a
 * frame, then samples the screen through a Picture. Reading the screen dereferences the host
 * unchecked, so the fixture's set-up must have succeeded first.
 */
#include "render_test_scene.hpp"

#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"

using namespace engine;

namespace rendertest {

namespace {
// Clockwise seen from outside: flips any triangle whose face normal points towards the centre.
void FixWinding(Mesh& m, Vector3 center) {
    for (auto& sub : m.subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            Vector3 a = m.vertices[sub[i]], b = m.vertices[sub[i + 1]], c = m.vertices[sub[i + 2]];
            Vector3 n = Vector3::Cross(b - a, c - a);
            // Swapping two corners reverses the cross product. A zero-area triangle gives a dot
            // product of 0 and stays as it is.
            if (Vector3::Dot(n, (a + b + c) / 3.0f - center) < 0) std::swap(sub[i + 1], sub[i + 2]);
        }
}
}  // namespace

SdlHost* Host(std::string* why) {
    static std::unique_ptr<SdlHost> host;
    static std::string error;
    static bool tried = false;
    // One attempt per program: after a failure, later calls return null with the same stored error
    // instead of trying again. The static keeps ownership, so callers must not delete the pointer.
    if (!tried) {
        tried = true;
        SdlHostOptions o;
        o.width = 360;
        o.height = 640;
        o.title = "Frostmill render tests";
        o.resizable = false;
        o.vsync = false;
        host = SdlHost::Create(o, error);
    }
    if (why) *why = error;
    return host.get();
}

std::shared_ptr<Mesh> Cube(float size) {
    auto m = std::make_shared<Mesh>();
    m->name = "cube";
    const float h = size * 0.5f;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vector3 n : normals) {
        // The top and bottom faces need another up vector, because one parallel to the normal
        // would make the cross product below zero.
        Vector3 up = std::fabs(n.y) > 0.5f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
        Vector3 right = Vector3::Cross(up, -n);
        // Faces share no vertices, so each corner keeps its own face's flat normal: 24 vertices in
        // all. The second face starts at base 4 and gets triangles 4, 5, 6 and 4, 6, 7.
        uint32_t base = static_cast<uint32_t>(m->vertices.size());
        const Vector2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (Vector2 c : corners) {
            m->vertices.push_back((n + right * c.x + up * c.y) * h);
            m->normals.push_back(n);
            m->uv.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            m->triangles().push_back(base + i);
    }
    return m;
}

std::shared_ptr<Mesh> Sphere(float radius, int rings, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "sphere";
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / static_cast<float>(rings);
        float phi = v * Mathf::PI;
        // Runs to segments inclusive: the seam's position is stored twice, with u 0 and u 1, so
        // the texture does not wrap backwards across the last column. Both counts must be above
        // zero, as they are divisors.
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float th = u * 2 * Mathf::PI;
            Vector3 n{std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th)};
            m->vertices.push_back(n * radius);
            m->normals.push_back(n);
            m->uv.push_back({u, v});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // b sits one ring above a. With 32 segments a row holds 33 vertices, so the first cell
            // is 0, 33, 1 and 1, 33, 34.
            uint32_t a = static_cast<uint32_t>(r * (segments + 1) + s),
                     b = a + static_cast<uint32_t>(segments + 1);
            for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1})
                m->triangles().push_back(i);
        }
    FixWinding(*m, {});
    return m;
}

std::shared_ptr<Mesh> Plane(float size) {
    auto m = std::make_shared<Mesh>();
    m->name = "plane";
    float h = size * 0.5f;
    m->vertices = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
    m->normals.assign(4, {0, 1, 0});
    m->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    m->triangles() = {0, 1, 2, 0, 2, 3};
    // A flat mesh has no inside, so a point below it stands in for the centre and the face ends up
    // pointing up.
    FixWinding(*m, {0, -1, 0});
    return m;
}

std::shared_ptr<Mesh> Quad(float size) {
    auto m = std::make_shared<Mesh>();
    m->name = "quad";
    float h = size * 0.5f;
    m->vertices = {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}};
    m->normals.assign(4, {0, 0, -1});
    m->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    m->triangles() = {0, 1, 2, 0, 2, 3};
    FixWinding(*m, {0, 0, 1});
    return m;
}

std::shared_ptr<Material> MakeMaterial(Color color, const std::string& shader, BlendMode blend) {
    auto m = std::make_shared<Material>("test");
    m->shader = shader;
    m->blend = blend;
    m->SetColor(color);
    return m;
}

GameObject* AddMesh(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                    Vector3 position) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->sharedMaterials = {std::move(material)};
    return go;
}

Camera* AddCamera(Vector3 position, Vector3 euler, Color background) {
    GameObject* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition(position);
    go->transform()->SetLocalEulerAngles(euler);
    auto* cam = go->AddComponent<Camera>();
    cam->backgroundColor = background;
    // Tests compare pixels with material colours within a small tolerance, which post-processing
    // could upset.
    cam->postProcessing = false;
    return cam;
}

GameObject* AddSun(Vector3 euler, float intensity) {
    GameObject* go = GameObject::Create("Sun");
    go->transform()->SetLocalEulerAngles(euler);
    auto* l = go->AddComponent<Light>();
    l->intensity = intensity;
    return go;
}

Color Picture::At(float x, float y) const {
    int px = std::clamp(static_cast<int>(x), 0, width - 1);
    // Rows are stored top-down but y counts from the bottom: at height 640, y 0 reads row 639.
    // Coordinates outside clamp to the edge; the picture must not be empty.
    int py = std::clamp(height - 1 - static_cast<int>(y), 0, height - 1);
    const uint8_t* p = &rgba[(static_cast<size_t>(py) * width + px) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

int Picture::DistinctColours() const {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        seen.insert(static_cast<uint32_t>(rgba[i]) << 16 | static_cast<uint32_t>(rgba[i + 1]) << 8 |
                    rgba[i + 2]);
    return static_cast<int>(seen.size());
}

Picture ReadScreen() {
    Picture p;
    Host()->renderer().ReadScreen(p.rgba, p.width, p.height);
    return p;
}

void RendererFixture::SetUp() {
    std::string why;
    if (!Host(&why)) {
        // Both macros return from this function only, so a derived SetUp must check for a skip or
        // failure before going on.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << why;
        FAIL() << why;
    }
    engine::Runtime::Reset();
    engine::Renderer& r = Host()->renderer();
    r.SetFluidProvider(nullptr);
    r.SetCanvasProvider(nullptr);
    r.settings() = engine::RendererSettings{};
    // Every frame draws: the tests change the scene between frames in ways of their own.
    r.SetSkipUnchangedFrames(false);
    // The full-quality picture, whatever this machine's GL (a software one starts cheaper).
    r.UseFullQuality(false);
    // A test may leave another step set, and TearDown does not restore it.
    r.SetQualityStep(0);
}

void RendererFixture::TearDown() {
    // GoogleTest runs TearDown even after SetUp skipped or failed, when there may be no host.
    if (!Host()) return;
    Host()->renderer().SetSkipUnchangedFrames(false);
    // Providers may capture the fixture, which is destroyed after this, so they must not outlive
    // the test.
    Host()->renderer().SetFluidProvider(nullptr);
    Host()->renderer().SetCanvasProvider(nullptr);
    engine::Runtime::Reset();
}

}  // namespace rendertest
