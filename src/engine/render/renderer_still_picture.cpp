// The kept picture of the solids that held still. In most frames only a few things move: the
// customer breathing, the lolly in hand, toppings falling into the mould. The screen view's opaque
// pass then copies the colour and depth of the surfaces in a picture it keeps, and draws only the
// others over it, each against the kept depth as if it had been drawn among them.
//
// The picture holds while the view it was drawn from (the camera, the lights, the settings, the
// still casters' shadow map) is the same and every surface in it is there and byte for byte as it
// was drawn (mesh, place, material). Surfaces that came to rest since are drawn over it like the
// moving ones, until there are so many of them that taking the picture again with them pays
// (toppings landing one by one). So what it shows never depends on which surfaces were guessed
// still.
//
// A surface in it can still change: a moving caster's shadow may fall on it. The picture is
// therefore drawn with the map of the still casters alone (RenderShadowMap), and any kept surface
// a moving caster's shadow may reach (InMovingShadow) is drawn again over it, with the whole map.
// Drawn again at the same place, it passes the depth test exactly where it showed.
//
// It is used only where it pays: taken when the view held since the last frame (a camera on its
// way would have it drawn for nothing every frame), and shown while at least a quarter of it need
// not be drawn again for the moving casters' shadows; otherwise the pass draws everything, as at
// full quality.
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "engine/core/change_stamp.hpp"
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

/// Whether under three quarters of `all` must be drawn again for the moving casters' shadows.
bool MostlyUnshaded(size_t redrawn, size_t all) {
    return redrawn * 4 < all * 3;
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
    bool show = false, take = false;
    if (keep) {
        SplitStillOpaque(targets, clearedColour, clearColour);
        const bool viewHeld = viewKey_ == lastViewKey_;
        lastViewKey_ = viewKey_;
        show = keptPictureHolds_ && MostlyUnshaded(keptRedraw_.size(), keptOpaque_.size());
        // Taken again while it shows when more came to rest since than half of what is in it.
        take = viewHeld && MostlyUnshaded(stillRedraw_.size(), stillOpaque_.size()) &&
               (!show || restingNotKept_ * 2 > keptOpaque_.size());
        show = show && !take;
    }
    if (take) {
        TakeStillPicture(targets);
        for (const DrawItem* item : stillRedraw_)
            DrawMeshItem(*item);
        for (const DrawItem* item : movingOpaque_)
            DrawMeshItem(*item);
    } else if (show) {
        CopyColourAndDepth(targets.keptFbo, targets.sceneFbo, targets.width, targets.height);
        stats_.keptOpaque = static_cast<int>(keptOpaque_.size());
        for (const DrawItem* item : keptRedraw_)
            DrawMeshItem(*item);
        for (const DrawItem* item : notKept_)
            DrawMeshItem(*item);
    } else {
        for (const DrawItem& item : opaque_)
            DrawMeshItem(item);
    }
}

void Renderer::TakeStillPicture(RenderTargets& targets) {
    // Drawn with the still casters' shadows only; the moving ones' fall on it afterwards.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, stillShadowDepth_);
    for (const DrawItem* item : stillOpaque_)
        DrawMeshItem(*item);
    CopyColourAndDepth(targets.sceneFbo, targets.keptFbo, targets.width, targets.height);
    glBindFramebuffer(GL_FRAMEBUFFER, targets.sceneFbo);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowShown_);

    keptPicture_ = NextChangeStamp();
    keptViewKey_ = viewKey_;
    keptItemKeys_.swap(stillItemKeys_);
    keptItems_ = stillOpaque_.size();
    for (size_t i = 0; i < stillSeen_.size(); ++i) {
        OpaqueSeen& seen = *stillSeen_[i];
        seen.picture = keptPicture_;
        seen.keyAt = stillKeyAt_[i];
        seen.keyLength = stillKeyAt_[i + 1] - stillKeyAt_[i];
    }
}

void Renderer::WriteViewKey(const RenderTargets& targets, bool clearedColour, Color clearColour) {
    KeyWriter key(viewKey_);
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
}

void Renderer::SplitStillOpaque(const RenderTargets& targets, bool clearedColour, Color clearColour) {
    for (auto* list : {&stillOpaque_, &stillRedraw_, &movingOpaque_, &keptOpaque_, &keptRedraw_, &notKept_})
        list->clear();
    stillItemKeys_.clear();
    stillKeyAt_.clear();
    stillSeen_.clear();
    restingNotKept_ = 0;
    WriteViewKey(targets, clearedColour, clearColour);
    bool holds = keptPicture_ != 0 && viewKey_ == keptViewKey_;
    size_t keptFound = 0;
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
        seen.hash = hash;
        seen.frame = frame_;
        const bool shaded = !movingReach_.empty() && InMovingShadow(item);

        const bool inPicture = holds && seen.picture == keptPicture_;
        if (inPicture && seen.keyLength == itemKey_.size() &&
            std::memcmp(keptItemKeys_.data() + seen.keyAt, itemKey_.data(), itemKey_.size()) == 0) {
            keptOpaque_.push_back(&item);
            if (shaded) keptRedraw_.push_back(&item);
            ++keptFound;
        } else {
            if (inPicture) holds = false;  // changed since it was drawn into the picture
            notKept_.push_back(&item);
            if (still) ++restingNotKept_;
        }
        if (!still) {
            movingOpaque_.push_back(&item);
            continue;
        }
        stillOpaque_.push_back(&item);
        stillSeen_.push_back(&seen);
        stillKeyAt_.push_back(stillItemKeys_.size());
        stillItemKeys_.insert(stillItemKeys_.end(), itemKey_.begin(), itemKey_.end());
        if (shaded) stillRedraw_.push_back(&item);
    }
    stillKeyAt_.push_back(stillItemKeys_.size());
    keptPictureHolds_ = holds && keptFound == keptItems_;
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
