#pragma once
// Closed test meshes for the fluid tests.

#include <cmath>
#include <vector>

#include "engine/core/mesh.hpp"

namespace fluid_test {

inline void AddQuad(engine::Mesh& m, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c,
                    engine::Vector3 d) {
    auto base = uint32_t(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    m.triangles().insert(m.triangles().end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

/// A square cup standing on y = 0: outer half width `outer`, inner half width `inner`, floor top at
/// `floor`, rim at `height`. One closed surface (outside, rim, inside, floor), like a mould block
/// with its cavity dug in from the top. Quads do not share vertices, as in a mesh split along
/// normal seams.
inline engine::Mesh MakeCup(float outer = 1.0f, float inner = 0.8f, float floor = 0.2f, float height = 1.2f) {
    using engine::Vector3;
    engine::Mesh m;
    m.name = "cup";
    const float o = outer, i = inner;
    const Vector3 ob[4] = {{-o, 0, -o}, {o, 0, -o}, {o, 0, o}, {-o, 0, o}};
    const Vector3 ot[4] = {{-o, height, -o}, {o, height, -o}, {o, height, o}, {-o, height, o}};
    const Vector3 it[4] = {{-i, height, -i}, {i, height, -i}, {i, height, i}, {-i, height, i}};
    const Vector3 ib[4] = {{-i, floor, -i}, {i, floor, -i}, {i, floor, i}, {-i, floor, i}};
    for (int k = 0; k < 4; ++k) {
        int n = (k + 1) % 4;
        AddQuad(m, ob[k], ob[n], ot[n], ot[k]);  // outer wall
        AddQuad(m, ot[k], ot[n], it[n], it[k]);  // rim
        AddQuad(m, it[k], it[n], ib[n], ib[k]);  // inner wall
    }
    AddQuad(m, ob[3], ob[2], ob[1], ob[0]);  // bottom
    AddQuad(m, ib[0], ib[1], ib[2], ib[3]);  // cavity floor
    return m;
}

/// An axis-aligned closed box mesh.
inline engine::Mesh MakeBoxMesh(engine::Vector3 half) {
    using engine::Vector3;
    engine::Mesh m;
    m.name = "box";
    const float x = half.x, y = half.y, z = half.z;
    AddQuad(m, {-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z});
    AddQuad(m, {-x, -y, z}, {-x, y, z}, {x, y, z}, {x, -y, z});
    AddQuad(m, {-x, -y, -z}, {-x, y, -z}, {-x, y, z}, {-x, -y, z});
    AddQuad(m, {x, -y, -z}, {x, -y, z}, {x, y, z}, {x, y, -z});
    AddQuad(m, {-x, -y, -z}, {-x, -y, z}, {x, -y, z}, {x, -y, -z});
    AddQuad(m, {-x, y, -z}, {x, y, -z}, {x, y, z}, {-x, y, z});
    return m;
}

/// A lolly-like body: a rounded rectangle (half sizes `half`, corner radius `corner`) extruded
/// along z to `depth` with a round bevel of `bevel` (less than `corner`), `perCorner` outline
/// points per corner and `rings` rings across the bevelled side. Closed by two flat caps. With the
/// defaults it has 4,002 vertices, about the size of the game's lolly bodies.
inline engine::Mesh MakeLollySlab(engine::Vector2 half = {0.7f, 1.0f}, float corner = 0.5f,
                                  float depth = 0.3f, float bevel = 0.12f, int perCorner = 50,
                                  int rings = 20) {
    using engine::Vector3;
    engine::Mesh m;
    m.name = "lolly slab";
    const float pi = 3.14159265f;
    const int around = 4 * perCorner;
    const float cx[4] = {half.x - corner, -(half.x - corner), -(half.x - corner), half.x - corner};
    const float cy[4] = {half.y - corner, half.y - corner, -(half.y - corner), -(half.y - corner)};
    for (int r = 0; r < rings; ++r) {
        // From the back face (z = -depth / 2) round the bevel to the front face.
        const float theta = -0.5f * pi + pi * float(r) / float(rings - 1);
        const float inset = bevel * (1.0f - std::cos(theta));
        const float z = 0.5f * depth * std::sin(theta);
        for (int q = 0; q < 4; ++q)
            for (int s = 0; s < perCorner; ++s) {
                const float a = 0.5f * pi * (float(q) + float(s) / float(perCorner - 1));
                const float rad = corner - inset;
                m.vertices.push_back({cx[q] + rad * std::cos(a), cy[q] + rad * std::sin(a), z});
            }
    }
    auto& tris = m.triangles();
    for (int r = 0; r + 1 < rings; ++r)
        for (int k = 0; k < around; ++k) {
            const uint32_t a = uint32_t(r * around + k), b = uint32_t(r * around + (k + 1) % around);
            const uint32_t c = a + uint32_t(around), d = b + uint32_t(around);
            tris.insert(tris.end(), {a, b, d, a, d, c});
        }
    // Caps: fans from a centre vertex (the outline is convex).
    for (int cap = 0; cap < 2; ++cap) {
        const int ring = cap == 0 ? 0 : rings - 1;
        const uint32_t centre = uint32_t(m.vertices.size());
        m.vertices.push_back({0.0f, 0.0f, m.vertices[size_t(ring * around)].z});
        for (int k = 0; k < around; ++k) {
            const uint32_t a = uint32_t(ring * around + k), b = uint32_t(ring * around + (k + 1) % around);
            if (cap == 0)
                tris.insert(tris.end(), {centre, b, a});
            else
                tris.insert(tris.end(), {centre, a, b});
        }
    }
    return m;
}

}  // namespace fluid_test
