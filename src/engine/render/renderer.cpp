#include "engine/render/renderer.hpp"

#include <algorithm>
#include <cstring>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/render/render_math.hpp"
#include "engine/render/render_shaders.hpp"
#include "engine/render/tone_map.hpp"

namespace engine {

namespace {

/// Copies bytes into a streaming array buffer (left bound), which grows (to at least double) only
/// when they do not fit, so a steady frame re-creates nothing.
void UploadStreaming(GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Property names, made once so that drawing never builds a string.
const std::string PROP_COLOR = "_Color";
const std::string PROP_MAIN_TEX = "_MainTex";
const std::string PROP_GLOSS = "_Glossiness";
const std::string PROP_CULL = "_Cull";
const std::string PROP_EMISSION = "_Emission";
const std::string PROP_TEXTURE_SCALE = "_TextureScale";
const std::string PROP_Z_SCALE = "_ZScale";
const std::string PROP_ICE = "_Ice";
const std::string PROP_FROST = "_Frost";
const std::string MAIN_CAMERA_TAG = "MainCamera";

constexpr float DEFAULT_GLOSS = 0.35f;
constexpr int MAX_LIGHTS = 4;
constexpr int GC_INTERVAL_FRAMES = 300;
constexpr float THICKNESS_SCALE = 0.08f;
constexpr int SMOOTHING_ITERATIONS = 3;
/// With simple shadows, casters whose bounding radius is under this many shadow-map texels cast none.
constexpr float SMALL_CASTER_TEXELS = 2.5f;
/// A mesh is drawn from its coarse copy where the copy's cells cover at most this many pixels.
constexpr float COARSE_CELL_PIXELS = 1.5f;
/// Depth differences the smoothing blends across, in drawn particle radii (the bilateral range).
constexpr float SMOOTHING_RANGE_RADII = 1.5f;
/// The liquid's outline fades in over this thickness, in layers of particles.
constexpr float EDGE_FADE_LAYERS[2] = {0.05f, 0.45f};

bool IsTransparent(const Material& m) {
    return m.blend != BlendMode::Opaque || m.renderQueue >= 3000;
}

float FloatOr(const Material& m, const std::string& key, float fallback) {
    const auto& floats = m.floats();
    auto it = floats.find(key);
    return it == floats.end() ? fallback : it->second;
}

Matrix4x4 RotationMatrix(Quaternion q) {
    return Matrix4x4::TRS({}, q, Vector3::one());
}

void Mat3FromMat4(const Matrix4x4& m, float out[9]) {
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out[c * 3 + r] = m.at(r, c);
}

void DrawFullscreen() {
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

/// Mesa's CPU rasterisers and Google's SwiftShader: every pixel and sample costs CPU time.
bool IsSoftwareRasteriser(const char* renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
        if (std::strstr(renderer, name)) return true;
    return false;
}
}  // namespace

const char* QualityStepName(int step) {
    static const char* const NAMES[QUALITY_STEPS] = {
        "full",         "no-multisampling", "half-size-liquid",    "simple-shadows", "no-bloom",
        "smaller-view", "small-view",       "fewer-liquid-passes", "smallest-view"};
    return step >= 0 && step < QUALITY_STEPS ? NAMES[step] : "?";
}

void Renderer::SetQualityStep(int step) {
    if (fullQualityOnly_) return;
    // A step asked for explicitly may be better than the device's usual best.
    budget_.SetRange(std::clamp(step, 0, deviceBestStep()), QUALITY_STEPS - 1);
    budget_.Reset(step);
    qualityStep_ = budget_.step();
}

void Renderer::UseFullQuality(bool only) {
    fullQualityOnly_ = only;
    if (!only) return;
    adaptive_ = false;
    qualityStep_ = 0;
}

void Renderer::SetAdaptiveQuality(bool on) {
    adaptive_ = on && !fullQualityOnly_;
}

void Renderer::ReportFrameTime(double milliseconds) {
    if (adaptive_) qualityStep_ = budget_.Report(milliseconds);
}

void Renderer::ApplyQuality() {
    const int step = fullQualityOnly_ ? 0 : std::clamp(qualityStep_, 0, QUALITY_STEPS - 1);
    auto from = [step](QualityStep s) { return step >= static_cast<int>(s); };
    Quality& q = quality_;
    q.msaaSamples = from(QualityStep::NoMultisampling) ? 1 : settings_.msaaSamples;
    q.viewScale = from(QualityStep::SmallestView)  ? 0.4f
                  : from(QualityStep::SmallView)   ? 0.5f
                  : from(QualityStep::SmallerView) ? 0.75f
                                                   : 1.0f;
    // A view drawn smaller is smoothed by its scaling up already.
    q.smoothEdges = q.msaaSamples <= 1 && q.viewScale == 1.0f;
    q.fluidResolution = settings_.fluidResolution * (from(QualityStep::HalfSizeLiquid) ? 0.5f : 1.0f);
    q.softShadows = !from(QualityStep::SimpleShadows);
    q.shadowMapSize = std::max(64, settings_.shadowMapSize / (q.softShadows ? 1 : 2));
    q.bloom = !from(QualityStep::NoBloom);
    q.smoothingRounds =
        from(QualityStep::FewerLiquidPasses) ? SMOOTHING_ITERATIONS - 1 : SMOOTHING_ITERATIONS;
}

namespace {
// The surfaces' program's switches, bit by bit (the LIT_* names in LIT_FS).
enum LitFeature : unsigned {
    LIT_UNLIT = 1u << 0,
    LIT_TEXTURED = 1u << 1,
    LIT_ICE = 1u << 2,
    LIT_SHADOWS = 1u << 3,
    LIT_SOFT_SHADOWS = 1u << 4,
};
// The last pass's (FINAL_FS) and the canvas's (CANVAS_FS).
enum FinalFeature : unsigned { FINAL_SMOOTH_EDGES = 1u << 0, FINAL_BLOOM = 1u << 1, FINAL_GRADE = 1u << 2 };
enum CanvasFeature : unsigned { CANVAS_TEXTURED = 1u << 0 };

std::vector<unsigned> LitVariantsUsed() {
    std::vector<unsigned> masks = {LIT_UNLIT, LIT_UNLIT | LIT_TEXTURED};
    for (unsigned texture : {0u, unsigned{LIT_TEXTURED}})
        for (unsigned ice : {0u, unsigned{LIT_ICE}})
            for (unsigned shadows : {0u, unsigned{LIT_SHADOWS}, LIT_SHADOWS | LIT_SOFT_SHADOWS})
                masks.push_back(texture | ice | shadows);
    return masks;
}
}  // namespace

Renderer::Renderer(RendererSettings settings)
    : settings_(settings),
      lit_("lit", shaders::MESH_VS, shaders::LIT_FS,
           {"LIT_UNLIT", "LIT_TEXTURED", "LIT_ICE", "LIT_SHADOWS", "LIT_SOFT_SHADOWS"}, LitVariantsUsed()),
      final_("final", shaders::FULLSCREEN_VS, shaders::FINAL_FS,
             {"FINAL_SMOOTH_EDGES", "FINAL_BLOOM", "FINAL_GRADE"},
             {0, FINAL_GRADE, FINAL_GRADE | FINAL_BLOOM, FINAL_SMOOTH_EDGES, FINAL_SMOOTH_EDGES | FINAL_GRADE,
              FINAL_SMOOTH_EDGES | FINAL_GRADE | FINAL_BLOOM}),
      canvas_("canvas", shaders::CANVAS_VS, shaders::CANVAS_FS, {"CANVAS_TEXTURED"}, {0, CANVAS_TEXTURED}),
      fluidSmooth_("fluid smoothing", shaders::FULLSCREEN_VS, shaders::FLUID_SMOOTH_FS, {"SMOOTH_THICKNESS"},
                   {0, 1}) {}

Renderer::~Renderer() {
    Uninstall();
    if (!initialized_) return;
    // GL objects are freed while the context is still current (the host destroys the renderer
    // before the context).
    glDeleteQueries(1, &fluidShownQuery_);
    GLuint vaos[] = {emptyVao_, fluidVao_, billboardVao_, canvasVao_};
    glDeleteVertexArrays(4, vaos);
    GLuint buffers[] = {fluidPositions_, fluidColors_, billboardVbo_, quadIbo_, canvasVbo_};
    glDeleteBuffers(5, buffers);
    GLuint shadowFbos[] = {shadowFbo_, stillShadowFbo_};
    glDeleteFramebuffers(2, shadowFbos);
    GLuint shadowMaps[] = {shadowDepth_, stillShadowDepth_};
    glDeleteTextures(2, shadowMaps);
    targetEntries_.clear();
    screenTargets_.Release();
    bloom_.Release();
    meshes_.Clear();
    textures_.Clear();
}

void Renderer::Install() {
    installed_ = true;
    // Frames run while uninstalled changed the scene without drawing it.
    Invalidate();
    Runtime::AddSystem(FrameStage::Render, "Render", [this] { RenderFrame(); });
}

void Renderer::Uninstall() {
    if (installed_) Runtime::RemoveSystem("Render");
    installed_ = false;
}

bool Renderer::BuildPrograms(std::string& error) {
    using namespace shaders;
    if (!lit_.BuildAll(error) || !final_.BuildAll(error) || !canvas_.BuildAll(error) ||
        !shadow_.Build("shadow", SHADOW_VS, EMPTY_FS, error) ||
        !fluidDepth_.Build("fluid depth", FLUID_SPRITE_VS, FLUID_DEPTH_FS, error) ||
        !fluidThickness_.Build("fluid thickness", FLUID_SPRITE_VS, FLUID_THICKNESS_FS, error) ||
        !fluidSmooth_.BuildAll(error) ||
        !fluidDownsample_.Build("fluid depth at half size", FULLSCREEN_VS, FLUID_DOWNSAMPLE_FS, error) ||
        !fluidNormal_.Build("fluid normals", FULLSCREEN_VS, FLUID_NORMAL_FS, error) ||
        !fluidComposite_.Build("fluid surface", FULLSCREEN_VS, FLUID_COMPOSITE_FS, error) ||
        !billboard_.Build("billboard", BILLBOARD_VS, BILLBOARD_FS, error) ||
        !bright_.Build("bloom bright pass", FULLSCREEN_VS, BRIGHT_FS, error) ||
        !blur_.Build("bloom blur", FULLSCREEN_VS, BLUR_FS, error))
        return false;
    litUniforms_.assign(
        lit_.masks().empty() ? 0 : *std::max_element(lit_.masks().begin(), lit_.masks().end()) + 1,
        LitUniforms{});
    litPassOf_.assign(litUniforms_.size(), 0);
    for (unsigned mask : lit_.masks())
        FindLitUniforms(*lit_.Get(mask), litUniforms_[mask]);
    return true;
}

void Renderer::FindLitUniforms(const ShaderProgram& lit, LitUniforms& u) {
    u.model = lit.Uniform("uModel");
    u.viewProj = lit.Uniform("uViewProj");
    u.normalMatrix = lit.Uniform("uNormalMatrix");
    u.texOffset = lit.Uniform("uTexOffset");
    u.planar = lit.Uniform("uPlanar");
    u.color = lit.Uniform("uColor");
    u.mainTex = lit.Uniform("uMainTex");
    u.cameraPos = lit.Uniform("uCameraPos");
    u.lightCount = lit.Uniform("uLightCount");
    u.lightVec = lit.Uniform("uLightVec");
    u.lightColor = lit.Uniform("uLightColor");
    u.ambientSky = lit.Uniform("uAmbientSky");
    u.ambientGround = lit.Uniform("uAmbientGround");
    u.surface = lit.Uniform("uSurface");
    u.shadowMap = lit.Uniform("uShadowMap");
    u.shadowMatrix = lit.Uniform("uShadowMatrix");
    u.shadowParams = lit.Uniform("uShadowParams");
    u.ice = lit.Uniform("uIce");
    u.iceShape = lit.Uniform("uIceShape");
    u.asSet = lit.Uniform("uAsSet");
}

bool Renderer::Initialize(std::string& error) {
    if (initialized_) return true;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::strstr(version, "OpenGL ES 3") == nullptr) {
        error =
            std::string("renderer: an OpenGL ES 3 context is needed, got ") + (version ? version : "none");
        return false;
    }
    if (!BuildPrograms(error)) return false;
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && (std::strcmp(e, "GL_EXT_color_buffer_half_float") == 0 ||
                  std::strcmp(e, "GL_EXT_color_buffer_float") == 0))
            halfFloatColor_ = true;
    }
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    settings_.msaaSamples = std::clamp(settings_.msaaSamples, 1, std::max(1, static_cast<int>(maxSamples)));
    const char* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    softwareDriver_ = IsSoftwareRasteriser(glRenderer ? glRenderer : "");
    budget_.SetRange(deviceBestStep(), QUALITY_STEPS - 1);
    budget_.Reset(deviceBestStep());
    qualityStep_ = fullQualityOnly_ ? 0 : deviceBestStep();

    textures_.Initialize();
    glGenVertexArrays(1, &emptyVao_);
    glGenQueries(1, &fluidShownQuery_);

    // Shadow map: a depth texture compared in the shader with hardware filtering.
    shadowMapAllocated_ = std::max(64, settings_.shadowMapSize);
    if (!MakeShadowMap(shadowDepth_, shadowFbo_, error) ||
        !MakeShadowMap(stillShadowDepth_, stillShadowFbo_, error))
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Fluid instances: positions and colours in two streams, one quad per particle.
    glGenVertexArrays(1, &fluidVao_);
    glGenBuffers(1, &fluidPositions_);
    glGenBuffers(1, &fluidColors_);
    glBindVertexArray(fluidVao_);
    glBindBuffer(GL_ARRAY_BUFFER, fluidPositions_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
    glVertexAttribDivisor(0, 1);
    glBindBuffer(GL_ARRAY_BUFFER, fluidColors_);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Color), nullptr);
    glVertexAttribDivisor(1, 1);

    // Billboards and canvas: streamed quads sharing one index buffer.
    glGenBuffers(1, &quadIbo_);
    glGenVertexArrays(1, &billboardVao_);
    glGenBuffers(1, &billboardVbo_);
    glBindVertexArray(billboardVao_);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    constexpr GLsizei bStride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, bStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, bStride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, bStride, reinterpret_cast<void*>(5 * sizeof(float)));

    glGenVertexArrays(1, &canvasVao_);
    glGenBuffers(1, &canvasVbo_);
    glBindVertexArray(canvasVao_);
    glBindBuffer(GL_ARRAY_BUFFER, canvasVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    constexpr GLsizei cStride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, cStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, cStride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, cStride, reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);

    std::string problem = gl::TakeErrors();
    if (!problem.empty()) {
        error = "renderer: set-up failed: " + problem;
        return false;
    }
    initialized_ = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Off-screen camera targets

Renderer::TargetEntry& Renderer::TargetFor(const Camera& camera) {
    for (auto& e : targetEntries_)
        if (e.camera.Get() == &camera) return e;
    TargetEntry& e = targetEntries_.emplace_back();
    e.camera = Handle<Camera>(&camera);
    e.texture =
        std::make_shared<Texture2D>(std::max(1, camera.pixelWidth()), std::max(1, camera.pixelHeight()));
    e.texture->name = "CameraTarget";
    e.targets = std::make_unique<RenderTargets>();
    return e;
}

std::shared_ptr<Texture2D> Renderer::TargetTexture(const Camera& camera) {
    return TargetFor(camera).texture;
}

GLuint Renderer::TargetGlTexture(const Camera& camera) const {
    for (const auto& e : targetEntries_)
        if (e.camera.Get() == &camera) return e.targets->sceneColor;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The frame

void Renderer::RenderFrame() {
    if (!initialized_) return;
    const auto start = std::chrono::steady_clock::now();
    stats_ = {};
    if (++frame_ % GC_INTERVAL_FRAMES == 0) GarbageCollect();
    ApplyQuality();
    const int screenW = Screen::width(), screenH = Screen::height();
    // The 3D view's buffers: the screen's size, or less at the smaller-view steps.
    const int viewW =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(screenW) * quality_.viewScale)));
    const int viewH =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(screenH) * quality_.viewScale)));

    CollectLights();
    targetCameras_.clear();
    screenCameras_.clear();
    for (Camera* c : Camera::allCameras()) {
        if (c->targetWidth > 0 && c->targetHeight > 0)
            targetCameras_.push_back(c);
        else
            screenCameras_.push_back(c);
    }

    // Every screen camera covers the whole view: one that clears the colour paints over all the
    // cameras before it, which therefore are not drawn at all.
    size_t firstScreenCamera = 0;
    for (size_t i = 0; i < screenCameras_.size(); ++i)
        if (screenCameras_[i]->clearColor) firstScreenCamera = i;
    GatherFrameInputs(firstScreenCamera);
    if (skipUnchanged_) {
        BuildFrameKey(screenW, screenH, firstScreenCamera);
        if (frameKey_ == drawnKey_) {
            stats_.drawn = false;
            stats_.cpuMilliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            return;
        }
        drawnKey_.swap(frameKey_);
    }

    glFrontFace(GL_CW);  // clockwise triangles face the viewer (left-handed convention)
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    for (Camera* camera : targetCameras_) {
        TargetEntry& e = TargetFor(*camera);
        if (!e.targets->Ensure(camera->targetWidth, camera->targetHeight, quality_.msaaSamples,
                               quality_.fluidResolution, halfFloatColor_, lastError_)) {
            Log::Error(lastError_);
            continue;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, e.targets->opaqueFbo());
        glViewport(0, 0, e.targets->width, e.targets->height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        RenderCamera(*camera, *e.targets, true, true);
        std::shared_ptr<Texture2D> shown = targetResolver_ ? targetResolver_(*camera) : nullptr;
        if (!shown) shown = e.texture;
        if (e.bound != shown) {
            if (e.bound) textures_.UnbindExternal(e.bound.get());
            e.bound = shown;
        }
        textures_.BindExternal(shown, e.targets->sceneColor);
        ++stats_.cameras;
    }

    bool postOn = false;
    float exposure = 1.0f;
    bool drewScene = false;
    if (!screenCameras_.empty()) {
        screenTargets_.hdrColor = true;
        if (screenTargets_.Ensure(viewW, viewH, quality_.msaaSamples, quality_.fluidResolution,
                                  halfFloatColor_, lastError_)) {
            // The first camera drawn clears colour and depth itself when it clears its colour.
            if (!screenCameras_[firstScreenCamera]->clearColor) {
                glBindFramebuffer(GL_FRAMEBUFFER, screenTargets_.opaqueFbo());
                glViewport(0, 0, viewW, viewH);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            }
            const Camera* mainCamera = screenCameras_.front();
            for (const Camera* c : screenCameras_)
                if (c->gameObject()->tag == MAIN_CAMERA_TAG) mainCamera = c;
            screenExposure_ = mainCamera->exposure;
            const size_t first = firstScreenCamera;
            for (size_t i = first; i < screenCameras_.size(); ++i) {
                // Only the first camera is multisampled: later ones draw over the resolved picture.
                RenderCamera(*screenCameras_[i], screenTargets_, i == first, i == first);
                ++stats_.cameras;
            }
            postOn = mainCamera->postProcessing;
            exposure = screenExposure_;
            drewScene = true;
        } else {
            Log::Error(lastError_);
        }
    }
    if (drewScene) {
        PostProcessToScreen(screenTargets_, postOn, exposure, screenW, screenH);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screenW, screenH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    DrawCanvas(screenW, screenH);

    glBindVertexArray(0);
    glUseProgram(0);
    stats_.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Renderer::GarbageCollect() {
    meshes_.Collect();
    // Casters not seen for a while (destroyed, hidden) are forgotten.
    std::erase_if(casterPlaces_,
                  [this](const auto& entry) { return frame_ - entry.second.frame > GC_INTERVAL_FRAMES; });
    std::erase_if(opaqueSeen_,
                  [this](const auto& entry) { return frame_ - entry.second.frame > GC_INTERVAL_FRAMES; });
    textures_.Collect();
    for (auto it = targetEntries_.begin(); it != targetEntries_.end();) {
        if (!it->camera) {
            if (it->bound) textures_.UnbindExternal(it->bound.get());
            it = targetEntries_.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::CollectLights() {
    lights_ = {};
    // The first shadowed directional light goes first: it owns the shadow map.
    const Light* chosen[MAX_LIGHTS] = {};
    int count = 0;
    auto all = Light::allLights();
    for (const Light* l : all)
        if (l->type == Light::Type::Directional && l->shadows && count == 0) chosen[count++] = l;
    const bool noShadowLight = count == 0;
    for (const Light* l : all) {
        if (count >= MAX_LIGHTS) break;
        if (count > 0 && l == chosen[0]) continue;
        chosen[count++] = l;
    }
    for (int i = 0; i < count; ++i) {
        const Light* l = chosen[i];
        Transform* t = l->transform();
        float* v = &lights_.vec[i * 4];
        float* c = &lights_.color[i * 4];
        if (l->type == Light::Type::Directional) {
            Vector3 towards = -t->forward();
            v[0] = towards.x, v[1] = towards.y, v[2] = towards.z, v[3] = 0;
        } else {
            Vector3 p = t->position();
            v[0] = p.x, v[1] = p.y, v[2] = p.z, v[3] = 1;
        }
        c[0] = l->color.r * l->intensity, c[1] = l->color.g * l->intensity, c[2] = l->color.b * l->intensity;
        c[3] = l->range;
    }
    lights_.count = count;
    if (count > 0 && !noShadowLight) {
        lights_.shadowLight = 0;
        lights_.shadowCaster = chosen[0];
    }
}

void Renderer::CollectItems(const Camera& camera, const Matrix4x4& viewProj, Vector3 cameraPos,
                            int targetHeight) {
    // Target pixels per world unit at distance 1, for the coarse copies (0: none). Never at full
    // quality only, so screenshots show every mesh as it is.
    const float coarseCellPx = fullQualityOnly_
                                   ? 0.0f
                                   : static_cast<float>(targetHeight) /
                                         (2.0f * std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f));
    opaque_.clear();
    transparentMeshes_.clear();
    transparent_.clear();
    casters_.clear();
    effects_.clear();
    const rendermath::Frustum frustum(viewProj);
    const uint32_t mask = camera.cullingMask;
    for (Scene* scene : {SceneManager::persistentScene(), SceneManager::activeScene()}) {
        if (!scene) continue;
        for (const auto& object : scene->objects()) {
            GameObject* go = object.get();
            if (go->layer < 0 || go->layer > 31 || !(mask & (1u << go->layer))) continue;
            bool active = false, checked = false;
            for (const auto& component : go->components()) {
                auto* r = dynamic_cast<MeshRenderer*>(component.get());
                if (!r || !r->enabled || !r->mesh) continue;
                if (!checked) {
                    active = go->activeInHierarchy();
                    checked = true;
                }
                if (!active) break;
                const GpuMesh* mesh = meshes_.Get(r->mesh);
                if (!mesh) continue;
                DrawItem item;
                item.mesh = mesh;
                item.model = go->transform()->localToWorldMatrix();
                item.mirrored = rendermath::Determinant3(item.model) < 0;
                item.castShadows = r->castShadows;
                item.source = r;
                Vector3 center = item.model.MultiplyPoint3x4(mesh->bounds.center());
                Vector3 ext = mesh->bounds.size() * 0.5f;
                Vector3 ax = item.model.MultiplyVector({ext.x, 0, 0}),
                        ay = item.model.MultiplyVector({0, ext.y, 0}),
                        az = item.model.MultiplyVector({0, 0, ext.z});
                float radius = ax.Magnitude() + ay.Magnitude() + az.Magnitude();
                item.center = center;
                item.radius = radius;
                bool visible = frustum.SphereVisible(center, radius);
                item.distance = (center - cameraPos).Magnitude();
                const size_t subCount = std::min(mesh->subMeshes.size(), r->sharedMaterials.size());
                for (size_t s = 0; s < subCount; ++s) {
                    const Material* m = r->sharedMaterials[s].get();
                    if (!m || mesh->subMeshes[s].count == 0) continue;
                    item.material = m;
                    item.subMesh = static_cast<int>(s);
                    if (IsTransparent(*m)) {
                        if (!visible) continue;
                        transparent_.push_back(
                            {item.distance, 0, static_cast<int>(transparentMeshes_.size())});
                        transparentMeshes_.push_back(item);
                    } else {
                        if (item.castShadows) casters_.push_back(item);
                        if (visible) opaque_.push_back(item);
                        if (visible && coarseCellPx > 0) {
                            // Small on the screen: the coarse copy, when its cells cover at most
                            // about a pixel (its faults are a cell in size).
                            const float cellWorld =
                                std::max({ax.Magnitude(), ay.Magnitude(), az.Magnitude()}) * 2.0f /
                                static_cast<float>(GpuMeshCache::COARSE_CELLS);
                            const float cellPx = cellWorld * coarseCellPx / std::max(item.distance, 1e-3f);
                            if (cellPx <= COARSE_CELL_PIXELS)
                                if (const GpuMesh* coarse = meshes_.Coarse(*mesh))
                                    opaque_.back().mesh = coarse;
                        }
                    }
                }
            }
        }
    }
    for (const ParticleEffect* e : ParticleEffect::All()) {
        if (e->particleCount() == 0) continue;
        const GameObject* go = e->gameObject();
        if (go->layer < 0 || go->layer > 31 || !(mask & (1u << go->layer))) continue;
        float d = (e->transform()->position() - cameraPos).Magnitude() - e->sortingFudge;
        transparent_.push_back({d, 1, static_cast<int>(effects_.size())});
        effects_.push_back(e);
    }
    // Opaque front to back (cheaper: hidden pixels fail the depth test early); the rest back to front.
    std::sort(opaque_.begin(), opaque_.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
    // std::sort with a tie-break rather than stable_sort, which would allocate a buffer every frame.
    std::sort(transparent_.begin(), transparent_.end(),
              [](const TransparentItem& a, const TransparentItem& b) {
                  if (a.distance != b.distance) return a.distance > b.distance;
                  return a.kind != b.kind ? a.kind < b.kind : a.index < b.index;
              });
}

bool Renderer::MakeShadowMap(GLuint& texture, GLuint& fbo, std::string& error) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowMapAllocated_, shadowMapAllocated_, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "renderer: the shadow map framebuffer is incomplete";
        return false;
    }
    return true;
}

void Renderer::DrawCasters(GLuint fbo, const std::vector<const DrawItem*>& casters,
                           const Matrix4x4& lightViewProj, bool clear) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, shadowMapAllocated_, shadowMapAllocated_);
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
    if (casters.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadow_.Use();
    glUniformMatrix4fv(shadow_.Uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    const GLint modelLoc = shadow_.Uniform("uModel");
    for (const DrawItem* item : casters) {
        glUniformMatrix4fv(modelLoc, 1, GL_FALSE, item->model.m);
        glBindVertexArray(item->mesh->vao);
        const auto& range = item->mesh->subMeshes[static_cast<size_t>(item->subMesh)];
        glDrawElements(GL_TRIANGLES, range.count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(range.offset) * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::RenderShadowMap(const Camera& camera) {
    shadowValid_ = false;
    movingReach_.clear();
    if (lights_.shadowLight < 0 || casters_.empty() || settings_.shadowStrength <= 0) return;
    const Light* light = lights_.shadowCaster;
    if (!light) return;

    // Fit a sphere round the part of the view that gets shadows; a sphere does not change with
    // the camera's turn, and snapping to whole texels keeps edges from crawling when it moves.
    Transform* ct = camera.transform();
    const float n = camera.nearClipPlane, f = std::min(camera.farClipPlane, settings_.shadowDistance);
    const float ty = std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f), tx = ty * camera.aspect();
    Vector3 corners[8];
    int k = 0;
    for (float d : {n, f})
        for (float sy : {-1.0f, 1.0f})
            for (float sx : {-1.0f, 1.0f})
                corners[k++] = ct->TransformPoint({sx * tx * d, sy * ty * d, d});
    Vector3 center{};
    for (const Vector3& c : corners)
        center += c;
    center /= 8.0f;
    float radius = 0;
    for (const Vector3& c : corners)
        radius = std::max(radius, (c - center).Magnitude());
    const int size = quality_.shadowMapSize;
    if (size != shadowMapAllocated_) {
        // A quality step changed the map's size: new storage for the same textures (not per frame).
        for (GLuint texture : {shadowDepth_, stillShadowDepth_}) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_INT, nullptr);
        }
        shadowMapAllocated_ = size;
        drawnStillKey_.clear();
    }
    const float texel = 2 * radius / static_cast<float>(size);

    Matrix4x4 lightView = RotationMatrix(light->transform()->rotation()).Inverse();
    Vector3 lc = lightView.MultiplyPoint3x4(center);
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    // Things up to two radii towards the light still cast into the view.
    Matrix4x4 proj = rendermath::Orthographic(radius, radius, lc.z - radius * 3, lc.z + radius);
    Matrix4x4 shift = Matrix4x4::TRS({-lc.x, -lc.y, 0}, Quaternion::identity(), Vector3::one());
    Matrix4x4 lightViewProj = proj * shift * lightView;
    Matrix4x4 bias = Matrix4x4::TRS({0.5f, 0.5f, 0.5f}, Quaternion::identity(), {0.5f, 0.5f, 0.5f});
    shadowMatrix_ = bias * lightViewProj;

    // Casters that hold still from one frame to the next are drawn into a map of their own, kept
    // while the light view and they stay as they are; the casters that moved are drawn each frame
    // over a copy of it. A customer's idle motion then redraws the customer, not the whole shop.
    // Whatever is taken as still, the kept map is redrawn whenever its key (the light view and
    // every still caster's mesh and place) differs from the one it was drawn from, so the picture
    // never depends on the guess.
    const rendermath::Frustum lightVolume(lightViewProj);
    stillCasters_.clear();
    movingCasters_.clear();
    stillKey_.clear();
    stillKey_.insert(stillKey_.end(), lightViewProj.m, lightViewProj.m + 16);
    stillKey_.push_back(static_cast<float>(size));
    for (const DrawItem& item : casters_) {
        // A caster outside the light's box draws nothing into the map.
        if (!lightVolume.SphereVisible(item.center, item.radius)) continue;
        // With one tap a caster a few texels across throws a smudge no one can make out (a
        // sprinkle); left out, it neither costs its draws nor makes the still map churn as it lands.
        if (!quality_.softShadows && item.radius < SMALL_CASTER_TEXELS * texel) continue;
        CasterPlace place{item.mesh->vao, item.mesh->version,
                          item.mesh->subMeshes[static_cast<size_t>(item.subMesh)].count, item.model, frame_};
        CasterPlace& seen = casterPlaces_[{item.source, item.subMesh}];
        const bool still = seen.SamePlace(place);
        seen = place;
        if (!still) {
            movingCasters_.push_back(&item);
            continue;
        }
        stillCasters_.push_back(&item);
        const float ids[3] = {static_cast<float>(place.vao), static_cast<float>(place.version),
                              static_cast<float>(place.count)};
        stillKey_.insert(stillKey_.end(), ids, ids + 3);
        stillKey_.insert(stillKey_.end(), item.model.m, item.model.m + 16);
    }
    if (stillKey_ != drawnStillKey_) {
        DrawCasters(stillShadowFbo_, stillCasters_, lightViewProj, true);
        drawnStillKey_.swap(stillKey_);
        ++stillShadowDraws_;
    }
    // A surface reads the map up to 1.3 * 60 map texels' width off itself along its normal (see
    // ShadowFactor), and its soft taps and their filter reach 2.5 texels further.
    lightView_ = lightView;
    const float readReach = 78.0f / static_cast<float>(size) + 2.5f * texel;
    for (const DrawItem* item : movingCasters_) {
        const Vector3 c = lightView.MultiplyPoint3x4(item->center);
        movingReach_.push_back({c.x, c.y, item->radius + readReach * 1.25f});
    }
    if (movingCasters_.empty()) {
        shadowShown_ = stillShadowDepth_;
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillShadowFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
        glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        DrawCasters(shadowFbo_, movingCasters_, lightViewProj, false);
        shadowShown_ = shadowDepth_;
    }
    shadowValid_ = true;
}

unsigned Renderer::LitVariant(const Material& m, GLuint texture) const {
    // Untextured surfaces skip the read of the white texture, which would change nothing.
    unsigned variant = texture != textures_.white() ? LIT_TEXTURED : 0u;
    if (m.shader == "Unlit") return variant | LIT_UNLIT;
    if (FloatOr(m, PROP_ICE, 0) > 0) variant |= LIT_ICE;
    if (shadowValid_) variant |= quality_.softShadows ? LIT_SHADOWS | LIT_SOFT_SHADOWS : LIT_SHADOWS;
    return variant;
}

void Renderer::BeginLitPass(const LitPassSettings& settings) {
    litPassSettings_ = settings;
    ++litPass_;
    litInUse_ = NO_LIT_VARIANT;
}

const Renderer::LitUniforms& Renderer::UseLit(unsigned variant) {
    const LitUniforms& u = litUniforms_[variant];
    if (litInUse_ != variant) {
        lit_.Get(variant)->Use();
        litInUse_ = variant;
    }
    if (litPassOf_[variant] == litPass_) return u;
    litPassOf_[variant] = litPass_;
    const LitPassSettings& p = litPassSettings_;
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, p.viewProj.m);
    glUniform3f(u.cameraPos, p.cameraPos.x, p.cameraPos.y, p.cameraPos.z);
    glUniform1i(u.lightCount, lights_.count);
    glUniform4fv(u.lightVec, MAX_LIGHTS, lights_.vec);
    glUniform4fv(u.lightColor, MAX_LIGHTS, lights_.color);
    glUniform3f(u.ambientSky, settings_.ambientSky.r, settings_.ambientSky.g, settings_.ambientSky.b);
    glUniform3f(u.ambientGround, settings_.ambientGround.r, settings_.ambientGround.g,
                settings_.ambientGround.b);
    glUniform1i(u.mainTex, 0);
    glUniform1i(u.shadowMap, 1);
    glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, shadowMatrix_.m);
    glUniform3f(u.asSet, settings_.toneKnee, settings_.toneWhite, p.asSetExposure);
    glUniform4f(u.shadowParams, settings_.shadowStrength, 1.0f / static_cast<float>(quality_.shadowMapSize),
                0.0008f, static_cast<float>(std::max(0, lights_.shadowLight)));
    return u;
}

void Renderer::BindMaterialUniforms(const Material& m, const LitUniforms& u, GLuint texture) {
    Color c = m.GetColor(PROP_COLOR);
    glUniform4f(u.color, c.r, c.g, c.b, c.a);
    glBindTexture(GL_TEXTURE_2D, texture);
    Vector2 off = m.GetTextureOffset(PROP_MAIN_TEX);
    glUniform2f(u.texOffset, off.x, off.y);
    glUniform2f(u.planar, FloatOr(m, PROP_TEXTURE_SCALE, 0), FloatOr(m, PROP_Z_SCALE, 1));
    glUniform4f(u.surface, FloatOr(m, PROP_GLOSS, DEFAULT_GLOSS), m.shader == "Unlit" ? 1.0f : 0.0f,
                FloatOr(m, PROP_EMISSION, 0), IsTransparent(m) ? 0.0f : 1.0f);
    glUniform2f(u.ice, FloatOr(m, PROP_ICE, 0), FloatOr(m, PROP_FROST, 0));
}

void Renderer::DrawMeshItem(const DrawItem& item) {
    const Material& m = *item.material;
    // On unit 0: a texture's first upload binds it to the active unit, and unit 1 holds the shadow map.
    glActiveTexture(GL_TEXTURE0);
    const GLuint texture = textures_.Get(m.GetTexture(PROP_MAIN_TEX));
    const LitUniforms& u = UseLit(LitVariant(m, texture));
    if (FloatOr(m, PROP_CULL, 1) == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    glFrontFace(item.mirrored ? GL_CCW : GL_CW);
    glUniformMatrix4fv(u.model, 1, GL_FALSE, item.model.m);
    float nm[9];
    rendermath::NormalMatrix(item.model, nm);
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, nm);
    BindMaterialUniforms(m, u, texture);
    if (FloatOr(m, PROP_ICE, 0) > 0) {
        const Vector3 middle = item.mesh->bounds.center(), size = item.mesh->bounds.size();
        glUniform4f(u.iceShape, middle.x, middle.y, middle.z, 0.5f * std::max(size.x, size.y));
    }
    glBindVertexArray(item.mesh->vao);
    const auto& range = item.mesh->subMeshes[static_cast<size_t>(item.subMesh)];
    glDrawElements(GL_TRIANGLES, range.count, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(range.offset) * sizeof(uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += range.count / 3;
}

void Renderer::RenderCamera(const Camera& camera, RenderTargets& targets, bool firstOnTargets, bool useMsaa) {
    const Matrix4x4 view = camera.worldToCameraMatrix();
    const Matrix4x4 proj = camera.projectionMatrix();
    const Matrix4x4 viewProj = proj * view;
    const Vector3 cameraPos = camera.transform()->position();
    CollectItems(camera, viewProj, cameraPos, targets.height);
    RenderShadowMap(camera);

    // Opaque pass.
    glBindFramebuffer(GL_FRAMEBUFFER, useMsaa ? targets.opaqueFbo() : targets.sceneFbo);
    glViewport(0, 0, targets.width, targets.height);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLbitfield clear = GL_DEPTH_BUFFER_BIT;
    if (camera.clearColor) {
        // The screen view's backdrop shows as it is set, through the exposure and the tone map.
        const Color bg = &targets == &screenTargets_
                             ? tonemap::Unapply(camera.backgroundColor, screenExposure_, settings_.toneKnee,
                                                settings_.toneWhite)
                             : camera.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    glClear(clear);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowShown_);
    // The screen view is exposed and tone mapped in the last pass; a camera's own picture is not.
    BeginLitPass({viewProj, cameraPos, &targets == &screenTargets_ ? screenExposure_ : 0.0f});
    // Not with cameras drawing into textures: a surface showing one changes with no change of its own.
    const bool keep = settings_.keepStillPicture && !fullQualityOnly_ && &targets == &screenTargets_ &&
                      firstOnTargets && targets.msaaFbo == 0 && targetCameras_.empty();
    DrawOpaqueItems(targets, keep, camera.clearColor, camera.backgroundColor);

    if (useMsaa) targets.Resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, targets.sceneFbo);

    if (fluidProvider_) DrawFluid(camera, targets, view, proj);

    // Transparent meshes and billboards, back to front, reading but not writing depth.
    if (transparent_.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, targets.sceneFbo);
    glViewport(0, 0, targets.width, targets.height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    const Matrix4x4 camRot = RotationMatrix(camera.transform()->rotation());
    const Vector3 camRight = camRot.MultiplyVector(Vector3::right()),
                  camUp = camRot.MultiplyVector(Vector3::up());
    int program = -1;
    litInUse_ = NO_LIT_VARIANT;  // the liquid used programs of its own
    for (const TransparentItem& t : transparent_) {
        if (t.kind == 0) {
            const DrawItem& item = transparentMeshes_[static_cast<size_t>(t.index)];
            if (program != 0) {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, shadowShown_);
                program = 0;
            }
            if (item.material->blend == BlendMode::Additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            DrawMeshItem(item);
        } else {
            if (program != 1) {
                billboard_.Use();
                litInUse_ = NO_LIT_VARIANT;
                glUniformMatrix4fv(billboard_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
                glUniform1i(billboard_.Uniform("uTexture"), 0);
                glDisable(GL_CULL_FACE);
                program = 1;
            }
            DrawBillboards(*effects_[static_cast<size_t>(t.index)], viewProj, camRight, camUp);
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// ---------------------------------------------------------------------------------------------
// Liquid. Every stage but the last works in the liquid's own buffers, and only inside the
// rectangle the particles cover, grown by what the smoothing spreads. The stages, in order:
//   FindFluidBounds           the particles to draw and the rectangle they can reach;
//   DrawSphereDepth           the nearest sphere surface per pixel, as linear depth, where it lies
//                             in front of the scene: where the liquid is and where it is hidden;
//   SumColourAndThickness     at half that size from here on: colour and thickness, summed over
//                             every sphere in front of the scene;
//   HalveSphereDepth          the spheres' depth brought down to half size;
//   SmoothSurface             depth, colour and thickness smoothed together, horizontal then
//                             vertical, SMOOTHING_ITERATIONS times (see FLUID_SMOOTH_FS): the
//                             spheres melt into one surface, the seams between colours and the
//                             outline soften; the width is settings.fluidSmoothing drawn radii, as
//                             seen at each pixel's depth;
//   BuildSurfaceNormals       the surface's normals from the smoothed depth;
//   ShadeSurfaceOverScene     the surface, lit, over the scene at the target's own pixels, each
//                             tested against the scene's depth again (the target may have more
//                             pixels than the liquid's buffers), so that no solid thing in front of
//                             the liquid is painted over at its edges.

namespace {
/// Rectangle of texels: [x0, x1) by [y0, y1).
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    /// This rectangle in a buffer `sx` by `sy` times the size, within w x h: the texels it
    /// touches, or (`inner`) only those wholly inside it.
    TexelRect Scaled(float sx, float sy, int w, int h, bool inner = false) const {
        auto low = [inner](float v) { return static_cast<int>(inner ? std::ceil(v) : std::floor(v)); };
        auto high = [inner](float v) { return static_cast<int>(inner ? std::floor(v) : std::ceil(v)); };
        return {std::max(0, low(static_cast<float>(x0) * sx)), std::max(0, low(static_cast<float>(y0) * sy)),
                std::min(w, high(static_cast<float>(x1) * sx)),
                std::min(h, high(static_cast<float>(y1) * sy))};
    }
    void Scissor() const { glScissor(x0, y0, x1 - x0, y1 - y0); }
    /// First and last texel, (x, y, x, y), as the shaders' uRect takes them.
    void SetUniform(GLint location) const { glUniform4i(location, x0, y0, x1 - 1, y1 - 1); }
};
}  // namespace

/// What the liquid's stages of one camera's frame share.
struct Renderer::FluidFrame {
    Matrix4x4 view, proj;
    /// Every particle is drawn this much larger than the radius it comes with.
    float radiusScale = 1;
    float maxRadius = 0;  // the largest drawn radius
    size_t particles = 0;
    float farPlane = 0, nearPlane = 0;
    float depthA = 0, depthB = 0;  // linear view depth from a depth-buffer value (see the shaders)
    float tanHalfX = 0, tanHalfY = 0;
    /// The smoothing's rounds this frame, and each pass's width in drawn radii (settings'
    /// fluidSmoothing, widened when the quality step takes fewer rounds).
    int rounds = 1;
    float spread = 0;
    /// The full-size liquid buffers' rectangle this frame, and the half-size buffers'.
    TexelRect rect, half;
    /// A depth for the pixels without liquid, where the smoothing still spreads the thickness.
    float typicalDepth = 1;
};

bool Renderer::FindFluidBounds(const Camera& camera, const RenderTargets& targets, FluidFrame& f) {
    fluidBatches_.clear();
    fluidProvider_(camera, fluidBatches_);
    f.radiusScale = std::max(0.0f, settings_.fluidRadiusScale);
    f.particles = 0;
    f.maxRadius = 0;
    for (const auto& b : fluidBatches_)
        if (b.positions && b.count > 0 && b.radius > 0) {
            f.particles += b.count;
            f.maxRadius = std::max(f.maxRadius, b.radius * f.radiusScale);
        }
    if (f.particles == 0 || f.maxRadius <= 0) return false;
    stats_.fluidParticles += static_cast<int>(f.particles);

    f.farPlane = camera.farClipPlane, f.nearPlane = camera.nearClipPlane;
    f.depthA = (f.farPlane + f.nearPlane) / (f.farPlane - f.nearPlane);
    f.depthB = -2.0f * f.farPlane * f.nearPlane / (f.farPlane - f.nearPlane);
    f.tanHalfY = std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f);
    f.tanHalfX = f.tanHalfY * camera.aspect();
    // Fewer rounds spread as far with wider passes: n rounds of width w blur as one of w * sqrt(n).
    f.rounds = std::max(1, quality_.smoothingRounds);
    f.spread = std::max(0.0f, settings_.fluidSmoothing) *
               std::sqrt(static_cast<float>(SMOOTHING_ITERATIONS) / static_cast<float>(f.rounds));
    const int fw = targets.fluidWidth, fh = targets.fluidHeight;

    // Where the liquid can show: each sphere's square on the screen, grown by what the smoothing
    // spreads. A sphere reaching the near plane makes it the whole buffer.
    const float pixelsPerUnit = static_cast<float>(fh) / (2.0f * f.tanHalfY);  // at distance 1
    const float grow = 1.0f + 3.0f * f.spread * std::sqrt(static_cast<float>(f.rounds));
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    double depthSum = 0;
    bool whole = false;
    for (const auto& b : fluidBatches_) {
        if (!b.positions || b.count == 0 || b.radius <= 0 || whole) continue;
        const float radius = b.radius * f.radiusScale;
        for (size_t i = 0; i < b.count; ++i) {
            const Vector3 v = f.view.MultiplyPoint3x4(b.positions[i]);
            if (v.z < f.nearPlane + radius) {
                whole = true;
                break;
            }
            const float inv = 1.0f / v.z;
            const float x = (v.x * inv / f.tanHalfX * 0.5f + 0.5f) * static_cast<float>(fw);
            const float y = (v.y * inv / f.tanHalfY * 0.5f + 0.5f) * static_cast<float>(fh);
            const float reach = radius * pixelsPerUnit * inv * grow + 4.0f;
            minX = std::min(minX, x - reach);
            maxX = std::max(maxX, x + reach);
            minY = std::min(minY, y - reach);
            maxY = std::max(maxY, y + reach);
            depthSum += v.z;
        }
    }
    f.rect = {0, 0, fw, fh};
    if (!whole) {
        f.rect.x0 = std::max(0, static_cast<int>(std::floor(minX)));
        f.rect.y0 = std::max(0, static_cast<int>(std::floor(minY)));
        f.rect.x1 = std::min(fw, static_cast<int>(std::ceil(maxX)));
        f.rect.y1 = std::min(fh, static_cast<int>(std::ceil(maxY)));
        if (f.rect.empty()) return false;
    }
    f.half = f.rect.Scaled(0.5f, 0.5f, targets.fluidHalfWidth, targets.fluidHalfHeight);
    f.typicalDepth =
        whole ? std::max(f.nearPlane, 1.0f) : static_cast<float>(depthSum / static_cast<double>(f.particles));
    return true;
}

void Renderer::DrawFluidSprites(ShaderProgram& program, const FluidFrame& f, const RenderTargets& targets,
                                int w, int h) {
    program.Use();
    glUniformMatrix4fv(program.Uniform("uView"), 1, GL_FALSE, f.view.m);
    glUniformMatrix4fv(program.Uniform("uProj"), 1, GL_FALSE, f.proj.m);
    glUniform1f(program.Uniform("uFar"), f.farPlane);
    glUniform2f(program.Uniform("uInvSize"), 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
    glUniform2f(program.Uniform("uDepthParams"), f.depthB, f.depthA);
    glUniform1f(program.Uniform("uThicknessScale"), THICKNESS_SCALE);
    glUniform1i(program.Uniform("uSceneDepth"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targets.sceneDepth);
    const GLint radiusLoc = program.Uniform("uRadius");
    glBindVertexArray(fluidVao_);
    for (const auto& b : fluidBatches_) {
        if (!b.positions || b.count == 0 || b.radius <= 0) continue;
        glUniform1f(radiusLoc, b.radius * f.radiusScale);
        UploadStreaming(fluidPositions_, fluidPositionsCapacity_, b.positions, b.count * sizeof(Vector3));
        if (b.colors) {
            UploadStreaming(fluidColors_, fluidColorsCapacity_, b.colors, b.count * sizeof(Color));
            glEnableVertexAttribArray(1);
        } else {
            glDisableVertexAttribArray(1);
            glVertexAttrib4f(1, b.color.r, b.color.g, b.color.b, b.color.a);
        }
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
        ++stats_.drawCalls;
    }
}

void Renderer::DrawSphereDepth(const FluidFrame& f, RenderTargets& targets) {
    glBindFramebuffer(GL_FRAMEBUFFER, targets.fluidDepthFbo);
    glViewport(0, 0, targets.fluidWidth, targets.fluidHeight);
    f.rect.Scissor();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawFluidSprites(fluidDepth_, f, targets, targets.fluidWidth, targets.fluidHeight);
}

void Renderer::SumColourAndThickness(const FluidFrame& f, RenderTargets& targets) {
    glBindFramebuffer(GL_FRAMEBUFFER, targets.fluidThicknessFbo);
    glViewport(0, 0, targets.fluidHalfWidth, targets.fluidHalfHeight);
    f.half.Scissor();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    DrawFluidSprites(fluidThickness_, f, targets, targets.fluidHalfWidth, targets.fluidHalfHeight);
    glDisable(GL_BLEND);
}

void Renderer::HalveSphereDepth(const FluidFrame& f, RenderTargets& targets) {
    // Into smoothing buffer 0, where the smoothing starts. Only this frame's rectangle is read:
    // outside it the buffers hold older frames.
    glBindVertexArray(emptyVao_);
    glBindFramebuffer(GL_FRAMEBUFFER, targets.fluidSmoothFbo[0]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    fluidDownsample_.Use();
    glUniform1i(fluidDownsample_.Uniform("uDepth"), 0);
    f.rect.SetUniform(fluidDownsample_.Uniform("uRect"));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targets.fluidDepth);
    DrawFullscreen();
    ++stats_.drawCalls;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void Renderer::SmoothSurface(const FluidFrame& f, RenderTargets& targets) {
    // An even number of passes: the results end in buffers 0, where the depth already is.
    if (f.spread > 0) {
        const int hw = targets.fluidHalfWidth, hh = targets.fluidHalfHeight;
        for (unsigned withThickness : fluidSmooth_.masks()) {
            const ShaderProgram& s = *fluidSmooth_.Get(withThickness);
            s.Use();
            glUniform1i(s.Uniform("uDepth"), 0);
            glUniform1i(s.Uniform("uThickness"), 1);
            glUniform2f(s.Uniform("uInvSize"), 1.0f / static_cast<float>(hw), 1.0f / static_cast<float>(hh));
            f.half.SetUniform(s.Uniform("uRect"));
            glUniform1f(s.Uniform("uFar"), f.farPlane);
            glUniform1f(s.Uniform("uRadius"), f.maxRadius);
            glUniform1f(s.Uniform("uPixelsPerUnit"), static_cast<float>(hh) / (2.0f * f.tanHalfY));
            glUniform1f(s.Uniform("uSpread"), f.spread);
            glUniform1f(s.Uniform("uRangeSigma"), f.maxRadius * SMOOTHING_RANGE_RADII);
            glUniform1f(s.Uniform("uTypicalDepth"), f.typicalDepth);
        }
        for (int pass = 0; pass < 2 * f.rounds; ++pass) {
            const int src = pass % 2, dst = 1 - src;
            // One round is enough for colour and thickness; the later ones carry them along.
            const ShaderProgram& s = *fluidSmooth_.Get(pass < 2 ? 1u : 0u);
            s.Use();
            glBindFramebuffer(GL_FRAMEBUFFER, targets.fluidSmoothFbo[dst]);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, targets.fluidSmoothDepth[src]);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, targets.fluidThickness[src]);
            glUniform2i(s.Uniform("uDirection"), pass % 2 == 0 ? 1 : 0, pass % 2 == 0 ? 0 : 1);
            DrawFullscreen();
            ++stats_.drawCalls;
        }
    }
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DEPTH_TEST);
}

void Renderer::BuildSurfaceNormals(const FluidFrame& f, RenderTargets& targets) {
    glBindFramebuffer(GL_FRAMEBUFFER, targets.fluidNormalFbo);
    auto& n = fluidNormal_;
    n.Use();
    glUniform1i(n.Uniform("uDepth"), 0);
    glUniform2f(n.Uniform("uInvSize"), 1.0f / static_cast<float>(targets.fluidHalfWidth),
                1.0f / static_cast<float>(targets.fluidHalfHeight));
    f.half.SetUniform(n.Uniform("uRect"));
    glUniform1f(n.Uniform("uFar"), f.farPlane);
    glUniform2f(n.Uniform("uTanHalf"), f.tanHalfX, f.tanHalfY);
    glUniform1f(n.Uniform("uStepLimit"), f.maxRadius * SMOOTHING_RANGE_RADII);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targets.fluidSmoothDepth[0]);
    DrawFullscreen();
    ++stats_.drawCalls;
}

void Renderer::ShadeSurfaceOverScene(const Camera& camera, const FluidFrame& f, RenderTargets& targets) {
    glBindFramebuffer(GL_FRAMEBUFFER, targets.colorOnlyFbo);
    glViewport(0, 0, targets.width, targets.height);
    // Only target pixels wholly over this frame's rectangle: the buffers hold older frames past it.
    f.rect
        .Scaled(static_cast<float>(targets.width) / static_cast<float>(targets.fluidWidth),
                static_cast<float>(targets.height) / static_cast<float>(targets.fluidHeight), targets.width,
                targets.height, true)
        .Scissor();
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    auto& p = fluidComposite_;
    p.Use();
    glUniform1i(p.Uniform("uDepth"), 0);
    glUniform1i(p.Uniform("uNormals"), 1);
    glUniform1i(p.Uniform("uThickness"), 2);
    glUniform1i(p.Uniform("uSceneDepth"), 3);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targets.fluidSmoothDepth[0]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, targets.fluidNormals);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, targets.fluidThickness[0]);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, targets.sceneDepth);
    glUniform2f(p.Uniform("uInvTarget"), 1.0f / static_cast<float>(targets.width),
                1.0f / static_cast<float>(targets.height));
    glUniform1f(p.Uniform("uFar"), f.farPlane);
    f.half.SetUniform(p.Uniform("uRect"));
    glUniform2f(p.Uniform("uHalfSize"), static_cast<float>(targets.fluidHalfWidth),
                static_cast<float>(targets.fluidHalfHeight));
    glUniform1f(p.Uniform("uRangeSigma"), f.maxRadius * SMOOTHING_RANGE_RADII);
    glUniform2f(p.Uniform("uTanHalf"), f.tanHalfX, f.tanHalfY);
    glUniform2f(p.Uniform("uDepthParams"), f.depthB, f.depthA);
    // The scene's lights, in view space.
    float lightVec[4 * MAX_LIGHTS];
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        const float* w = &lights_.vec[i * 4];
        Vector3 v = w[3] == 0 ? f.view.MultiplyVector({w[0], w[1], w[2]}).Normalized()
                              : f.view.MultiplyPoint3x4({w[0], w[1], w[2]});
        lightVec[i * 4] = v.x, lightVec[i * 4 + 1] = v.y, lightVec[i * 4 + 2] = v.z,
                     lightVec[i * 4 + 3] = w[3];
    }
    glUniform1i(p.Uniform("uLightCount"), lights_.count);
    glUniform4fv(p.Uniform("uLightVec"), MAX_LIGHTS, lightVec);
    glUniform4fv(p.Uniform("uLightColor"), MAX_LIGHTS, lights_.color);
    glUniform3f(p.Uniform("uAmbientSky"), settings_.ambientSky.r, settings_.ambientSky.g,
                settings_.ambientSky.b);
    glUniform3f(p.Uniform("uAmbientGround"), settings_.ambientGround.r, settings_.ambientGround.g,
                settings_.ambientGround.b);
    float v2w[9];
    Mat3FromMat4(RotationMatrix(camera.transform()->rotation()), v2w);
    glUniformMatrix3fv(p.Uniform("uViewToWorld"), 1, GL_FALSE, v2w);
    glUniform1f(p.Uniform("uThicknessScale"), THICKNESS_SCALE);
    glUniform2f(p.Uniform("uEdge"), EDGE_FADE_LAYERS[0], EDGE_FADE_LAYERS[1]);
    DrawFullscreen();
    ++stats_.drawCalls;
    glDisable(GL_BLEND);
}

void Renderer::DrawFluid(const Camera& camera, RenderTargets& targets, const Matrix4x4& view,
                         const Matrix4x4& proj) {
    FluidFrame f;
    f.view = view;
    f.proj = proj;
    if (!FindFluidBounds(camera, targets, f)) return;
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    // Liquid that solids hide everywhere (inside a closed box) would cost every pass for nothing.
    // On a software rasteriser a query over the two sphere passes says so, read where the frame
    // waits for those passes anyway; a GPU would stall on it, and its passes are cheap.
    const bool askShown = softwareDriver_;
    if (askShown) glBeginQuery(GL_ANY_SAMPLES_PASSED_CONSERVATIVE, fluidShownQuery_);
    DrawSphereDepth(f, targets);
    SumColourAndThickness(f, targets);
    GLuint shown = 1;
    if (askShown) {
        glEndQuery(GL_ANY_SAMPLES_PASSED_CONSERVATIVE);
        glGetQueryObjectuiv(fluidShownQuery_, GL_QUERY_RESULT, &shown);
    }
    if (shown) {
        HalveSphereDepth(f, targets);
        SmoothSurface(f, targets);
        BuildSurfaceNormals(f, targets);
        ShadeSurfaceOverScene(camera, f, targets);
    } else {
        stats_.fluidHidden = true;
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, targets.sceneFbo);
}

// ---------------------------------------------------------------------------------------------
// Billboards and canvas

namespace {
void EnsureQuadIndices(GLuint ibo, size_t quads, size_t& capacity, std::vector<uint32_t>& scratch) {
    if (quads <= capacity) return;
    capacity = std::max(quads, capacity * 2 + 64);
    scratch.resize(capacity * 6);
    for (size_t q = 0; q < capacity; ++q) {
        uint32_t v = static_cast<uint32_t>(q * 4);
        uint32_t* i = &scratch[q * 6];
        i[0] = v, i[1] = v + 1, i[2] = v + 2, i[3] = v, i[4] = v + 2, i[5] = v + 3;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(uint32_t)),
                 scratch.data(), GL_STATIC_DRAW);
}

void Upload(GLuint vbo, const std::vector<float>& data, size_t& capacityBytes) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t bytes = data.size() * sizeof(float);
    if (bytes > capacityBytes) {
        capacityBytes = std::max(bytes, capacityBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacityBytes), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
}

std::vector<uint32_t> gIndexScratch;
}  // namespace

void Renderer::DrawBillboards(const ParticleEffect& effect, const Matrix4x4& viewProj, Vector3 camRight,
                              Vector3 camUp) {
    const auto& particles = effect.particles();
    if (particles.empty()) return;
    // Particles wholly outside the view (steam drifting off the screen) cost nothing to draw.
    const rendermath::Frustum frustum(viewProj);
    billboardVerts_.clear();
    for (const Particle& p : particles) {
        Vector3 c = effect.ParticleWorldPosition(p);
        float half = effect.ParticleWorldSize(p) * 0.5f;
        Color col = effect.ParticleColor(p);
        if (half <= 0 || col.a <= 0.002f || !frustum.SphereVisible(c, half * 1.415f)) continue;
        float a = p.rotation * Mathf::Deg2Rad, cs = std::cos(a), sn = std::sin(a);
        Vector3 r = (camRight * cs + camUp * sn) * half, u = (camUp * cs - camRight * sn) * half;
        const Vector3 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
        const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        for (int k = 0; k < 4; ++k) {
            billboardVerts_.insert(billboardVerts_.end(),
                                   {corners[k].x, corners[k].y, corners[k].z, uvs[k * 2], uvs[k * 2 + 1],
                                    col.r, col.g, col.b, col.a});
        }
    }
    const size_t quads = billboardVerts_.size() / 36;
    if (quads == 0) return;
    stats_.billboards += static_cast<int>(quads);
    glBindVertexArray(billboardVao_);
    EnsureQuadIndices(quadIbo_, quads, quadIndexCapacity_, gIndexScratch);
    Upload(billboardVbo_, billboardVerts_, billboardCapacity_);
    if (effect.blend == ParticleBlend::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    int look = effect.texture ? 2 : (effect.look == ParticleLook::Spark ? 1 : 0);
    glUniform1i(billboard_.Uniform("uLook"), look);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures_.Get(effect.texture));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
}

namespace {
/// Whether a canvas quad changes any pixel: it is not wholly clear, and it reaches into the
/// screen and into its clip. Blended with (src alpha, 1 - src alpha) for colour and (1, 1 - src
/// alpha) for alpha, a clear quad leaves every pixel as it is.
bool CanvasQuadShows(const CanvasQuad& q, float screenW, float screenH) {
    if (q.color.a <= 0) return false;
    float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
    for (const Vector2& c : q.corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    if (x1 <= 0 || y1 <= 0 || x0 >= screenW || y0 >= screenH) return false;
    if (!q.clipped) return true;
    const Rect& c = q.clipRect;
    return c.width > 0 && c.height > 0 && x1 > c.x && y1 > c.y && x0 < c.x + c.width && y0 < c.y + c.height;
}
}  // namespace

void Renderer::DrawCanvas(int screenW, int screenH) {
    // Only the quads that change a pixel: panels keep hidden and faded-out pieces in their lists.
    canvasShown_.clear();
    for (const CanvasQuad& q : canvasList_.quads)
        if (CanvasQuadShows(q, static_cast<float>(screenW), static_cast<float>(screenH)))
            canvasShown_.push_back(&q);
    const auto& quads = canvasShown_;
    if (quads.empty()) return;
    stats_.canvasQuads = static_cast<int>(quads.size());
    canvasVerts_.clear();
    for (const CanvasQuad* shown : quads) {
        const CanvasQuad& q = *shown;
        for (int k = 0; k < 4; ++k)
            canvasVerts_.insert(canvasVerts_.end(), {q.corners[k].x, q.corners[k].y, q.uvs[k].x, q.uvs[k].y,
                                                     q.color.r, q.color.g, q.color.b, q.color.a});
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenW, screenH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(canvasVao_);
    EnsureQuadIndices(quadIbo_, quads.size(), quadIndexCapacity_, gIndexScratch);
    Upload(canvasVbo_, canvasVerts_, canvasCapacity_);
    for (unsigned variant : canvas_.masks()) {
        const ShaderProgram& program = *canvas_.Get(variant);
        program.Use();
        glUniform2f(program.Uniform("uInvScreen"), 1.0f / static_cast<float>(screenW),
                    1.0f / static_cast<float>(screenH));
        glUniform1i(program.Uniform("uTexture"), 0);
    }
    unsigned inUse = NO_LIT_VARIANT;
    glActiveTexture(GL_TEXTURE0);
    // Consecutive quads with the same texture and clip go in one draw.
    size_t begin = 0;
    while (begin < quads.size()) {
        const CanvasQuad& first = *quads[begin];
        size_t end = begin + 1;
        while (end < quads.size() && quads[end]->texture == first.texture &&
               quads[end]->clipped == first.clipped &&
               (!first.clipped || quads[end]->clipRect == first.clipRect))
            ++end;
        if (first.clipped) {
            glEnable(GL_SCISSOR_TEST);
            const Rect& c = first.clipRect;
            glScissor(static_cast<GLint>(std::floor(c.x)), static_cast<GLint>(std::floor(c.y)),
                      static_cast<GLsizei>(std::max(0.0f, std::ceil(c.width))),
                      static_cast<GLsizei>(std::max(0.0f, std::ceil(c.height))));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        const GLuint texId = textures_.Get(first.texture);
        glBindTexture(GL_TEXTURE_2D, texId);
        const unsigned variant = texId != textures_.white() ? CANVAS_TEXTURED : 0u;
        if (variant != inUse) {
            canvas_.Get(variant)->Use();
            inUse = variant;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - begin) * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(begin * 6 * sizeof(uint32_t)));
        ++stats_.drawCalls;
        begin = end;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// ---------------------------------------------------------------------------------------------
// To the screen

void Renderer::PostProcessToScreen(RenderTargets& targets, bool postOn, float exposure, int screenW,
                                   int screenH) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    const int viewW = targets.width, viewH = targets.height;
    GLuint bloomTexture = targets.sceneColor;
    if (postOn && quality_.bloom && settings_.bloomIntensity > 0 &&
        bloom_.Ensure(viewW / 2, viewH / 2, lastError_)) {
        glViewport(0, 0, bloom_.width, bloom_.height);
        glBindFramebuffer(GL_FRAMEBUFFER, bloom_.fbo[0]);
        bright_.Use();
        glUniform1i(bright_.Uniform("uSource"), 0);
        glUniform2f(bright_.Uniform("uTexel"), 1.0f / static_cast<float>(viewW),
                    1.0f / static_cast<float>(viewH));
        glUniform1f(bright_.Uniform("uThreshold"), settings_.bloomThreshold);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, targets.sceneColor);
        DrawFullscreen();
        blur_.Use();
        glUniform1i(blur_.Uniform("uSource"), 0);
        const GLint stepLoc = blur_.Uniform("uStep");
        for (int round = 0; round < 2; ++round) {
            float spread = static_cast<float>(round + 1);
            glBindFramebuffer(GL_FRAMEBUFFER, bloom_.fbo[1]);
            glBindTexture(GL_TEXTURE_2D, bloom_.color[0]);
            glUniform2f(stepLoc, spread / static_cast<float>(bloom_.width), 0);
            DrawFullscreen();
            glBindFramebuffer(GL_FRAMEBUFFER, bloom_.fbo[0]);
            glBindTexture(GL_TEXTURE_2D, bloom_.color[1]);
            glUniform2f(stepLoc, 0, spread / static_cast<float>(bloom_.height));
            DrawFullscreen();
        }
        bloomTexture = bloom_.color[0];
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenW, screenH);
    const bool bloomOn = bloomTexture != targets.sceneColor;
    const unsigned variant = (quality_.smoothEdges ? FINAL_SMOOTH_EDGES : 0u) | (postOn ? FINAL_GRADE : 0u) |
                             (postOn && bloomOn ? FINAL_BLOOM : 0u);
    const ShaderProgram& final = *final_.Get(variant);
    final.Use();
    glUniform1i(final.Uniform("uScene"), 0);
    glUniform1i(final.Uniform("uBloom"), 1);
    glUniform4f(final.Uniform("uPost"), 1.0f, bloomOn ? settings_.bloomIntensity : 0.0f, settings_.saturation,
                settings_.vignette);
    glUniform2f(final.Uniform("uSceneTexel"), 1.0f / static_cast<float>(viewW),
                1.0f / static_cast<float>(viewH));
    glUniform3f(final.Uniform("uToneMap"), settings_.toneKnee, settings_.toneWhite, exposure);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloomTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targets.sceneColor);
    DrawFullscreen();
    ++stats_.drawCalls;
}

namespace {
bool ReadFramebuffer(GLuint fbo, int w, int h, std::vector<uint8_t>& rgba) {
    if (w <= 0 || h <= 0) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    rgba.resize(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (!gl::TakeErrors().empty()) return false;
    // GL reads from the bottom row up; images are stored from the top down.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = &rgba[static_cast<size_t>(y) * row];
        uint8_t* b = &rgba[static_cast<size_t>(h - 1 - y) * row];
        std::copy(a, a + row, tmp.begin());
        std::copy(b, b + row, a);
        std::copy(tmp.begin(), tmp.end(), b);
    }
    return true;
}
}  // namespace

bool Renderer::ReadScreen(std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (!initialized_) return false;
    width = Screen::width();
    height = Screen::height();
    return ReadFramebuffer(0, width, height, rgba);
}

bool Renderer::ReadTarget(const Camera& camera, std::vector<uint8_t>& rgba, int& width, int& height) const {
    for (const auto& e : targetEntries_)
        if (e.camera.Get() == &camera && e.targets->sceneFbo) {
            width = e.targets->width;
            height = e.targets->height;
            return ReadFramebuffer(e.targets->sceneFbo, width, height, rgba);
        }
    return false;
}

}  // namespace engine
