#pragma once
// The layout of one widget: a rectangle placed against its parent's rectangle.
//
// Anchors (0..1, per axis) pick the points of the parent's rectangle that the widget's corners
// follow; `sizeDelta` is what the widget adds to the anchors' span (its plain size when both
// anchors are equal); `pivot` is the point of the widget the position refers to.
//
// The Transform's local position stays the truth, so tweens and game code that move a widget's
// local position or world position move it. The local position is the pivot's place in the
// parent's canvas units, measured from the parent's pivot; the anchored position is the same place
// measured from the anchor reference point (the point between the anchors, interpolated by the
// pivot). The two differ by an offset that depends on the parent's size, and when that size changes
// (a new screen shape, a resized parent) the layout pass shifts the local position by the change of
// offset, so that a widget anchored to the top edge stays the same distance below it.
//
// Re-parenting keeps whatever local position SetParent left; the anchored position is re-derived
// against the new parent.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class CanvasGroup;
class Graphic;
class Selectable;

/// The panel components of one widget object (the first of each kind).
struct WidgetParts {
    Graphic* graphic = nullptr;
    CanvasGroup* group = nullptr;
    Selectable* selectable = nullptr;
};

class GameObject;

class RectTransform : public Component {
  public:
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    /// Each keeps the anchored position (the local position moves if the anchor point moves).
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    /// Sets sizeDelta so that the rectangle gets this size with the current anchors.
    void SetSize(Vector2 size);

    Vector2 anchoredPosition();
    void SetAnchoredPosition(Vector2 p);

    /// Size in canvas units (the anchors' span of the parent plus sizeDelta).
    Vector2 size();
    /// The rectangle in this widget's own units, relative to its pivot.
    Rect rect();

    /// Layout pass: follows a parent whose size or pivot is given. Shifts the local position when
    /// the anchor offset changed since the last pass.
    void Refresh(Vector2 parentSize, Vector2 parentPivot, const Transform* parent);

    /// The object's graphic, canvas group and selectable. Kept between layout passes, and looked
    /// up again when the object's list of components changes.
    const WidgetParts& parts();
    static WidgetParts FindParts(const GameObject& object);

  private:
    Vector2 AnchorOffset() const;
    void Bind();
    void Rebind(Vector2 parentSize, Vector2 parentPivot, const Transform* parent);
    void ApplyOffset();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};

    // The parent as last seen and the offset the local position holds against it.
    bool bound_ = false;
    Handle<Transform> boundParent_;
    Vector2 parentSize_{};
    Vector2 parentPivot_{0.5f, 0.5f};
    Vector2 appliedOffset_{};

    WidgetParts parts_;
    size_t partsCount_ = 0;
    const Component* partsLast_ = nullptr;
};

}  // namespace engine
