/*
 * Maps a value and a size to the handle's anchors, and pointer positions back to a value. The
 * setters clamp and then call UpdateHandle; pointer events go through PointerInArea and DragTo and
 * end in SetValue, so listeners hear of drags too. A press stores the grab offset that later drags
 * subtract.
 */
#include "engine/gui/scrollbar.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/rect_transform.hpp"

namespace engine {

bool Scrollbar::horizontal() const {
    return direction == ScrollbarDirection::LeftToRight || direction == ScrollbarDirection::RightToLeft;
}
bool Scrollbar::reversed() const {
    return direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
}

void Scrollbar::SetValueWithoutNotify(float v) {
    value_ = Mathf::Clamp01(v);
    UpdateHandle();
}

void Scrollbar::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    // Compares the clamped result, so dragging on past an end of the bar calls no listener.
    if (value_ == before) return;
    // Iterating over a copy lets a listener add or remove listeners without invalidating this
    // loop.
    auto listeners = onValueChanged_;
    for (auto& l : listeners)
        if (l) l(value_);
}

void Scrollbar::SetSize(float s) {
    size_ = Mathf::Clamp01(s);
    UpdateHandle();
}

void Scrollbar::UpdateHandle() {
    RectTransform* h = handleRect.Get();
    if (!h) return;
    float start = value_ * (1 - size_);
    // Mirrors the handle: value 0.25 with size 0.2 gives start 0.2, which becomes 0.6, so the
    // handle covers 0.6 to 0.8.
    if (reversed()) start = 1 - size_ - start;
    Vector2 min{0, 0}, max{1, 1};
    if (horizontal()) {
        min.x = start;
        max.x = start + size_;
    } else {
        min.y = start;
        max.y = start + size_;
    }
    if (h->anchorMin() == min && h->anchorMax() == max) return;
    h->SetAnchors(min, max);
}

bool Scrollbar::PointerInArea(Vector2 screen, float& along, float& areaMin, float& areaLength) const {
    RectTransform* h = handleRect.Get();
    if (!h || !h->transform()->parent()) return false;
    Transform* area = h->transform()->parent();
    auto* areaRect = area->gameObject()->GetComponent<RectTransform>();
    if (!areaRect) return false;
    Vector3 local = area->InverseTransformPoint({screen.x, screen.y, 0});
    Rect r = areaRect->rect();
    along = horizontal() ? local.x : local.y;
    areaMin = horizontal() ? r.x : r.y;
    areaLength = horizontal() ? r.width : r.height;
    return true;
}

void Scrollbar::OnPointerDown(const PointerEventData& e) {
    float along = 0, areaMin = 0, areaLength = 0;
    // Cleared before the early return so that no offset survives from an earlier press. Left at 0,
    // it makes DragTo centre the handle on the pointer.
    grabOffset_ = 0;
    if (!PointerInArea(e.position, along, areaMin, areaLength) || areaLength <= 0) return;
    float handleLength = areaLength * size_;
    float start = value_ * (1 - size_);
    if (reversed()) start = 1 - size_ - start;
    float handleCentre = areaMin + (start + size_ * 0.5f) * areaLength;
    if (along >= handleCentre - handleLength * 0.5f && along <= handleCentre + handleLength * 0.5f)
        grabOffset_ = along - handleCentre;
    DragTo(e.position);
}

void Scrollbar::OnDrag(const PointerEventData& e) {
    DragTo(e.position);
}

void Scrollbar::DragTo(Vector2 screen) {
    float along = 0, areaMin = 0, areaLength = 0;
    if (!PointerInArea(screen, along, areaMin, areaLength)) return;
    float travel = areaLength * (1 - size_);
    // A handle that fills the area has no room to move, and the division below needs a positive
    // travel.
    if (travel <= 0) return;
    // With an area from 0 to 100, size 0.2 and no grab offset, a pointer at 50 gives start 40;
    // over a travel of 80 that is value 0.5.
    float handleStart = along - grabOffset_ - areaLength * size_ * 0.5f - areaMin;
    float v = Mathf::Clamp01(handleStart / travel);
    SetValue(reversed() ? 1 - v : v);
}

}  // namespace engine
