/*
 * Works out how canvas units map to screen pixels and keeps a process-wide list of canvases. The
 * constructor adds each canvas to that list, and AllInDrawOrder drops the dead ones and sorts the
 * rest. The scale is computed from the current screen size on each call, so PlaceOnScreen has to
 * run again after the screen changes.
 */
#include "engine/gui/canvas.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"

namespace engine {

namespace {
std::vector<Handle<Canvas>>& Registry() {
    static std::vector<Handle<Canvas>> canvases;
    return canvases;
}
uint64_t gNextCreationIndex = 0;
}  // namespace

Canvas::Canvas() : creationIndex_(gNextCreationIndex++) {
    auto& all = Registry();
    std::erase_if(all, [](const Handle<Canvas>& h) { return !h; });
    all.push_back(Handle<Canvas>(this));
}

float Canvas::scaleFactor() const {
    float w = static_cast<float>(Screen::width());
    float h = static_cast<float>(Screen::height());
    // A zero or negative reference would break the divisions below, so the default stands in.
    float refW = referenceResolution.x > 0 ? referenceResolution.x : REFERENCE_WIDTH;
    float refH = referenceResolution.y > 0 ? referenceResolution.y : REFERENCE_HEIGHT;
    switch (scaleMode) {
        case CanvasScaleMode::MatchWidth:
            return w / refW;
        case CanvasScaleMode::MatchHeight:
            return h / refH;
        case CanvasScaleMode::Fit:
            break;
    }
    // A 1536 x 2048 screen with the default reference gives min(1.42, 1.07) = 1.07, so the height
    // fits and the width has room left.
    return std::min(w / refW, h / refH);
}

Vector2 Canvas::size() const {
    float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

void Canvas::PlaceOnScreen() {
    Transform* t = transform();
    if (t->parent()) {
        static bool warned = false;
        if (!warned)
            Log::Error(Str("Canvas '", name(), "' is not on a root object; it is laid out as if it were"));
        warned = true;
    }
    float s = scaleFactor();
    t->SetLocalPosition({Screen::width() * 0.5f, Screen::height() * 0.5f, 0});
    t->SetLocalRotation(Quaternion::identity());
    t->SetLocalScale({s, s, 1});
}

void Canvas::AllInDrawOrder(std::vector<Canvas*>& out) {
    auto& all = Registry();
    std::erase_if(all, [](const Handle<Canvas>& h) { return !h; });
    out.clear();
    for (auto& h : all)
        out.push_back(h.Get());
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // Creation indices differ between canvases, so equal sorting orders still draw in a fixed
        // order.
        return a->creationIndex_ < b->creationIndex_;
    });
}

}  // namespace engine
