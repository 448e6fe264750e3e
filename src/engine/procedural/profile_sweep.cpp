/*
 * Builds solids by laying a ring of vertices around a plane outline for each profile point,
 * joining neighbouring rings with quads and closing the ends with flat triangulated faces. The
 * profile makers supply the points, SweepProfile turns them into rings, and the caps then work
 * from those rings, so the sweep has to come first. Corner j keeps the same slot in each ring,
 * which lets rings be stitched by index alone. MakeTraySolid runs the full path: it checks the
 * shape, sweeps outside and cavity into one builder, adds three caps and turns the result y-up.
 */
#include "engine/procedural/profile_sweep.hpp"

#include <cmath>
#include <stdexcept>

namespace engine {

std::vector<SweepRing> SweepProfile(MeshBuilder& builder, const Outline& outline,
                                    const std::vector<ProfilePoint>& profile, const PlanarUv& uv,
                                    int subMesh) {
    const size_t n = outline.size();
    std::vector<Vector2> normals = CornerNormals(outline);
    std::vector<SweepRing> rings(profile.size());
    for (size_t r = 0; r < profile.size(); ++r) {
        const ProfilePoint& pp = profile[r];
        SweepRing& ring = rings[r];
        ring.polygon = Offset(outline, pp.offset);
        ring.height = pp.height;
        ring.vertices.resize(n);
        for (size_t j = 0; j < n; ++j) {
            Vector2 q = ring.polygon[j];
            // The corner's normal is weighted by the profile's out and up parts; a profile normal
            // of (0, 1) makes the whole ring face straight up, so a flat cap can share its
            // vertices.
            Vector3 normal(normals[j].x * pp.normalOut, normals[j].y * pp.normalOut, pp.normalUp);
            ring.vertices[j] = builder.AddVertex({q.x, q.y, pp.height}, normal, uv(q));
        }
    }
    for (size_t r = 0; r + 1 < profile.size(); ++r) {
        const ProfilePoint &p0 = profile[r], &p1 = profile[r + 1];
        // Going along the outline (t) and then up the profile (p), Cross(t, p) faces
        // (dp.height, -dp.offset) in the (out, up) plane; flip when the profile's normals disagree.
        float dOut = p1.offset - p0.offset, dUp = p1.height - p0.height;
        // The summed end normals stand for the strip between the rings. A wall rising by 1 with
        // outward normals gives 2 * 1 - 0 = 2 and is kept; the same wall listed from the top down
        // gives -2 and is flipped. A cavity wall runs down with normals of -1, so it gives 2 and
        // is kept.
        float nOut = p0.normalOut + p1.normalOut, nUp = p0.normalUp + p1.normalUp;
        bool flip = nOut * dUp - nUp * dOut < 0;
        const auto &a = rings[r].vertices, &b = rings[r + 1].vertices;
        for (size_t j = 0; j < n; ++j) {
            size_t k = (j + 1) % n;
            if (!flip) {
                builder.AddTriangle(a[j], a[k], b[j], subMesh);
                builder.AddTriangle(a[k], b[k], b[j], subMesh);
            } else {
                builder.AddTriangle(a[j], b[j], a[k], subMesh);
                builder.AddTriangle(a[k], b[j], b[k], subMesh);
            }
        }
    }
    return rings;
}

namespace {

// Triangle ids are positions in the triangulated polygon, and vertexOf turns them into mesh
// indices, so it needs one entry per polygon point in the same order.
void AddFace(MeshBuilder& builder, const std::vector<uint32_t>& triangles,
             const std::vector<uint32_t>& vertexOf, bool facingUp, int subMesh) {
    // The triangulation is counter-clockwise in x-y, which faces +z.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        uint32_t a = vertexOf[triangles[t]], b = vertexOf[triangles[t + 1]], c = vertexOf[triangles[t + 2]];
        if (facingUp) {
            builder.AddTriangle(a, b, c, subMesh);
        } else {
            builder.AddTriangle(a, c, b, subMesh);
        }
    }
}

}  // namespace

void CapRing(MeshBuilder& builder, const SweepRing& ring, bool facingUp, int subMesh) {
    AddFace(builder, Triangulate(ring.polygon), ring.vertices, facingUp, subMesh);
}

void CapRingCreased(MeshBuilder& builder, const SweepRing& ring, bool facingUp, const PlanarUv& uv,
                    int subMesh) {
    std::vector<uint32_t> own(ring.polygon.size());
    Vector3 normal(0, 0, facingUp ? 1.0f : -1.0f);
    for (size_t j = 0; j < ring.polygon.size(); ++j) {
        Vector2 q = ring.polygon[j];
        own[j] = builder.AddVertex({q.x, q.y, ring.height}, normal, uv(q));
    }
    AddFace(builder, Triangulate(ring.polygon), own, facingUp, subMesh);
}

void CapBetween(MeshBuilder& builder, const SweepRing& outer, const SweepRing& hole, bool facingUp,
                int subMesh) {
    // Ids run through the outer ring first and then the hole, so the lists are joined in that
    // order: with 8 outer corners, id 10 is hole corner 2.
    std::vector<uint32_t> vertexOf(outer.vertices);
    vertexOf.insert(vertexOf.end(), hole.vertices.begin(), hole.vertices.end());
    AddFace(builder, TriangulateWithHole(outer.polygon, hole.polygon), vertexOf, facingUp, subMesh);
}

std::vector<ProfilePoint> RoundedSlabProfile(float bottom, float top, float bottomRadius, float topRadius,
                                             int steps, float grow) {
    // Tests written as !(x > 0) also reject NaN, and the 1e-6 admits radii that exactly fill the
    // height despite rounding.
    if (!(top > bottom) || !(bottomRadius > 0) || !(topRadius > 0) ||
        bottomRadius + topRadius > top - bottom + 1e-6f || steps < 1 || !(grow >= 0))
        throw std::invalid_argument(
            "RoundedSlabProfile: need top > bottom, radii > 0 that fit the height, steps >= 1 and grow >= 0");
    std::vector<ProfilePoint> out;
    const float quarter = Mathf::PI * 0.5f;
    auto arc = [&](float centreOffset, float centreHeight, float radius, float from, float to) {
        const int count = steps;
        for (int i = 0; i <= count; ++i) {
            float a = from + (to - from) * float(i) / float(count);
            float s = std::sin(a), c = std::cos(a);
            // The angle runs from straight down (0) through straight out (quarter) to straight up.
            // Growing lengthens only the arm from a fixed centre: with radius 0.1, centre offset
            // -0.1 and grow 0.05, the side lies at offset 0.05.
            ProfilePoint p{centreOffset + (radius + grow) * s, centreHeight - (radius + grow) * c, s, -c};
            if (i == count) {
                // Exact ends keep the rings on the faces flat.
                if (to == quarter) p.normalOut = 1, p.normalUp = 0;
                if (to == 2 * quarter) p.normalOut = 0, p.normalUp = 1, p.offset = centreOffset;
            }
            if (i == 0 && from == 0) p.normalOut = 0, p.normalUp = -1, p.offset = centreOffset;
            // When the radii use up the whole height, the second arc can start on the point where
            // the first ended; dropping the repeat avoids a band of zero-area quads.
            if (!out.empty() && out.back().offset == p.offset && out.back().height == p.height) continue;
            out.push_back(p);
        }
    };
    arc(-bottomRadius, bottom + bottomRadius, bottomRadius, 0, quarter);
    // The straight side needs no points of its own: the quads between the first arc's last ring
    // and this arc's first ring form it.
    arc(-topRadius, top - topRadius, topRadius, quarter, 2 * quarter);
    return out;
}

namespace {

// Quarter round from the cavity's top face (offset +lip) down into its wall, then the wall down
// to the floor fillet and round onto the floor (offset -fillet). Normals face into the cavity.
std::vector<ProfilePoint> CavityProfile(float top, float depth, float lip, float fillet, int steps) {
    std::vector<ProfilePoint> out;
    const float quarter = Mathf::PI * 0.5f;
    for (int i = 0; i <= steps; ++i) {
        float a = quarter * float(i) / float(steps);
        float s = i == steps ? 1.0f : std::sin(a), c = i == steps ? 0.0f : std::cos(a);
        out.push_back({lip - lip * s, top - lip + lip * c, -s, c});
    }
    const float floorY = top - depth;
    for (int i = 0; i <= steps; ++i) {
        float a = quarter * float(i) / float(steps);
        float s = i == steps ? 1.0f : std::sin(a), c = i == steps ? 0.0f : std::cos(a);
        ProfilePoint p{-fillet + fillet * c, floorY + fillet - fillet * s, -c, s};
        // In floats, floorY + fillet - fillet may not come back to floorY, so the last point is
        // set outright.
        if (i == steps) p.offset = -fillet, p.height = floorY;
        if (out.back().offset == p.offset && out.back().height == p.height) continue;
        out.push_back(p);
    }
    return out;
}

}  // namespace

void SweepFrameToYUp(Mesh& mesh) {
    // Swapping y and z is a reflection, so faces stay outward only if the triangle winding is
    // reversed along with the positions.
    TransformMesh(mesh, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {});
}

Mesh MakeTraySolid(const TrayDesc& tray, const std::string& name) {
    if (tray.outer.size() < 3 || tray.cavity.size() < 3 || !IsSimple(tray.outer) || !IsSimple(tray.cavity) ||
        SignedArea(tray.outer) <= 0 || SignedArea(tray.cavity) <= 0)
        throw std::invalid_argument(
            "MakeTraySolid: outer and cavity must be simple counter-clockwise outlines");
    if (!(tray.height > 0) || !(tray.cavityDepth > 0) || tray.cavityDepth >= tray.height ||
        tray.lipRadius + tray.floorFillet > tray.cavityDepth || !(tray.lipRadius > 0) ||
        !(tray.floorFillet > 0) || tray.steps < 1)
        throw std::invalid_argument(
            "MakeTraySolid: the cavity must be shallower than the block and deeper than its "
            "lip and fillet together");
    if (!OffsetIsClean(tray.cavity, tray.lipRadius) || !OffsetIsClean(tray.cavity, -tray.floorFillet))
        throw std::invalid_argument("MakeTraySolid: the cavity is too sharp for its lip or floor fillet");
    // These match the offsets of the first inside ring and the last outside ring, so the test
    // below looks at the same loops that CapBetween fills between.
    Outline lip = Offset(tray.cavity, tray.lipRadius), rim = Offset(tray.outer, -tray.rimRadius);
    for (Vector2 p : lip)
        if (!Contains(rim, p))
            throw std::invalid_argument("MakeTraySolid: the cavity reaches the block's rim");
    MeshBuilder builder(name);
    PlanarUv uv = PlanarUv::Of(BoundsOf(tray.outer));
    auto outside =
        SweepProfile(builder, tray.outer,
                     RoundedSlabProfile(0, tray.height, tray.footRadius, tray.rimRadius, tray.steps), uv);
    auto inside = SweepProfile(
        builder, tray.cavity,
        CavityProfile(tray.height, tray.cavityDepth, tray.lipRadius, tray.floorFillet, tray.steps), uv);
    // The end rings already have vertical normals, down at the foot and up at the other three, so
    // the caps reuse their vertices and the two sweeps join into one closed surface.
    CapRing(builder, outside.front(), false);
    CapBetween(builder, outside.back(), inside.front(), true);
    CapRing(builder, inside.back(), true);
    Mesh mesh = builder.Build();
    SweepFrameToYUp(mesh);
    return mesh;
}

}  // namespace engine
