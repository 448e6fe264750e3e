#pragma once
// The off-screen buffers one camera draws into:
//   - a multisampled colour + depth pair for the opaque pass (when samples > 1),
//   - the resolved colour texture and depth texture (later passes draw here; the fluid reads the
//     depth texture to hide liquid behind solid things),
//   - a framebuffer with only the resolved colour, for passes that read the depth texture while
//     drawing (GL forbids sampling an attachment of the framebuffer being drawn),
//   - the fluid's own buffers, at a fraction of the size: two linear-depth textures for the
//     smoothing ping-pong and one colour/thickness accumulation texture.

#include "engine/render/gl.hpp"

namespace engine {

struct RenderTargets {
    int width = 0, height = 0, samples = 1;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    GLuint colorOnlyFbo = 0;

    int fluidWidth = 0, fluidHeight = 0;
    GLuint fluidDepthFbo[2] = {0, 0}, fluidDepth[2] = {0, 0};
    GLuint fluidThicknessFbo = 0, fluidThickness = 0;

    /// (Re)creates the buffers for this size if it changed. Returns false with `error` set when
    /// the driver refuses a framebuffer.
    bool Ensure(int w, int h, int msaaSamples, float fluidScale, bool halfFloatColor, std::string& error);
    void Release();
    ~RenderTargets() { Release(); }
    /// The framebuffer the opaque pass draws into.
    GLuint opaqueFbo() const { return msaaFbo ? msaaFbo : sceneFbo; }
    /// Copies the multisampled colour and depth into the scene textures (no-op without MSAA).
    void Resolve() const;

  private:
    float fluidScale_ = 0;
    bool halfFloat_ = false;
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
