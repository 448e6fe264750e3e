#pragma once
// A cutting plane: a point on it and a normal. The normal need not be unit length; its side is
// the "positive" side of a cut.

#include <string>

#include "engine/core/math.hpp"

namespace engine {

struct CutPlane {
    Vector3 point;
    Vector3 normal;

    /// Both vectors finite and the normal longer than 1e-9.
    bool IsValid() const;
    /// Signed distance of p along the unit normal (positive on the normal's side).
    float Distance(Vector3 p) const { return Vector3::Dot(normal.Normalized(), p - point); }

    /// The same plane in an object's own coordinates, given the object's local-to-world matrix
    /// (affine: translation, rotation, any scale). The local normal is unit length and keeps the
    /// sides: a point on the positive side in the world is on the positive side locally. Returns
    /// false, with the reason in `error` when given, for an invalid plane or a matrix that cannot
    /// be inverted (a zero scale) or holds a NaN.
    bool ToLocal(const Matrix4x4& localToWorld, CutPlane& local, std::string* error = nullptr) const;
};

}  // namespace engine
