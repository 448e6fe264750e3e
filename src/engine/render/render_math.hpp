#pragma once
// Small matrix helpers the renderer needs beyond the engine's math types.

#include "engine/core/math.hpp"

namespace engine::rendermath {

/// Orthographic projection of the box x in [-halfWidth, halfWidth], y in [-halfHeight, halfHeight],
/// z in [zNear, zFar] (left-handed, +z forward) to GL clip space.
inline Matrix4x4 Orthographic(float halfWidth, float halfHeight, float zNear, float zFar) {
    Matrix4x4 p;
    p.at(0, 0) = 1.0f / halfWidth;
    p.at(1, 1) = 1.0f / halfHeight;
    p.at(2, 2) = 2.0f / (zFar - zNear);
    p.at(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return p;
}

/// The upper 3x3 of the inverse transpose of `m`, column-major, for transforming normals.
inline void NormalMatrix(const Matrix4x4& m, float out[9]) {
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    float det = a * A + b * B + c * C;
    float s = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // inverse = adjugate / det; its transpose has the cofactors in place: row r, col c = cof(r, c).
    out[0] = A * s, out[1] = D * s, out[2] = G * s;  // column 0: cof(0,0), cof(1,0), cof(2,0)
    out[3] = B * s, out[4] = E * s, out[5] = H * s;
    out[6] = C * s, out[7] = F * s, out[8] = I * s;
}

inline float Determinant3(const Matrix4x4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

/// The six planes (inward normals, x y z d) of the view volume of `viewProj`.
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& vp) {
        for (int i = 0; i < 3; ++i) {
            for (int s = 0; s < 2; ++s) {
                float sign = s == 0 ? 1.0f : -1.0f;
                Vector4 p{vp.at(3, 0) + sign * vp.at(i, 0), vp.at(3, 1) + sign * vp.at(i, 1),
                          vp.at(3, 2) + sign * vp.at(i, 2), vp.at(3, 3) + sign * vp.at(i, 3)};
                float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
                if (len > 1e-12f) p = {p.x / len, p.y / len, p.z / len, p.w / len};
                planes[i * 2 + s] = p;
            }
        }
    }
    bool SphereVisible(Vector3 c, float r) const {
        for (const Vector4& p : planes)
            if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
        return true;
    }
};

}  // namespace engine::rendermath
