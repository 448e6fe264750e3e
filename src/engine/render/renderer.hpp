#pragma once
// The OpenGL ES 3.0 renderer of scenes, fluid, billboard effects and the canvas.
//
// One frame (RenderFrame, installed as the "Render" frame-stage system):
//   1. Cameras with a target size (targetWidth/targetHeight > 0) draw into their own off-screen
//      target first, by depth, so the canvas can show this frame's picture of them.
//   2. The other cameras draw, by depth, into a shared off-screen scene buffer the size of the
//      screen. Each camera: a shadow map for the first shadowed directional light; opaque meshes
//      (multisampled for the first camera); the liquid; transparent and additive meshes with the
//      billboard effects, sorted back to front.
//   3. The scene buffer (half-float where the GL can draw into one, so bright colours do not clip)
//      goes to the screen exposed by the main camera's exposure and tone mapped, with a gentle
//      bloom, grade and vignette when the main camera's postProcessing flag is on.
//   4. The canvas is drawn on top.
// Before any of that, the liquid of every camera to be drawn and then the canvas are taken from
// their providers, once a frame (the canvas provider comes last, and on a frame that is not drawn
// too); with SetSkipUnchangedFrames a frame that would show what the last drawn one showed stops
// there.
//
// What a MeshRenderer is drawn with: its mesh (uploaded once, again when Mesh::version changes)
// and, for sub-mesh i, material i (sub-meshes without a material are not drawn). Shaders:
// "Unlit" draws colour times texture; every other name is lit (directional and point lights,
// hemisphere ambient, a soft specular, the shadow map). Material properties read:
//   "_Color"         colour (alpha is used by transparent blending)
//   "_MainTex"       texture, with its offset added to the texture coordinates
//   "_Glossiness"    0..1, sharpness and strength of the highlight (default 0.35)
//   "_Cull"          0 draws both sides (default: back faces are culled)
//   "_Emission"      adds the base colour times this (a self-lit glow)
//   "_Ice"           0..1, how far the surface is ice: light wraps through it and comes out
//                    round its edges, a sharp highlight, a soft rim, the room mirrored on it
//   "_Frost"         0..1, a pale frost over the ice that scatters the light and dulls its shine
//   "_TextureScale"  when > 0, the texture is laid over the object by a planar projection from
//                    above in the object's own space instead of the mesh's UVs:
//                        u = 0.5 + x * _TextureScale,  v = 0.5 + z * _TextureScale * _ZScale
//                    so a body centred on its origin and 1 / _TextureScale units wide shows the
//                    whole map across its width;
//   "_ZScale"        stretch of that projection along the object's z axis relative to x
//                    (default 1), for maps whose aspect differs from the body's.
// Blend modes: Opaque, Transparent (alpha) and Additive; render queue >= 3000 also counts as
// transparent. A renderer draws when enabled, its object is active in the hierarchy and the
// object's layer is in the camera's cullingMask.
//
// Off-screen camera pictures: TargetTexture(camera) gives a Texture2D that shows the camera's
// picture wherever the renderer draws it (a canvas quad, a material); its CPU pixels are not
// kept in step. A resolver can supply the texture instead (for a texture field on Camera).
//
// The steady per-frame path allocates nothing of its own: every list keeps its capacity.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/camera.hpp"
#include "engine/core/material.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/render/draw_lists.hpp"
#include "engine/render/gpu_mesh_cache.hpp"
#include "engine/render/gpu_texture_cache.hpp"
#include "engine/render/quality_budget.hpp"
#include "engine/render/render_targets.hpp"
#include "engine/render/shader_program.hpp"
#include "engine/render/shader_variants.hpp"

namespace engine {

class ParticleEffect;

struct RendererSettings {
    Color ambientSky{0.40f, 0.43f, 0.50f, 1};
    Color ambientGround{0.24f, 0.21f, 0.19f, 1};
    /// Multisampling of the opaque pass (1 turns it off).
    int msaaSamples = 4;
    int shadowMapSize = 1024;
    /// Shadows cover the view from the near plane to this distance.
    float shadowDistance = 10.0f;
    /// 0 no shadow, 1 black shadow.
    float shadowStrength = 0.65f;
    /// Size of the liquid's buffers relative to the target (1 full size).
    float fluidResolution = 1.0f;
    /// The liquid's particles are drawn this much larger than the radius they come with, so that
    /// neighbours overlap and melt into one surface instead of showing the gaps between them.
    float fluidRadiusScale = 1.3f;
    /// Width of the smoothing that melts the liquid's particles into one surface, in drawn particle
    /// radii as seen on the screen (0: every particle shows as its own sphere). It reaches at
    /// most 12 texels of the liquid's buffers per pass (see fluidResolution for large screens).
    float fluidSmoothing = 0.8f;
    /// Below full quality, the solids that held still are shown from a kept picture of them
    /// (see renderer_still_picture.cpp); false draws them all every frame.
    bool keepStillPicture = true;
    /// Bloom with post-processing on.
    float bloomIntensity = 0.3f;
    float bloomThreshold = 0.9f;
    float saturation = 1.06f;
    float vignette = 0.18f;
    /// The tone map (with post-processing or without): the brightest channel is left as it is up
    /// to the knee and rolls off above it to reach 1 at the white point; the main camera's
    /// exposure scales the picture first.
    float toneKnee = 0.85f;
    float toneWhite = 2.0f;
};

/// Quality steps, from full quality down. Each step keeps the savings of the steps before it and
/// adds its own; the adaptive budget (QualityBudget) moves between them one at a time.
enum class QualityStep : int {
    Full = 0,               // everything as RendererSettings says
    NoMultisampling = 1,    // the opaque pass without multisampling; edges smoothed in the last pass
    HalfSizeLiquid = 2,     // the liquid's buffers at half the size they would have
    SimpleShadows = 3,      // one filtered shadow-map tap per pixel instead of nine, a map half as
                            // wide, and no shadow from casters a few of its texels across
    NoBloom = 4,            // post-processing without its bloom
    SmallerView = 5,        // the 3D view drawn at 3/4 of the screen's size and scaled up (which
                            // smooths its edges: the last pass leaves them)
    SmallView = 6,          // the 3D view drawn at half the screen's size and scaled up
    FewerLiquidPasses = 7,  // the liquid smoothed in two rounds of wider passes instead of three: on
                            // a software rasteriser each pass waits for the one before, a fixed cost
    SmallestView = 8,       // the 3D view drawn at 0.4 of the screen's size and scaled up
};
inline constexpr int QUALITY_STEPS = 9;
/// "full", "no-multisampling", … (the names the frame log and the benchmarks print).
const char* QualityStepName(int step);

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int triangles = 0;
    int fluidParticles = 0;
    /// Whether solids hid all of the liquid, which was then not drawn beyond its first passes.
    bool fluidHidden = false;
    int billboards = 0;
    int canvasQuads = 0;
    /// CPU time spent in the last RenderFrame, milliseconds (GL calls included, GPU work not waited for).
    double cpuMilliseconds = 0;
    /// Opaque surfaces of the screen view shown from the kept picture of the solids that held
    /// still, not drawn again this frame.
    int keptOpaque = 0;
    /// Whether the last RenderFrame drew a new picture; false when it left the last one standing
    /// (SetSkipUnchangedFrames), which the host then need not show again.
    bool drawn = true;
};

class Renderer {
  public:
    explicit Renderer(RendererSettings settings = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Compiles the shaders and makes the shared resources. Needs a current GL ES 3.0 context.
    bool Initialize(std::string& error);
    bool initialized() const { return initialized_; }
    /// Adds RenderFrame as the "Render" system of the Render frame stage.
    void Install();
    void Uninstall();

    /// Draws every camera and the canvas to the default framebuffer of Screen's size.
    void RenderFrame();

    RendererSettings& settings() { return settings_; }
    /// The quality step drawn with (0: full quality).
    int qualityStep() const { return qualityStep_; }
    /// The best step for this device: full quality on a GPU; on a software rasteriser (Mesa's
    /// llvmpipe and the like) no multisampling, whose cost there is out of all proportion.
    int deviceBestStep() const { return softwareDriver_ ? 1 : 0; }
    bool softwareDriver() const { return softwareDriver_; }
    /// Draws at `step` from the next frame; the adaptive budget continues from there.
    void SetQualityStep(int step);
    /// Full quality from now on, whatever the device and the frame times (screenshots); with
    /// false, the steps may be set again.
    void UseFullQuality(bool only = true);
    /// Whether ReportFrameTime moves the quality step (off at first).
    void SetAdaptiveQuality(bool on);
    /// Whether the host holds frames to the display's refresh (see QualityBudget::SetVsync).
    void SetVsync(bool on) { budget_.SetVsync(on); }
    /// The whole frame's wall time, for the adaptive budget.
    void ReportFrameTime(double milliseconds);
    const QualityBudget& qualityBudget() const { return budget_; }
    const RenderStats& stats() const { return stats_; }

    /// Off at first. When on, a frame that would draw exactly what the last drawn frame showed is
    /// not drawn (stats().drawn is false): same screen size and quality step, same cameras,
    /// lights, meshes (Mesh::version), materials, textures (Texture2D::version), places, liquid
    /// and canvas quads, and no billboard particle alive. The default framebuffer then still
    /// holds the last picture only if nothing else drew to it: a host that swaps buffers shows
    /// the last picture by not swapping.
    void SetSkipUnchangedFrames(bool on);
    bool skipsUnchangedFrames() const { return skipUnchanged_; }
    /// The next frame is drawn whatever it shows (the window was uncovered, input arrived).
    void Invalidate() { drawnKey_.clear(); }
    void SetFluidProvider(FluidDrawProvider provider);
    void SetCanvasProvider(CanvasDrawProvider provider) { canvasProvider_ = std::move(provider); }

    /// The texture showing `camera`'s off-screen picture (made on first call; same one after).
    std::shared_ptr<Texture2D> TargetTexture(const Camera& camera);
    using TargetTextureResolver = std::function<std::shared_ptr<Texture2D>(const Camera& camera)>;
    /// When set and returning a texture for a camera, that texture shows the camera's picture.
    void SetTargetTextureResolver(TargetTextureResolver resolver) { targetResolver_ = std::move(resolver); }
    /// GL texture of a camera's off-screen picture, 0 before it has been drawn.
    GLuint TargetGlTexture(const Camera& camera) const;

    /// Reads the default framebuffer (after RenderFrame) as RGBA rows from the top down.
    bool ReadScreen(std::vector<uint8_t>& rgba, int& width, int& height) const;
    /// Reads a camera's off-screen picture as RGBA rows from the top down.
    bool ReadTarget(const Camera& camera, std::vector<uint8_t>& rgba, int& width, int& height) const;
    /// The last GL problem met (framebuffer creation); empty when none.
    const std::string& lastError() const { return lastError_; }

    GpuMeshCache& meshes() { return meshes_; }
    GpuTextureCache& textures() { return textures_; }

  private:
    struct DrawItem {
        const GpuMesh* mesh = nullptr;
        const Material* material = nullptr;
        int subMesh = 0;
        Matrix4x4 model;
        float distance = 0;
        bool mirrored = false;
        bool castShadows = true;
        /// The component it comes from (which caster it is from frame to frame).
        const void* source = nullptr;
        /// World-space bounding sphere.
        Vector3 center;
        float radius = 0;
    };
    struct TransparentItem {
        float distance = 0;
        int kind = 0;  // 0 mesh (index into transparent meshes), 1 billboard effect
        int index = 0;
    };
    struct TargetEntry {
        Handle<Camera> camera;
        std::shared_ptr<Texture2D> texture;  // the renderer's own
        std::shared_ptr<Texture2D> bound;    // the one bound to the GL texture now
        std::unique_ptr<RenderTargets> targets;
    };
    struct LightData {
        int count = 0;
        float vec[16] = {};
        float color[16] = {};
        int shadowLight = -1;
        const Light* shadowCaster = nullptr;
    };

    bool BuildPrograms(std::string& error);
    struct LitUniforms {
        GLint model, viewProj, normalMatrix, texOffset, planar, color, mainTex, cameraPos, lightCount,
            lightVec, lightColor, ambientSky, ambientGround, surface, shadowMap, shadowMatrix, shadowParams,
            ice, iceShape, asSet;
    };
    /// What a camera pass gives every variant of the surfaces' program.
    struct LitPassSettings {
        Matrix4x4 viewProj;
        Vector3 cameraPos;
        float asSetExposure = 0;
    };
    static void FindLitUniforms(const ShaderProgram& lit, LitUniforms& u);
    TargetEntry& TargetFor(const Camera& camera);
    void RenderCamera(const Camera& camera, RenderTargets& targets, bool firstOnTargets, bool useMsaa);
    void CollectItems(const Camera& camera, const Matrix4x4& viewProj, Vector3 cameraPos, int targetHeight);
    void CollectLights();
    void RenderShadowMap(const Camera& camera);
    bool MakeShadowMap(GLuint& texture, GLuint& fbo, std::string& error);
    /// Draws `casters` into the shadow map of `fbo`, after clearing it when `clear`.
    void DrawCasters(GLuint fbo, const std::vector<const DrawItem*>& casters, const Matrix4x4& lightViewProj,
                     bool clear);
    void DrawMeshItem(const DrawItem& item);
    /// The variant of the surfaces' program `material` needs, with texture `texture` bound.
    unsigned LitVariant(const Material& material, GLuint texture) const;
    /// Uses that variant, giving it this pass's settings if it has not had them yet.
    const LitUniforms& UseLit(unsigned variant);
    /// Starts a camera pass of the surfaces' program: every variant is given `settings` on first use.
    void BeginLitPass(const LitPassSettings& settings);
    /// The opaque pass: every item of opaque_, or (`keep`) the kept picture of those that held
    /// still and over it the rest (see renderer_still_picture.cpp).
    void DrawOpaqueItems(RenderTargets& targets, bool keep, bool clearedColour, Color clearColour);
    /// Sorts opaque_ into the still ones, the kept ones and the others (see stillOpaque_), writes
    /// viewKey_ and the still ones' keys, and tells whether the kept picture holds.
    void SplitStillOpaque(const RenderTargets& targets, bool clearedColour, Color clearColour);
    /// Draws the still surfaces into a new kept picture and keeps it.
    void TakeStillPicture(RenderTargets& targets);
    void WriteViewKey(const RenderTargets& targets, bool clearedColour, Color clearColour);
    /// Whether a moving caster's shadow may fall on `item` (see RenderShadowMap's movingReach_).
    bool InMovingShadow(const DrawItem& item) const;
    void DrawFluid(const Camera& camera, RenderTargets& targets, const Matrix4x4& view,
                   const Matrix4x4& proj);
    // The liquid's stages, in the order DrawFluid calls them (see renderer.cpp).
    struct FluidFrame;
    bool FindFluidBounds(const Camera& camera, const RenderTargets& targets, FluidFrame& frame);
    void DrawFluidSprites(ShaderProgram& program, const FluidFrame& frame, const RenderTargets& targets,
                          int w, int h);
    void DrawSphereDepth(const FluidFrame& frame, RenderTargets& targets);
    void SumColourAndThickness(const FluidFrame& frame, RenderTargets& targets);
    void HalveSphereDepth(const FluidFrame& frame, RenderTargets& targets);
    void SmoothSurface(const FluidFrame& frame, RenderTargets& targets);
    void BuildSurfaceNormals(const FluidFrame& frame, RenderTargets& targets);
    void ShadeSurfaceOverScene(const Camera& camera, const FluidFrame& frame, RenderTargets& targets);
    void DrawBillboards(const ParticleEffect& effect, const Matrix4x4& viewProj, Vector3 camRight,
                        Vector3 camUp);
    void PostProcessToScreen(RenderTargets& targets, bool postOn, float exposure, int screenW, int screenH);
    void DrawCanvas(int screenW, int screenH);
    void BindMaterialUniforms(const Material& material, const LitUniforms& u, GLuint texture);
    void GarbageCollect();
    /// Calls the providers once for the frame: each drawn camera's liquid, then the canvas.
    void GatherFrameInputs(size_t firstScreenCamera);
    /// Everything this frame's picture is made from, into frameKey_.
    void BuildFrameKey(int screenW, int screenH, size_t firstScreenCamera);

    RendererSettings settings_;
    RenderStats stats_;
    bool initialized_ = false;
    bool halfFloatColor_ = false;
    std::string lastError_;

    GpuMeshCache meshes_;
    GpuTextureCache textures_;
    RenderTargets screenTargets_;
    BloomTargets bloom_;
    std::vector<TargetEntry> targetEntries_;

    ShaderProgram shadow_, fluidDepth_, fluidThickness_, fluidDownsample_, fluidNormal_, fluidComposite_;
    ShaderProgram billboard_, bright_, blur_;
    /// The surfaces' program, one variant per LitFeature set; the last pass's and the canvas's.
    ShaderVariants lit_, final_, canvas_, fluidSmooth_;
    /// By variant mask: each variant's uniform locations, and the pass whose settings (camera,
    /// lights, shadow) it was last given.
    std::vector<LitUniforms> litUniforms_;
    std::vector<uint64_t> litPassOf_;
    /// The camera pass being drawn (its settings go to each variant once, when first used in it),
    /// and the variant in use now (NO_LIT_VARIANT after any other program).
    static constexpr unsigned NO_LIT_VARIANT = ~0u;
    uint64_t litPass_ = 0;
    unsigned litInUse_ = NO_LIT_VARIANT;
    LitPassSettings litPassSettings_;
    /// The exposure of this frame's screen view (its main camera's).
    float screenExposure_ = 1.0f;

    GLuint emptyVao_ = 0;
    /// The shadow map of every caster, and the one of the casters that held still (see
    /// RenderShadowMap); shadowShown_ is the one the surfaces read this frame.
    GLuint shadowFbo_ = 0, shadowDepth_ = 0, stillShadowFbo_ = 0, stillShadowDepth_ = 0, shadowShown_ = 0;
    int shadowMapAllocated_ = 0;  // the shadow maps' size now
    Matrix4x4 shadowMatrix_;
    bool shadowValid_ = false;
    /// What the still casters' map was last drawn from (light view, casters' meshes and places),
    /// and the same for this frame: equal, that map is still right.
    std::vector<float> stillKey_, drawnStillKey_;
    std::vector<const DrawItem*> stillCasters_, movingCasters_;
    /// Where each caster (component and sub-mesh) was last seen.
    struct CasterPlace {
        GLuint vao = 0;
        uint64_t version = 0;
        GLsizei count = 0;
        Matrix4x4 model;
        uint64_t frame = 0;
        bool SamePlace(const CasterPlace& o) const {
            return vao == o.vao && version == o.version && count == o.count &&
                   std::equal(model.m, model.m + 16, o.model.m);
        }
    };
    struct CasterId {
        const void* source;
        int subMesh;
        bool operator==(const CasterId&) const = default;
    };
    struct CasterIdHash {
        size_t operator()(const CasterId& id) const {
            return std::hash<const void*>()(id.source) ^
                   (static_cast<size_t>(id.subMesh) * 0x9e3779b97f4a7c15ull);
        }
    };
    std::unordered_map<CasterId, CasterPlace, CasterIdHash> casterPlaces_;
    /// Draws of the still casters' map so far: a picture drawn with it knows when it is gone.
    uint64_t stillShadowDraws_ = 0;
    /// Where the moving casters' shadows can fall: each one's bounding circle in the light's view
    /// (x, y, radius), grown by how far off a surface reads the map.
    struct ShadowReach {
        float x, y, radius;
    };
    std::vector<ShadowReach> movingReach_;
    Matrix4x4 lightView_;

    /// The screen view's opaque surfaces this frame, sorted by SplitStillOpaque: those that held
    /// still since the last (same mesh, place and material: what a new kept picture is drawn
    /// from) and of them the ones a moving caster's shadow may reach; those shown from the kept
    /// picture as it is, and of them the ones that shadow may reach; and the ones not in it.
    std::vector<const DrawItem*> stillOpaque_, stillRedraw_, movingOpaque_, keptOpaque_, keptRedraw_,
        notKept_;
    struct OpaqueSeen {
        size_t hash = 0;  // of its key, to tell that it held still
        uint64_t frame = 0;
        /// The kept picture it is in (keptPicture_ while that is the one kept), and where its key
        /// is in keptItemKeys_.
        uint64_t picture = 0;
        size_t keyAt = 0, keyLength = 0;
    };
    std::unordered_map<CasterId, OpaqueSeen, CasterIdHash> opaqueSeen_;
    /// The kept picture (RenderTargets::keptFbo): its stamp (0: none), the key of the view it
    /// was drawn from (the camera, the lights, the settings, the still casters' map) and the
    /// keys of the surfaces in it, one after the other; how many there are.
    uint64_t keptPicture_ = 0;
    std::vector<unsigned char> keptViewKey_, keptItemKeys_;
    size_t keptItems_ = 0;
    /// This frame's view key and the last frame's; the keys of this frame's still surfaces, one
    /// after the other, where each begins, and one surface's key.
    std::vector<unsigned char> viewKey_, lastViewKey_, stillItemKeys_, itemKey_;
    std::vector<size_t> stillKeyAt_;
    std::vector<OpaqueSeen*> stillSeen_;
    /// Still surfaces of this frame that are not in the kept picture (they came to rest since).
    size_t restingNotKept_ = 0;
    /// Whether the kept picture shows this frame's kept surfaces as they are (SplitStillOpaque).
    bool keptPictureHolds_ = false;

    GLuint fluidVao_ = 0, fluidPositions_ = 0, fluidColors_ = 0;
    GLuint fluidShownQuery_ = 0;  // whether any of the liquid lies in front of the scene
    size_t fluidPositionsCapacity_ = 0, fluidColorsCapacity_ = 0;

    GLuint billboardVao_ = 0, billboardVbo_ = 0, quadIbo_ = 0;
    size_t billboardCapacity_ = 0;  // in quads
    std::vector<float> billboardVerts_;

    GLuint canvasVao_ = 0, canvasVbo_ = 0;
    size_t canvasCapacity_ = 0;  // in quads
    std::vector<float> canvasVerts_;
    std::vector<const CanvasQuad*> canvasShown_;  // the quads of canvasList_ that change a pixel
    size_t quadIndexCapacity_ = 0;                // quads the shared index buffer covers

    /// What SetFluidProvider gave, called once per drawn camera and frame by GatherFrameInputs;
    /// fluidProvider_ hands the liquid drawing the batches gathered for its camera.
    FluidDrawProvider fluidSource_;
    FluidDrawProvider fluidProvider_;
    struct CameraLiquid {
        const Camera* camera = nullptr;
        std::vector<FluidDrawBatch> batches;
    };
    std::vector<CameraLiquid> frameLiquid_;
    size_t frameLiquidUsed_ = 0;
    CanvasDrawProvider canvasProvider_;
    bool skipUnchanged_ = false;
    /// The inputs of this frame's picture and of the picture on the screen now (empty: none
    /// known, the next frame draws).
    std::vector<unsigned char> frameKey_, drawnKey_;
    TargetTextureResolver targetResolver_;
    std::vector<FluidDrawBatch> fluidBatches_;
    CanvasDrawList canvasList_;

    std::vector<DrawItem> opaque_, transparentMeshes_, casters_;
    std::vector<TransparentItem> transparent_;
    std::vector<const ParticleEffect*> effects_;
    std::vector<Camera*> targetCameras_, screenCameras_;
    LightData lights_;
    uint64_t frame_ = 0;
    bool installed_ = false;
    bool softwareDriver_ = false;
    int qualityStep_ = 0;
    bool adaptive_ = false;
    bool fullQualityOnly_ = false;
    QualityBudget budget_;
    /// What the quality step makes of the settings for this frame.
    struct Quality {
        int msaaSamples = 1;
        float fluidResolution = 1;
        bool softShadows = true;
        int shadowMapSize = 1024;
        bool bloom = true;
        bool smoothEdges = false;  // the last pass smooths edges (no multisampling)
        float viewScale = 1;
        int smoothingRounds = 1;  // of the liquid's smoothing (horizontal then vertical)
    } quality_;
    void ApplyQuality();
};

}  // namespace engine
