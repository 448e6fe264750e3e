#include "engine/meshcut/cut_plane.hpp"

#include <cmath>

namespace engine {

namespace {

bool IsFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Fail(std::string* error, const char* message) {
    if (error) *error = message;
    return false;
}

}  // namespace

bool CutPlane::IsValid() const {
    return IsFinite(point) && IsFinite(normal) && normal.Magnitude() > 1e-9f;
}

bool CutPlane::ToLocal(const Matrix4x4& localToWorld, CutPlane& local, std::string* error) const {
    if (!IsValid()) return Fail(error, "cutting plane has a non-finite point or a zero-length normal");
    for (float v : localToWorld.m)
        if (!std::isfinite(v)) return Fail(error, "object's local-to-world matrix holds a non-finite value");
    const Matrix4x4& m = localToWorld;
    const double det =
        double(m.at(0, 0)) * (double(m.at(1, 1)) * m.at(2, 2) - double(m.at(1, 2)) * m.at(2, 1)) -
        double(m.at(0, 1)) * (double(m.at(1, 0)) * m.at(2, 2) - double(m.at(1, 2)) * m.at(2, 0)) +
        double(m.at(0, 2)) * (double(m.at(1, 0)) * m.at(2, 1) - double(m.at(1, 1)) * m.at(2, 0));
    // Matrix4x4::Inverse gives up below this determinant; refuse rather than cut with a wrong plane.
    if (!(std::fabs(det) > 1e-20))
        return Fail(error, "object's local-to-world matrix cannot be inverted (zero scale)");

    local.point = m.Inverse().MultiplyPoint3x4(point);
    // A plane n . (x - p) = 0 with x = M x' becomes (M^T n) . (x' - p') = 0: normals map by the
    // transpose of the linear part, which keeps them perpendicular under non-uniform scale.
    Vector3 n = normal.Normalized();
    Vector3 ln{m.at(0, 0) * n.x + m.at(1, 0) * n.y + m.at(2, 0) * n.z,
               m.at(0, 1) * n.x + m.at(1, 1) * n.y + m.at(2, 1) * n.z,
               m.at(0, 2) * n.x + m.at(1, 2) * n.y + m.at(2, 2) * n.z};
    local.normal = ln.Normalized();
    if (!local.IsValid()) return Fail(error, "cutting plane does not map into the object's coordinates");
    return true;
}

}  // namespace engine
