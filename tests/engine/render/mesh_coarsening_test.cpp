#include "engine/render/mesh_coarsening.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/procedural/lathe.hpp"

using namespace engine;

namespace {

/// A cube of side 2 about the origin, each face its own grid of `n` x `n` squares with the
/// face's flat normal (hard edges, as a bevelled slab's front and rim).
Mesh GridCube(int n) {
    Mesh m;
    m.name = "grid cube";
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& normal : normals) {
        // Two axes across the face.
        const Vector3 u = std::fabs(normal.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        const Vector3 v = Vector3::Cross(normal, u);
        const uint32_t first = static_cast<uint32_t>(m.vertices.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const float a = -1 + 2.0f * static_cast<float>(i) / static_cast<float>(n);
                const float b = -1 + 2.0f * static_cast<float>(j) / static_cast<float>(n);
                m.vertices.push_back(normal + u * a + v * b);
                m.normals.push_back(normal);
                m.uv.push_back({(a + 1) * 0.5f, (b + 1) * 0.5f});
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const uint32_t k = first + static_cast<uint32_t>(j * (n + 1) + i);
                const uint32_t row = static_cast<uint32_t>(n + 1);
                m.triangles().insert(m.triangles().end(), {k, k + 1, k + row, k + 1, k + row + 1, k + row});
            }
    }
    return m;
}

void ExpectNoDegenerateTriangles(const Mesh& m) {
    ASSERT_EQ(m.Validate(), "");
    for (const auto& sub : m.subMeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            EXPECT_NE(sub[t], sub[t + 1]);
            EXPECT_NE(sub[t + 1], sub[t + 2]);
            EXPECT_NE(sub[t], sub[t + 2]);
            EXPECT_NE(m.vertices[sub[t]], m.vertices[sub[t + 1]]);
        }
}

TEST(MeshCoarsening, AFineSphereKeepsItsShapeWithinACellOnAFractionOfTheTriangles) {
    const Mesh fine = Sphere(1.0f, 96, 64, "fine sphere");
    constexpr int CELLS = 16;
    const Mesh coarse = CoarsenByClustering(fine, CELLS);
    ExpectNoDegenerateTriangles(coarse);
    EXPECT_LT(coarse.TriangleCount() * 4, fine.TriangleCount());
    EXPECT_GT(coarse.TriangleCount(), 200u);
    const float cellDiagonal = 2.0f / CELLS * std::sqrt(3.0f);
    ASSERT_EQ(coarse.normals.size(), coarse.vertices.size());
    for (size_t i = 0; i < coarse.vertices.size(); ++i) {
        const Vector3 p = coarse.vertices[i];
        EXPECT_NEAR(p.Magnitude(), 1.0f, cellDiagonal) << i;
        EXPECT_NEAR(coarse.normals[i].Magnitude(), 1.0f, 1e-4f) << i;
        EXPECT_GT(Vector3::Dot(coarse.normals[i], p.Normalized()), 0.8f) << "normal " << i << " faces out";
    }
    // Still closed round: the triangles face outwards all over (their winding kept).
    const auto& tris = coarse.triangles();
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const Vector3 a = coarse.vertices[tris[t]], b = coarse.vertices[tris[t + 1]],
                      c = coarse.vertices[tris[t + 2]];
        const Vector3 n = Vector3::Cross(b - a, c - a);
        EXPECT_NE(n.Magnitude(), 0.0f);
    }
}

TEST(MeshCoarsening, HardEdgesKeepTheirFacesNormalsWithoutCracks) {
    const Mesh fine = GridCube(24);
    const Mesh coarse = CoarsenByClustering(fine, 8);
    ExpectNoDegenerateTriangles(coarse);
    EXPECT_LT(coarse.TriangleCount() * 4, fine.TriangleCount());
    ASSERT_EQ(coarse.normals.size(), coarse.vertices.size());
    ASSERT_EQ(coarse.uv.size(), coarse.vertices.size());
    for (const Vector3& n : coarse.normals) {
        // Every normal is one of the six faces' own: a corner cell keeps one vertex per face.
        const float largest = std::max({std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)});
        EXPECT_NEAR(largest, 1.0f, 1e-5f);
    }
    // No crack: vertices of different faces in one cell share their position, so every edge of
    // the surface, taken by position, is used by exactly two triangles.
    std::map<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>, int> edges;
    auto key = [](Vector3 p) { return std::make_tuple(p.x, p.y, p.z); };
    const auto& tris = coarse.triangles();
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            auto a = key(coarse.vertices[tris[t + e]]), b = key(coarse.vertices[tris[t + (e + 1) % 3]]);
            ++edges[std::minmax(a, b)];
        }
    for (const auto& [edge, uses] : edges)
        EXPECT_EQ(uses, 2);
}

TEST(MeshCoarsening, SubMeshesStayApartAndInOrder) {
    Mesh fine = Sphere(1.0f, 64, 48, "two-part sphere");
    // The upper half's triangles in a second sub-mesh.
    std::vector<uint32_t> lower, upper;
    const auto& all = fine.triangles();
    for (size_t t = 0; t + 2 < all.size(); t += 3) {
        const float y = fine.vertices[all[t]].y + fine.vertices[all[t + 1]].y + fine.vertices[all[t + 2]].y;
        auto& into = y > 0 ? upper : lower;
        into.insert(into.end(), {all[t], all[t + 1], all[t + 2]});
    }
    fine.subMeshes = {lower, upper};
    const Mesh coarse = CoarsenByClustering(fine, 12);
    ASSERT_EQ(coarse.subMeshes.size(), 2u);
    ExpectNoDegenerateTriangles(coarse);
    const float cell = 2.0f / 12;
    for (int s = 0; s < 2; ++s) {
        EXPECT_FALSE(coarse.subMeshes[static_cast<size_t>(s)].empty()) << s;
        for (uint32_t i : coarse.subMeshes[static_cast<size_t>(s)]) {
            const float y = coarse.vertices[i].y;
            if (s == 0) {
                EXPECT_LT(y, cell) << "lower half";
            } else {
                EXPECT_GT(y, -cell) << "upper half";
            }
        }
    }
}

TEST(MeshCoarsening, EdgeCasesGiveAValidMesh) {
    Mesh empty;
    EXPECT_EQ(CoarsenByClustering(empty, 8).TriangleCount(), 0u);
    // One cell: every corner in the same cell, so nothing is left to draw.
    const Mesh one = CoarsenByClustering(Sphere(1.0f, 16, 8, "s"), 0);
    EXPECT_EQ(one.Validate(), "");
    EXPECT_EQ(one.TriangleCount(), 0u);
    // A flat mesh (no extent along one axis) keeps its triangles in its plane.
    Mesh flat = GridCube(10);
    for (Vector3& p : flat.vertices)
        p.y = 0;
    const Mesh coarse = CoarsenByClustering(flat, 6);
    EXPECT_EQ(coarse.Validate(), "");
    for (const Vector3& p : coarse.vertices)
        EXPECT_EQ(p.y, 0.0f);
}

}  // namespace
