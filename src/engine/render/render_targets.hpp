#pragma once
// The off-screen buffers one camera draws into:
//   - a multisampled colour + depth pair for the opaque pass (when samples > 1),
//   - the resolved colour texture and depth texture (later passes draw here; the fluid reads the
//     depth texture to hide liquid behind solid things),
//   - a framebuffer with only the resolved colour, for passes that read the depth texture while
//     drawing (GL forbids sampling an attachment of the framebuffer being drawn),
//   - on request, a kept copy of the resolved colour and depth (the picture of the solids that
//     held still, see Renderer::DrawOpaqueItems),
//   - the fluid's own buffers, at a fraction of the size: the spheres' linear depth, and at half
//     of that size again the smoothing's buffers (two depth and two colour/thickness textures,
//     ping-ponged: framebuffer i draws depth i and thickness i) and the surface's normals.

#include <string>

#include "engine/render/gl.hpp"

namespace engine {

struct RenderTargets {
    int width = 0, height = 0, samples = 1;
    /// The scene's colour in half floats (when the GL can draw into them), so that colours
    /// brighter than white keep their hue for the tone map; set before Ensure.
    bool hdrColor = false;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    GLuint colorOnlyFbo = 0;
    /// The kept copy of sceneColor and sceneDepth (EnsureKeptCopy), and a number that changes
    /// whenever the buffers are made anew, so that a kept picture is known to be gone.
    GLuint keptFbo = 0, keptColor = 0, keptDepth = 0;
    unsigned generation = 0;

    int fluidWidth = 0, fluidHeight = 0;
    GLuint fluidDepth = 0, fluidDepthFbo = 0;
    /// Half of fluidWidth x fluidHeight (rounded up).
    int fluidHalfWidth = 0, fluidHalfHeight = 0;
    GLuint fluidSmoothDepth[2] = {0, 0}, fluidThickness[2] = {0, 0}, fluidNormals = 0;
    /// Thickness 0 alone (the accumulation pass); smoothed depth i with thickness i (the
    /// smoothing passes); the normals alone.
    GLuint fluidThicknessFbo = 0, fluidSmoothFbo[2] = {0, 0}, fluidNormalFbo = 0;

    /// (Re)creates the buffers for this size if it changed. Returns false with `error` set when
    /// the driver refuses a framebuffer.
    bool Ensure(int w, int h, int msaaSamples, float fluidScale, bool halfFloatColor, std::string& error);
    /// Makes the kept copy's buffers, the scene's size and formats, if they are not there.
    bool EnsureKeptCopy(std::string& error);
    void Release();
    ~RenderTargets() { Release(); }
    /// The framebuffer the opaque pass draws into.
    GLuint opaqueFbo() const { return msaaFbo ? msaaFbo : sceneFbo; }
    /// Copies the multisampled colour and depth into the scene textures (no-op without MSAA).
    void Resolve() const;

  private:
    bool MakeColourAndDepth(GLuint& fbo, GLuint& color, GLuint& depth, const char* what,
                            std::string& error) const;
    float fluidScale_ = 0;
    bool halfFloat_ = false;
    bool hdr_ = false;
};

/// Blur buffers for bloom (half size of the screen).
struct BloomTargets {
    int width = 0, height = 0;
    GLuint fbo[2] = {0, 0}, color[2] = {0, 0};
    bool Ensure(int w, int h, std::string& error);
    void Release();
    ~BloomTargets() { Release(); }
};

}  // namespace engine
