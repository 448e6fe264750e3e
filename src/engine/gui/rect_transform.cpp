/*
 * Keeps a widget's local position in step with its anchors while leaving that position free for
 * other code to change. Each widget remembers its parent, the parent's size and pivot, and the
 * anchor offset already contained in the local position; a change of layout moves the widget only
 * by the difference between the new offset and the remembered one. Accessors bind to the parent on
 * demand, and the layout pass supplies later parent sizes through Refresh.
 */
#include "engine/gui/rect_transform.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/canvas.hpp"
#include "engine/gui/canvas_group.hpp"
#include "engine/gui/graphic.hpp"
#include "engine/gui/selectable.hpp"

namespace engine {

namespace {
Vector2 Lerp2(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
Vector2 Mul2(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
}  // namespace

Vector2 RectTransform::AnchorOffset() const {
    // From the parent's pivot to the anchor reference point, in the parent's units.
    return Mul2(Lerp2(anchorMin_, anchorMax_, pivot_) - parentPivot_, parentSize_);
}

// Takes the new offset as already applied and does not move the widget, so the local position
// stands as it is under a new parent.
void RectTransform::Rebind(Vector2 parentSize, Vector2 parentPivot, const Transform* parent) {
    bound_ = true;
    boundParent_ = Handle<Transform>(parent);
    parentSize_ = parentSize;
    parentPivot_ = parentPivot;
    appliedOffset_ = AnchorOffset();
}

void RectTransform::Bind() {
    Transform* parent = transform()->parent();
    // Only a change of parent is noticed here; a new size of the same parent arrives through
    // Refresh.
    if (bound_ && boundParent_.Get() == parent) return;
    Vector2 size{}, pivot{0.5f, 0.5f};
    if (parent) {
        if (auto* prt = parent->gameObject()->GetComponent<RectTransform>()) {
            // Asking the parent for its size binds it in turn, so a chain of new widgets resolves
            // upwards before any layout pass.
            size = prt->size();
            pivot = prt->pivot();
        } else if (auto* canvas = parent->gameObject()->GetComponent<Canvas>()) {
            size = canvas->size();
        }
    }
    Rebind(size, pivot, parent);
}

void RectTransform::ApplyOffset() {
    Vector2 offset = AnchorOffset();
    if (offset == appliedOffset_) return;
    Vector3 p = transform()->localPosition();
    Vector2 shift = offset - appliedOffset_;
    transform()->SetLocalPosition({p.x + shift.x, p.y + shift.y, p.z});
    appliedOffset_ = offset;
}

void RectTransform::Refresh(Vector2 parentSize, Vector2 parentPivot, const Transform* parent) {
    if (!bound_ || boundParent_.Get() != parent) {
        Rebind(parentSize, parentPivot, parent);
        return;
    }
    parentSize_ = parentSize;
    parentPivot_ = parentPivot;
    ApplyOffset();
}

void RectTransform::SetAnchorMin(Vector2 v) {
    SetAnchors(v, anchorMax_);
}
void RectTransform::SetAnchorMax(Vector2 v) {
    SetAnchors(anchorMin_, v);
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    // Binding must come before the anchors change. Done afterwards, a first bind would record the
    // new offset as applied and the widget would not shift.
    Bind();
    anchorMin_ = min;
    anchorMax_ = max;
    ApplyOffset();
}

void RectTransform::SetPivot(Vector2 v) {
    Bind();
    pivot_ = v;
    ApplyOffset();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
}

void RectTransform::SetSize(Vector2 size) {
    Bind();
    // With anchors spanning a parent 800 wide, a width of 600 is stored as -200.
    sizeDelta_ = size - Mul2(anchorMax_ - anchorMin_, parentSize_);
}

Vector2 RectTransform::anchoredPosition() {
    Bind();
    return transform()->localPosition().xy() - appliedOffset_;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    Bind();
    Vector3 local = transform()->localPosition();
    transform()->SetLocalPosition({p.x + appliedOffset_.x, p.y + appliedOffset_.y, local.z});
}

Vector2 RectTransform::size() {
    Bind();
    return Mul2(anchorMax_ - anchorMin_, parentSize_) + sizeDelta_;
}

Rect RectTransform::rect() {
    // A 100 by 40 widget with a centred pivot gives (-50, -20, 100, 40).
    Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

WidgetParts RectTransform::FindParts(const GameObject& object) {
    WidgetParts p;
    const auto& components = object.components();
    for (size_t i = 1; i < components.size(); ++i) {  // 0 is the Transform
        Component* c = components[i].get();
        if (dynamic_cast<RectTransform*>(c)) continue;
        if (auto* g = dynamic_cast<Graphic*>(c)) {
            if (!p.graphic) p.graphic = g;
        } else if (auto* s = dynamic_cast<Selectable*>(c)) {
            if (!p.selectable) p.selectable = s;
        } else if (auto* cg = dynamic_cast<CanvasGroup*>(c)) {
            if (!p.group) p.group = cg;
        }
    }
    return p;
}

const WidgetParts& RectTransform::parts() {
    // Adding or removing a component changes the count or the last entry.
    const auto& components = gameObject()->components();
    const Component* last = components.back().get();
    if (components.size() != partsCount_ || last != partsLast_) {
        parts_ = FindParts(*gameObject());
        partsCount_ = components.size();
        partsLast_ = last;
    }
    return parts_;
}

}  // namespace engine
