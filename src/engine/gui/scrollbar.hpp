#pragma once
// A scroll bar: a `value` in 0..1 shown by a handle that slides along the bar.
//
// The handle is `handleRect`, a child of a sliding area (usually a child of the scroll bar that
// spans it). The scroll bar owns the handle's anchors along its axis: the handle covers the part
// [value * (1 - size), value * (1 - size) + size] of the sliding area (reversed for right-to-left
// and top-to-bottom bars) and spans it across; give the handle a sizeDelta and anchored position
// of 0 so it fits that part exactly.
//
// Dragging: a press on the handle drags it, keeping the point that was grabbed under the pointer;
// a press elsewhere on the bar first centres the handle on the pointer. A non-interactable scroll
// bar (for a bar driven by code, such as a progress cursor) only shows its value.

#include <functional>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/gui/selectable.hpp"

namespace engine {

class RectTransform;

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Scrollbar : public Selectable {
  public:
    Handle<RectTransform> handleRect;
    ScrollbarDirection direction = ScrollbarDirection::LeftToRight;

    float value() const { return value_; }
    /// Clamps to 0..1, moves the handle, and calls the listeners when the value changed.
    void SetValue(float v);
    /// Sets the value without calling the listeners.
    void SetValueWithoutNotify(float v);
    /// The handle's share of the bar, 0..1.
    float size() const { return size_; }
    void SetSize(float s);

    void AddValueChangedListener(std::function<void(float)> listener) {
        onValueChanged_.push_back(std::move(listener));
    }
    void RemoveAllValueChangedListeners() { onValueChanged_.clear(); }

    /// Sets the handle's anchors for the current value and size.
    void UpdateHandle();

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnLayout() override { UpdateHandle(); }

  private:
    bool horizontal() const;
    bool reversed() const;
    /// The pointer's place along the axis in the sliding area's own units, and that area's rect.
    bool PointerInArea(Vector2 screen, float& along, float& areaMin, float& areaLength) const;
    void DragTo(Vector2 screen);

    float value_ = 0;
    float size_ = 0.2f;
    float grabOffset_ = 0;  // from the handle's centre to the grabbed point, along the axis
    std::vector<std::function<void(float)>> onValueChanged_;
};

}  // namespace engine
