/*
 * Turns an outline in the (radius, y) half-plane into a surface of revolution. AppendArcPoints
 * collects outline points, ProfileFromPolyline gives them normals, v and sub-mesh numbers, and
 * Lathe spins the result into rings of vertices joined by triangles; Capsule and Sphere run that
 * chain on ready-made outlines. The steps rely on exact floats: a radius of exactly 0 marks a pole
 * and identical neighbouring positions mark a crease, so both must survive from one step to the
 * next.
 */
#include "engine/procedural/lathe.hpp"

#include <cmath>
#include <stdexcept>

#include "engine/procedural/mesh_builder.hpp"

namespace engine {

Mesh Lathe(const std::vector<LathePoint>& profile, int segments, const std::string& name, int subMeshCount) {
    if (profile.size() < 2 || segments < 3)
        throw std::invalid_argument("Lathe: need 2 profile points and 3 segments");
    MeshBuilder builder(name, subMeshCount);
    // One column more than `segments`: the seam needs two vertices at one position, with u = 0 and
    // u = 1, or the last band would run the texture backwards.
    std::vector<float> cosA(size_t(segments) + 1), sinA(size_t(segments) + 1);
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * Mathf::PI * float(s) / float(segments);
        cosA[size_t(s)] = std::cos(a);
        sinA[size_t(s)] = std::sin(a);
    }
    // The seam column repeats the first column's position bit for bit.
    cosA[size_t(segments)] = cosA[0];
    sinA[size_t(segments)] = sinA[0];
    std::vector<uint32_t> first(profile.size());
    for (size_t i = 0; i < profile.size(); ++i) {
        const LathePoint& p = profile[i];
        // Each ring, a pole included, gets segments + 1 vertices, so column s of profile point i
        // is at first[i] + s.
        first[i] = builder.VertexCount();
        for (int s = 0; s <= segments; ++s) {
            float c = cosA[size_t(s)], sn = sinA[size_t(s)];
            Vector3 pos = p.radius == 0 ? Vector3(0, p.y, 0) : Vector3(p.radius * c, p.y, p.radius * sn);
            Vector3 normal(p.normalOut * c, p.normalUp, p.normalOut * sn);
            // A pole's vertex sits half a step round so its texture coordinate matches its triangle.
            float u = (float(s) + (p.radius == 0 ? 0.5f : 0.0f)) / float(segments);
            builder.AddVertex(pos, normal, {u, p.v});
        }
    }
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        const LathePoint &a = profile[i], &b = profile[i + 1];
        if (a.radius == b.radius && a.y == b.y) continue;  // a crease: nothing between
        if (a.radius == 0 && b.radius == 0) continue;
        // Going round (+x towards +z) and then along the profile, Cross(round, along) faces
        // (-dy, dr) in the (out, up) plane... so the order depends on the profile's direction.
        float dr = b.radius - a.radius, dy = b.y - a.y;
        float nOut = a.normalOut + b.normalOut, nUp = a.normalUp + b.normalUp;
        // Example: a wall going up from (1, 0) to (1, 1) with outward normals has dr = 0, dy = 1
        // and nOut = 2, giving -2, so its triangles are flipped to face out.
        bool flip = -nOut * dy + nUp * dr < 0;
        for (int s = 0; s < segments; ++s) {
            uint32_t a0 = first[i] + uint32_t(s), a1 = a0 + 1;
            uint32_t b0 = first[i + 1] + uint32_t(s), b1 = b0 + 1;
            auto tri = [&](uint32_t x, uint32_t y, uint32_t z) {
                if (flip) {
                    builder.AddTriangle(x, z, y, a.subMesh);
                } else {
                    builder.AddTriangle(x, y, z, a.subMesh);
                }
            };
            // At a pole one edge of the quad shrinks to a point, so the triangle holding that edge
            // would have no area and is left out.
            if (a.radius != 0) tri(a0, a1, b0);
            if (b.radius != 0) tri(a1, b1, b0);
        }
    }
    return builder.Build();
}

void AppendArcPoints(std::vector<Vector2>& points, Vector2 centre, float radius, float from, float to,
                     int steps) {
    for (int i = 0; i <= steps; ++i) {
        float a = from + (to - from) * float(i) / float(steps);
        Vector2 p(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
        // The float cosine of a quarter turn is not quite 0 (about 4e-8 in size); left alone,
        // Lathe would see a tiny ring instead of a pole.
        if (std::fabs(p.x) < 1e-6f) p.x = 0;
        // A capsule of height 2 radius has no wall, so its second arc starts where the first
        // ended; ProfileFromPolyline would throw on the repeat.
        if (!points.empty() && Vector2::Distance(points.back(), p) < 1e-6f) continue;
        points.push_back(p);
    }
}

std::vector<LathePoint> ProfileFromPolyline(const std::vector<Vector2>& points, float creaseDegrees,
                                            const std::vector<int>& subMeshes) {
    const size_t n = points.size();
    if (n < 2) throw std::invalid_argument("ProfileFromPolyline: need at least 2 points");
    auto direction = [&](size_t i) {  // of segment i
        Vector2 d = points[i + 1] - points[i];
        float len = d.Magnitude();
        if (len <= 0) throw std::invalid_argument("ProfileFromPolyline: two points repeat");
        return d / len;
    };
    auto normalOf = [](Vector2 t) { return Vector2(t.y, -t.x); };
    auto subMeshOf = [&](size_t segment) { return segment < subMeshes.size() ? subMeshes[segment] : 0; };
    std::vector<float> along(n, 0);
    for (size_t i = 1; i < n; ++i)
        along[i] = along[i - 1] + Vector2::Distance(points[i - 1], points[i]);
    const float total = along.back();
    const float creaseCos = std::cos(creaseDegrees * Mathf::Deg2Rad);
    std::vector<LathePoint> out;
    for (size_t i = 0; i < n; ++i) {
        float v = along[i] / total;
        // The last point starts no segment, so it takes the number of the segment before it.
        int sub = subMeshOf(std::min(i, n - 2));
        if (i == 0 || i + 1 == n) {
            Vector2 nn = normalOf(direction(i == 0 ? 0 : n - 2));
            // At a pole the surface is flat across the axis.
            if (points[i].x == 0) nn = Vector2(0, nn.y > 0 ? 1.0f : -1.0f);
            out.push_back({points[i].x, points[i].y, nn.x, nn.y, v, sub});
            continue;
        }
        Vector2 before = direction(i - 1), after = direction(i);
        // The dot product of unit directions is the cosine of the turn: with a 60 degree limit, a
        // right angle gives 0 < 0.5 and is doubled.
        if (before.x * after.x + before.y * after.y < creaseCos) {
            Vector2 n0 = normalOf(before), n1 = normalOf(after);
            out.push_back({points[i].x, points[i].y, n0.x, n0.y, v, sub});
            out.push_back({points[i].x, points[i].y, n1.x, n1.y, v, sub});
        } else {
            Vector2 t = before + after;
            Vector2 nn = normalOf(t / t.Magnitude());
            out.push_back({points[i].x, points[i].y, nn.x, nn.y, v, sub});
        }
    }
    return out;
}

Mesh Capsule(float radius, float bottom, float top, int segments, int capSteps, const std::string& name) {
    // The negated comparisons reject NaN as well.
    if (!(radius > 0) || !(top - bottom >= 2 * radius))
        throw std::invalid_argument("Capsule: need top - bottom >= 2 radius > 0");
    const float half = Mathf::PI * 0.5f;
    std::vector<Vector2> points;
    AppendArcPoints(points, {0, bottom + radius}, radius, -half, 0, capSteps);
    AppendArcPoints(points, {0, top - radius}, radius, 0, half, capSteps);
    return Lathe(ProfileFromPolyline(points, 60), segments, name);
}

Mesh Sphere(float radius, int segments, int rings, const std::string& name) {
    if (!(radius > 0) || rings < 2) throw std::invalid_argument("Sphere: need radius > 0 and 2 rings");
    const float half = Mathf::PI * 0.5f;
    std::vector<Vector2> points;
    AppendArcPoints(points, {0, 0}, radius, -half, half, rings);
    // With 6 rings the outline turns 30 degrees at each inner point, under the 60 degree limit, so
    // shading is smooth; with 2 rings it turns 90 degrees at the equator and gets a crease there.
    return Lathe(ProfileFromPolyline(points, 60), segments, name);
}

}  // namespace engine
