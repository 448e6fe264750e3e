// The kept picture of the solids that held still. In most frames only a few things move: the
// customer breathing, the lolly in hand, a button's mould. The screen view's opaque pass then
// copies the colour and depth of every surface that held still since the last frame from a
// picture it keeps, and draws only the others over it, each against the kept depth as if it had
// been drawn among them.
//
// A surface that held still can still change: a moving caster's shadow may fall on it. The kept
// picture is therefore drawn with the map of the still casters alone (RenderShadowMap), and any
// still surface a moving caster's shadow may reach (InMovingShadow) is drawn again over it, with
// the whole map. Drawn again at the same place, it passes the depth test exactly where it showed.
//
// It is used only where it pays: it is drawn when what held still did so in the last frame too,
// and shown while at least a quarter of it need not be drawn again for the moving casters'
// shadows (toppings falling into the mould darken most of the box); otherwise
// the pass draws everything, as at full quality.
//
// The picture is drawn anew whenever its key (the view, the lights, the quality, the still map,
// and every still surface's mesh, place and material) differs from the one it was drawn from, so
// what it shows never depends on which surfaces were taken as still.
#include <cmath>
#include <functional>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/render/frame_key.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

namespace {
/// Copies colour and depth from one framebuffer to another of the same size and formats, and
/// leaves `to` bound.
void CopyColourAndDepth(GLuint from, GLuint to, GLsizei w, GLsizei h) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, to);
}
}  // namespace

void Renderer::DrawOpaqueItems(RenderTargets& targets, bool keep, bool clearedColour, Color clearColour) {
    if (keep) {
        if (!targets.EnsureKeptCopy(lastError_)) {
            Log::Error(lastError_);
            keep = false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, targets.sceneFbo);  // making the copy bound its own
    }
    if (keep) {
        SplitStillOpaque(targets, clearedColour, clearColour);
        const bool reuse = keptKey_ == drawnKeptKey_;
        // Drawn anew only when what held still did so in the last frame too (a camera on its way,
        // toppings landing one by one would have it drawn for nothing every other frame), and
        // kept only when a good part of it need not be drawn again for the moving casters' shadows.
        const bool stable = keptKey_ == lastKeptKey_;
        lastKeptKey_ = keptKey_;
        keep = (reuse || stable) && redrawOpaque_.size() * 4 < stillOpaque_.size() * 3;
    }
    if (!keep) {
        for (const DrawItem& item : opaque_)
            DrawMeshItem(item);
        return;
    }
    const GLsizei w = targets.width, h = targets.height;
    if (keptKey_ == drawnKeptKey_) {
        CopyColourAndDepth(targets.keptFbo, targets.sceneFbo, w, h);
        stats_.keptOpaque = static_cast<int>(stillOpaque_.size());
    } else {
        // Drawn with the still casters' shadows only; the moving ones' fall on it below.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, stillShadowDepth_);
        for (const DrawItem* item : stillOpaque_)
            DrawMeshItem(*item);
        CopyColourAndDepth(targets.sceneFbo, targets.keptFbo, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, targets.sceneFbo);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowShown_);
        drawnKeptKey_.swap(keptKey_);
    }
    for (const DrawItem* item : redrawOpaque_)
        DrawMeshItem(*item);
    for (const DrawItem* item : movingOpaque_)
        DrawMeshItem(*item);
}

void Renderer::SplitStillOpaque(const RenderTargets& targets, bool clearedColour, Color clearColour) {
    stillOpaque_.clear();
    movingOpaque_.clear();
    redrawOpaque_.clear();
    KeyWriter key(keptKey_);
    key.Add(targets.generation);
    key.Add(targets.width);
    key.Add(targets.height);
    key.Add(clearedColour);
    key.Add(clearColour);
    key.Add(litPassSettings_.viewProj);
    key.Add(litPassSettings_.cameraPos);
    key.Add(litPassSettings_.asSetExposure);
    key.Add(settings_);
    key.Add(qualityStep_);
    key.Add(lights_.count);
    key.Add(lights_.vec);
    key.Add(lights_.color);
    key.Add(lights_.shadowLight);
    key.Add(shadowValid_);
    if (shadowValid_) {
        key.Add(shadowMatrix_);
        key.Add(stillShadowDraws_);
    }
    for (const DrawItem& item : opaque_) {
        KeyWriter part(itemKey_);
        part.Add(item.source);
        part.Add(item.subMesh);
        part.Add(item.mesh->vao);
        part.Add(item.mesh->version);
        const auto& range = item.mesh->subMeshes[static_cast<size_t>(item.subMesh)];
        part.Add(range.offset);
        part.Add(range.count);
        part.Add(item.model);
        part.Add(item.material);
        part.Material(*item.material);
        const size_t hash = std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(itemKey_.data()), itemKey_.size()));
        OpaqueSeen& seen = opaqueSeen_[{item.source, item.subMesh}];
        const bool still = seen.frame != 0 && seen.hash == hash;
        seen = {hash, frame_};
        if (!still) {
            movingOpaque_.push_back(&item);
            continue;
        }
        stillOpaque_.push_back(&item);
        key.Bytes(itemKey_.data(), itemKey_.size());
        if (!movingReach_.empty() && InMovingShadow(item)) redrawOpaque_.push_back(&item);
    }
}

bool Renderer::InMovingShadow(const DrawItem& item) const {
    const Vector3 c = lightView_.MultiplyPoint3x4(item.center);
    for (const ShadowReach& r : movingReach_) {
        const float dx = c.x - r.x, dy = c.y - r.y, reach = item.radius + r.radius;
        if (dx * dx + dy * dy < reach * reach) return true;
    }
    return false;
}

}  // namespace engine
