// What a frame is drawn from: the providers' liquid and canvas, gathered once a frame, and the
// key that tells a frame showing exactly what the last drawn one showed.
#include <cstring>
#include <type_traits>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/render/frame_key.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

void Renderer::SetSkipUnchangedFrames(bool on) {
    skipUnchanged_ = on;
    Invalidate();
}

// Draws nothing itself: the source is kept for GatherFrameInputs, and the liquid drawing is handed
// a wrapper that replays what was gathered. The wrapper captures this, so the renderer must stay
// at its address while it is set.
void Renderer::SetFluidProvider(FluidDrawProvider provider) {
    fluidSource_ = std::move(provider);
    if (!fluidSource_) {
        fluidProvider_ = nullptr;
        return;
    }
    // The liquid drawing gets what GatherFrameInputs took from the source for this frame.
    fluidProvider_ = [this](const Camera& camera, std::vector<FluidDrawBatch>& out) {
        // Entries are matched by camera address and only up to frameLiquidUsed_, since those past
        // it are left from an earlier frame. A camera that was not gathered adds nothing to out.
        // The batches are copied with their positions and colors pointers, so the provider's
        // arrays must live until the liquid is drawn.
        for (size_t i = 0; i < frameLiquidUsed_; ++i)
            if (frameLiquid_[i].camera == &camera) {
                out.insert(out.end(), frameLiquid_[i].batches.begin(), frameLiquid_[i].batches.end());
                return;
            }
    };
}

void Renderer::GatherFrameInputs(size_t firstScreenCamera) {
    // Only the count is reset: the entries stay, and their batch vectors keep their storage. After
    // a frame with three cameras, one with two uses entries 0 and 1 and leaves the third stale but
    // uncounted.
    frameLiquidUsed_ = 0;
    if (fluidSource_) {
        auto gather = [this](const Camera* camera) {
            if (frameLiquidUsed_ == frameLiquid_.size()) frameLiquid_.emplace_back();
            CameraLiquid& l = frameLiquid_[frameLiquidUsed_++];
            l.camera = camera;
            l.batches.clear();
            fluidSource_(*camera, l.batches);
        };
        // In drawing order, and only the cameras drawn, as the liquid drawing would ask.
        for (const Camera* c : targetCameras_)
            gather(c);
        for (size_t i = firstScreenCamera; i < screenCameras_.size(); ++i)
            gather(screenCameras_[i]);
    }
    // The canvas last: its provider may want to know which views showed liquid.
    canvasList_.Clear();
    if (canvasProvider_) canvasProvider_(canvasList_);
}

// Must run after GatherFrameInputs, as it reads the liquid and the canvas gathered there. Whatever
// can change the picture has to be added here, or two differing frames get the same key.
void Renderer::BuildFrameKey(int screenW, int screenH, size_t firstScreenCamera) {
    KeyWriter k(frameKey_);
    k.Add(screenW);
    k.Add(screenH);
    // While fullQualityOnly_ is set, a change of qualityStep_ makes no difference to the key.
    k.Add(fullQualityOnly_ ? 0 : qualityStep_);
    k.Add(settings_);
    k.Add(lights_.count);
    k.Add(lights_.vec);
    k.Add(lights_.color);
    k.Add(lights_.shadowLight);
    for (const Light* l : Light::allLights()) {
        k.Add(l);
        k.Add(l->transform()->localToWorldMatrix());
        k.Add(l->shadows);
    }
    k.Add(firstScreenCamera);
    auto addCameras = [&k](const std::vector<Camera*>& cameras) {
        // The size goes before the elements so that neighbouring lists cannot run together: two
        // target cameras and one screen camera must not read like one and two.
        k.Add(cameras.size());
        for (const Camera* c : cameras) {
            k.Add(c);
            k.Add(c->transform()->localToWorldMatrix());
            k.Add(c->fieldOfView);
            k.Add(c->nearClipPlane);
            k.Add(c->farClipPlane);
            k.Add(c->backgroundColor);
            k.Add(c->clearColor);
            k.Add(c->postProcessing);
            k.Add(c->exposure);
            k.Add(c->cullingMask);
            k.Add(c->targetWidth);
            k.Add(c->targetHeight);
            k.Add(c->depth);
            k.String(c->gameObject()->tag);
        }
    };
    addCameras(targetCameras_);
    addCameras(screenCameras_);
    for (const Camera* c : targetCameras_)
        k.Texture(targetResolver_ ? targetResolver_(*c).get() : nullptr);

    // Every mesh renderer that can draw, with its materials as the renderer reads them.
    for (Scene* scene : {SceneManager::persistentScene(), SceneManager::activeScene()}) {
        if (!scene) continue;
        for (const auto& object : scene->objects()) {
            const GameObject* go = object.get();
            bool checked = false;
            for (const auto& component : go->components()) {
                const auto* r = dynamic_cast<const MeshRenderer*>(component.get());
                if (!r || !r->enabled || !r->mesh) continue;
                // The object's own part is written once, before its first drawable renderer, so
                // two renderers on one object give one object part and two renderer parts. An
                // inactive object is left at that point with nothing written.
                if (!checked) {
                    if (!go->activeInHierarchy()) break;
                    checked = true;
                    k.Add(go);
                    k.Add(go->layer);
                    k.Add(go->transform()->localToWorldMatrix());
                }
                k.Add(r);
                k.Add(r->mesh.get());
                // The address alone would miss a mesh edited in place.
                k.Add(r->mesh->version);
                k.Add(r->castShadows);
                k.Add(r->sharedMaterials.size());
                for (const auto& m : r->sharedMaterials) {
                    k.Add(m.get());
                    if (m) k.Material(*m);
                }
            }
        }
    }
    // A live billboard particle moves with time: such a frame always draws.
    bool particles = false;
    for (const ParticleEffect* e : ParticleEffect::All())
        if (e->particleCount() > 0) particles = true;
    // The frame number sets this key apart from those of other frames, while the constant 0 lets
    // frames without particles match.
    k.Add(particles ? frame_ : 0);

    k.Add(frameLiquidUsed_);
    for (size_t i = 0; i < frameLiquidUsed_; ++i) {
        const CameraLiquid& l = frameLiquid_[i];
        k.Add(l.camera);
        k.Add(l.batches.size());
        for (const FluidDrawBatch& b : l.batches) {
            k.Add(b.count);
            k.Add(b.radius);
            k.Add(b.color);
            // The contents are keyed, not the pointer, because a provider may refill the same
            // array with new positions.
            if (b.positions) k.Bytes(b.positions, b.count * sizeof(Vector3));
            k.Add(b.colors != nullptr);
            if (b.colors) k.Bytes(b.colors, b.count * sizeof(Color));
        }
    }

    k.Add(canvasList_.quads.size());
    for (const CanvasQuad& q : canvasList_.quads) {
        k.Add(q.corners);
        k.Add(q.uvs);
        k.Add(q.color);
        k.Texture(q.texture.get());
        k.Add(q.clipped);
        // The rectangle of an unclipped quad is left out, so a change in it alone does not force a
        // new key.
        if (q.clipped) k.Add(q.clipRect);
    }
}

}  // namespace engine
