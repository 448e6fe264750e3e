/*
 * Stores a pose relative to the parent and works out world values on demand by walking up the
 * parent links. No world value is cached, so moving a parent shows in its descendants at once, at
 * a cost that grows with depth. World setters convert back to local terms through the parent. The
 * tree is held twice, as parent_ in the child and as children_ in the parent, so code that changes
 * one side must change the other.
 */
#include "engine/core/transform.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/invariants.hpp"

namespace engine {

void Transform::SetLocalRotation(Quaternion q) {
    // Must clear the hint with the rotation, or localEulerAngles would go on returning angles of
    // an earlier rotation.
    localRotation_ = q;
    eulerHintValid_ = false;
}

Vector3 Transform::localEulerAngles() const {
    if (eulerHintValid_) return eulerHint_;
    return localRotation_.eulerAngles();
}

void Transform::SetLocalEulerAngles(Vector3 euler) {
    // Writes the field directly because SetLocalRotation would drop the hint. The hint keeps what
    // a quaternion cannot: 370 degrees reads back as 370, not as an equivalent angle.
    localRotation_ = Quaternion::Euler(euler);
    eulerHint_ = euler;
    eulerHintValid_ = true;
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
}

Quaternion Transform::rotation() const {
    // Normalized at each level so that rounding errors do not build up along a deep chain.
    return parent_ ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion q) {
    // Solves world = parent * local for local, hence the parent's inverse on the left. Going
    // through SetLocalRotation also drops the Euler hint.
    SetLocalRotation(parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q);
}

Vector3 Transform::lossyScale() const {
    // Multiplies axis by axis and ignores rotation between levels, which is where the
    // approximation comes from.
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

void Transform::Translate(Vector3 delta, Space space) {
    // Turns delta by the rotation only, not the scale, so a Self move of 1 covers one world unit
    // even on a scaled object.
    if (space == Space::Self) delta = TransformDirection(delta);
    SetPosition(position() + delta);
}

void Transform::Rotate(Vector3 euler, Space space) {
    Quaternion q = Quaternion::Euler(euler);
    if (space == Space::Self) {
        // The order of the product picks the axes: q on the right turns about the object's own
        // axes, q on the left (below) about the world's.
        SetLocalRotation((localRotation_ * q).Normalized());
    } else {
        SetRotation((q * rotation()).Normalized());
    }
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 dir = target - position();
    // Compares a squared length, so targets closer than 1e-6 units give no usable direction and
    // leave the rotation as it was.
    if (dir.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

// Unlinks both sides but leaves the local pose alone and notifies nobody; SetParent does the rest.
void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // IsChildOf counts the transform itself, so this one test catches both self-parenting and a
    // descendant as parent. A cycle would make the upward walks endless.
    if (newParent && newParent->IsChildOf(this)) {
        auto nameOf = [](const Transform* t) {
            return t->gameObject() ? t->gameObject()->name : std::string("?");
        };
        BrokenRule(newParent == this
                       ? Str("Transform::SetParent: '", nameOf(this), "' cannot be its own parent; refused")
                       : Str("Transform::SetParent: '", nameOf(this), "' cannot go under '",
                             nameOf(newParent), "', which is inside it; refused"));
        return;
    }
    // The world pose has to be read before the links change, since it is derived from the old
    // parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    DetachFromParent();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // A parent axis scaled to about zero cannot be divided out, so the world scale is kept as
        // the local one. Otherwise world scale 2 under a parent of scale 4 becomes 0.5.
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    // Comes last so that the object sees the finished links and pose.
    if (gameObject()) gameObject()->OnParentChanged();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The range is that of the list without this transform. Moving A to 2 in [A, B, C] first
    // leaves [B, C], then inserts at the end: [B, C, A]. SetAsLastSibling passes 3, which clamps
    // to 2.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// An empty path returns this transform, and a trailing slash is ignored. There is no backtracking:
// if the first child "a" lacks "b", "a/b" fails even when a second "a" has it.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : current->children_) {
            if (c->gameObject() && c->gameObject()->name == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// True for the transform itself, false for a null ancestor.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

}  // namespace engine
