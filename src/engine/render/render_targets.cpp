/*
 * Allocates and frees the GL textures, renderbuffers and framebuffers behind the scene, fluid and
 * bloom passes. Ensure compares the requested settings with the stored ones and, when they differ,
 * releases everything and builds the scene buffers first, then the multisampled pair, then the
 * fluid chain, whose sizes derive from the scene's. The kept copy is made separately on request
 * and is dropped by any rebuild. Opaque drawing goes to the multisampled framebuffer when there is
 * one, and Resolve must then run before later passes read the scene textures. Everything here
 * needs a current GL context and changes its bindings.
 */
#include "engine/render/render_targets.hpp"

#include <algorithm>
#include <string>

namespace engine {

namespace {
// Allocates level 0 only, with undefined contents, so the filter must not be a mipmap one or the
// texture would be incomplete. The new texture stays bound to the active unit.
GLuint MakeTexture(GLenum internalFormat, GLenum format, GLenum type, int w, int h, GLint filter) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Checks whichever framebuffer is bound, so call it before binding another. The status is printed
// in decimal: 36054 is 0x8CD6, an incomplete attachment.
bool Complete(const char* what, std::string& error) {
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    error =
        std::string("renderer: ") + what + " framebuffer incomplete (status " + std::to_string(status) + ")";
    return false;
}

// Zeroing the name makes a second release harmless, and skipping zero means that buffers never
// created cause no GL call.
void DeleteTex(GLuint& t) {
    if (t) glDeleteTextures(1, &t);
    t = 0;
}
void DeleteFbo(GLuint& f) {
    if (f) glDeleteFramebuffers(1, &f);
    f = 0;
}
void DeleteRb(GLuint& r) {
    if (r) glDeleteRenderbuffers(1, &r);
    r = 0;
}
}  // namespace

// Reads hdr_, width and height, so Ensure sets those first. The names are filled in even on
// failure, leaving cleanup to the caller; the new framebuffer stays bound.
bool RenderTargets::MakeColourAndDepth(GLuint& fbo, GLuint& color, GLuint& depth, const char* what,
                                       std::string& error) const {
    color = hdr_ ? MakeTexture(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, width, height, GL_LINEAR)
                 : MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, width, height, GL_LINEAR);
    // Depth textures sampled without comparison cannot be filtered linearly in GLSL ES 3.00
    // contexts, hence GL_NEAREST.
    depth = MakeTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, width, height, GL_NEAREST);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    return Complete(what, error);
}

bool RenderTargets::EnsureKeptCopy(std::string& error) {
    if (keptFbo) return true;
    if (MakeColourAndDepth(keptFbo, keptColor, keptDepth, "kept picture", error)) return true;
    // Clearing keptFbo matters most: the early return above tests it, so a half-made copy would
    // otherwise pass as ready. The next call tries again.
    DeleteFbo(keptFbo);
    DeleteTex(keptColor);
    DeleteTex(keptDepth);
    return false;
}

void RenderTargets::Release() {
    DeleteFbo(msaaFbo);
    DeleteRb(msaaColor);
    DeleteRb(msaaDepth);
    DeleteFbo(sceneFbo);
    DeleteTex(sceneColor);
    DeleteTex(sceneDepth);
    DeleteFbo(colorOnlyFbo);
    DeleteFbo(keptFbo);
    DeleteTex(keptColor);
    DeleteTex(keptDepth);
    DeleteFbo(fluidDepthFbo);
    DeleteTex(fluidDepth);
    for (int i = 0; i < 2; ++i) {
        DeleteFbo(fluidSmoothFbo[i]);
        DeleteTex(fluidSmoothDepth[i]);
        DeleteTex(fluidThickness[i]);
    }
    DeleteFbo(fluidThicknessFbo);
    DeleteFbo(fluidNormalFbo);
    DeleteTex(fluidNormals);
    // Ensure clamps sizes to at least 1, so a zero size can never match and the next call
    // rebuilds.
    width = height = 0;
}

bool RenderTargets::Ensure(int w, int h, int msaaSamples, float fluidScale, bool halfFloatColor,
                           std::string& error) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == width && h == height && msaaSamples == samples && fluidScale == fluidScale_ &&
        halfFloatColor == halfFloat_ && hdrColor == hdr_ && sceneFbo)
        return true;
    Release();
    // Counts up on every rebuild, even one that fails further down, because the old pictures are
    // already gone by now.
    ++generation;
    width = w;
    height = h;
    samples = msaaSamples;
    fluidScale_ = fluidScale;
    halfFloat_ = halfFloatColor;
    hdr_ = hdrColor && halfFloatColor;

    if (!MakeColourAndDepth(sceneFbo, sceneColor, sceneDepth, "scene", error)) return false;

    glGenFramebuffers(1, &colorOnlyFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, colorOnlyFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    if (!Complete("colour", error)) return false;

    // With one sample or fewer msaaFbo stays 0, which sends opaqueFbo() to sceneFbo and turns
    // Resolve into a no-op.
    if (samples > 1) {
        glGenRenderbuffers(1, &msaaColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
        // Colour and depth formats match those of MakeColourAndDepth, as a multisample resolve
        // needs.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, hdr_ ? GL_RGBA16F : GL_RGBA8, w, h);
        glGenRenderbuffers(1, &msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
        if (!Complete("multisampled", error)) return false;
    }

    // Rounds to nearest: a width of 1281 at scale 0.5 gives 640.5 + 0.5 = 641, and the half size
    // below is (641 + 1) / 2 = 321. The minimum of 1 covers tiny scales.
    fluidWidth = std::max(1, static_cast<int>(static_cast<float>(w) * fluidScale + 0.5f));
    fluidHeight = std::max(1, static_cast<int>(static_cast<float>(h) * fluidScale + 0.5f));
    fluidDepth =
        MakeTexture(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, fluidWidth, fluidHeight, GL_NEAREST);
    glGenFramebuffers(1, &fluidDepthFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fluidDepthFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, fluidDepth, 0);
    // This framebuffer has depth only, so colour drawing and reading are switched off. The setting
    // belongs to the bound framebuffer and leaves the others alone.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (!Complete("fluid depth", error)) return false;

    fluidHalfWidth = (fluidWidth + 1) / 2;
    fluidHalfHeight = (fluidHeight + 1) / 2;
    const int hw = fluidHalfWidth, hh = fluidHalfHeight;
    for (int i = 0; i < 2; ++i) {
        fluidSmoothDepth[i] =
            MakeTexture(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, hw, hh, GL_NEAREST);
        // Follows halfFloatColor alone, not hdr_, so thickness can be half float while the scene
        // is 8-bit. The 8-bit fallback clamps values to 0..1.
        if (halfFloatColor)
            fluidThickness[i] = MakeTexture(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, hw, hh, GL_LINEAR);
        else
            fluidThickness[i] = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, hw, hh, GL_LINEAR);
        // Depth i and thickness i are attached together, so a pass drawing into framebuffer i must
        // sample the pair 1 - i.
        glGenFramebuffers(1, &fluidSmoothFbo[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, fluidSmoothFbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fluidThickness[i], 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, fluidSmoothDepth[i], 0);
        if (!Complete("fluid smoothing", error)) return false;
    }
    // Shares thickness texture 0 with fluidSmoothFbo[0], but without a depth attachment no
    // fragment is lost to the depth test.
    glGenFramebuffers(1, &fluidThicknessFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fluidThicknessFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fluidThickness[0], 0);
    if (!Complete("fluid thickness", error)) return false;
    fluidNormals = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, hw, hh, GL_LINEAR);
    glGenFramebuffers(1, &fluidNormalFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fluidNormalFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fluidNormals, 0);
    if (!Complete("fluid normals", error)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void RenderTargets::Resolve() const {
    if (!msaaFbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo);
    // The rectangles are identical because a multisampled blit cannot scale, and GL_NEAREST is
    // required once depth is included.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    // Rebinds both the read and draw targets, so drawing can continue on the resolved scene.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
}

void BloomTargets::Release() {
    for (int i = 0; i < 2; ++i) {
        DeleteFbo(fbo[i]);
        DeleteTex(color[i]);
    }
    width = height = 0;
}

// Uses the size as given, so any halving is up to the caller. Both buffers are identical, which
// lets a blur read one while drawing the other.
bool BloomTargets::Ensure(int w, int h, std::string& error) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == width && h == height && fbo[0]) return true;
    Release();
    width = w;
    height = h;
    for (int i = 0; i < 2; ++i) {
        color[i] = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h, GL_LINEAR);
        glGenFramebuffers(1, &fbo[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color[i], 0);
        if (!Complete("bloom", error)) return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

}  // namespace engine
