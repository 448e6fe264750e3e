/*
 * Measures, tests, offsets, triangulates and clips polygons given as corner lists. The functions
 * share no state, and most walk the edges from corner i to (i + 1) % n, so the closing edge needs
 * no repeated point. Offset builds on CornerNormals, and OffsetIsClean checks its result with
 * IsSimple. Both triangulation functions go through FillLoops and return corner indices, which
 * ClipTrianglesToBandY takes together with the same outline to cut the triangles down to
 * positions. Outward normals and offset directions assume counter-clockwise corners.
 */
#include "engine/procedural/polygon2d.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/procedural/polygon_triangulator.hpp"

namespace engine {

namespace {

// Twice the signed area of (a, b, c), in double precision so that the sign tests of the
// simplicity check stay exact enough on long thin triangles.
double Cross3(Vector2 a, Vector2 b, Vector2 c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Zero means exactly collinear; no tolerance is applied.
int Sign(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// A bounding box test, which is enough only because callers have already found p collinear with a
// and b.
bool OnSegment(Vector2 a, Vector2 b, Vector2 p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

bool SegmentsTouch(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    int o1 = Sign(Cross3(a, b, c)), o2 = Sign(Cross3(a, b, d));
    int o3 = Sign(Cross3(c, d, a)), o4 = Sign(Cross3(c, d, b));
    // Each segment's ends lie on different sides of the other's line, or one end lies on it.
    if (o1 != o2 && o3 != o4) return true;
    // The remaining cases are collinear: (0,0)-(2,0) and (1,0)-(3,0) have four zero signs, and the
    // overlap shows up because (1,0) lies within the first segment.
    if (o1 == 0 && OnSegment(a, b, c)) return true;
    if (o2 == 0 && OnSegment(a, b, d)) return true;
    if (o3 == 0 && OnSegment(c, d, a)) return true;
    if (o4 == 0 && OnSegment(c, d, b)) return true;
    return false;
}

// Points to the right of the direction of travel, which is outward on a counter-clockwise outline:
// the bottom edge (0,0) to (4,0) gives (0,-1). A zero-length edge gets a default vector instead of
// a division by zero.
Vector2 EdgeNormal(Vector2 a, Vector2 b) {
    Vector2 e = b - a;
    float len = e.Magnitude();
    return len > 0 ? Vector2(e.y / len, -e.x / len) : Vector2();
}

// Fills the loops (each a run of `points`) with the ear clipper; the loops' nesting says which
// is an outline and which a hole.
std::vector<uint32_t> FillLoops(const std::vector<Vector2>& points, const std::vector<uint32_t>& loopStarts,
                                PolygonTriangulator::Report* report) {
    std::vector<Point2> corners(points.size());
    std::vector<uint32_t> ids(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        corners[i] = {points[i].x, points[i].y};
        // Identity ids make the triangulator's output index straight into `points`.
        ids[i] = uint32_t(i);
    }
    std::vector<uint32_t> triangles;
    // Enough for one outline with one hole: the bridge repeats two corners, so n points yield at
    // most n triangles.
    triangles.reserve(points.size() * 3);
    PolygonTriangulator triangulator;
    *report = triangulator.Triangulate(corners, ids, loopStarts, triangles);
    return triangles;
}

}  // namespace

float SignedArea(const Outline& outline) {
    double a = 0;
    for (size_t i = 0, n = outline.size(); i < n; ++i) {
        Vector2 p = outline[i], q = outline[(i + 1) % n];
        // Twice the signed area of the triangle formed by the origin and this edge; around a unit
        // square the terms add up to 2, hence the half at the end.
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return float(a * 0.5);
}

float Perimeter(const Outline& outline) {
    double len = 0;
    for (size_t i = 0, n = outline.size(); i < n; ++i)
        len += Vector2::Distance(outline[i], outline[(i + 1) % n]);
    return float(len);
}

Box2 BoundsOf(const Outline& outline) {
    if (outline.empty()) return {};
    // Starts from a real corner, so the box does not take in the origin by accident.
    Box2 b{outline[0], outline[0]};
    for (Vector2 p : outline) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
}

Vector2 Centroid(const Outline& outline) {
    double cx = 0, cy = 0, a = 0;
    for (size_t i = 0, n = outline.size(); i < n; ++i) {
        Vector2 p = outline[i], q = outline[(i + 1) % n];
        double c = double(p.x) * q.y - double(q.x) * p.y;
        a += c;
        cx += (double(p.x) + q.x) * c;
        cy += (double(p.y) + q.y) * c;
    }
    // An outline with practically no area has no usable divisor, so its first corner is returned.
    if (std::fabs(a) < 1e-20) return outline.empty() ? Vector2() : outline[0];
    // `a` is twice the area, so 3 * a is the usual six areas. For a 2 x 2 square at the origin, cx
    // = 24 and a = 8, giving 1.
    return {float(cx / (3 * a)), float(cy / (3 * a))};
}

Outline RoundedRectangle(float halfX, float halfY, float radius, int cornerSteps) {
    Outline out;
    // Bottom right first, then counter-clockwise, in step with the angles below. A radius of zero
    // or of a full half extent makes neighbouring points coincide, and IsSimple then returns
    // false.
    const Vector2 centres[4] = {{halfX - radius, -halfY + radius},
                                {halfX - radius, halfY - radius},
                                {-halfX + radius, halfY - radius},
                                {-halfX + radius, -halfY + radius}};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= cornerSteps; ++i) {
            // Corner c sweeps from (c - 1) * 90 to c * 90 degrees. cornerSteps is a divisor and
            // must be at least 1; 4 steps give 5 points per corner, 20 in all.
            float a = Mathf::PI * 0.5f * (float(c) - 1.0f + float(i) / float(cornerSteps));
            out.push_back(centres[c] + Vector2(std::cos(a), std::sin(a)) * radius);
        }
    return out;
}

bool IsSimple(const Outline& outline) {
    const size_t n = outline.size();
    if (n < 3) return false;
    for (size_t i = 0; i < n; ++i)
        if (outline[i] == outline[(i + 1) % n]) return false;
    // Sort edges by their lowest x so that only edges whose x ranges overlap are compared.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    auto lo = [&](size_t e) { return std::min(outline[e].x, outline[(e + 1) % n].x); };
    auto hi = [&](size_t e) { return std::max(outline[e].x, outline[(e + 1) % n].x); };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lo(a) < lo(b); });
    for (size_t ii = 0; ii < n; ++ii) {
        size_t i = order[ii];
        // Edges are in order of lowest x, so the first one starting beyond hi(i) ends the search
        // for this edge. Each pair is met once, from whichever edge sorts first.
        for (size_t jj = ii + 1; jj < n && lo(order[jj]) <= hi(i); ++jj) {
            size_t j = order[jj];
            bool neighbours = (i + 1) % n == j || (j + 1) % n == i;
            Vector2 a = outline[i], b = outline[(i + 1) % n], c = outline[j], d = outline[(j + 1) % n];
            if (neighbours) {
                // Neighbours share one corner; they must not fold back onto each other.
                Vector2 shared = (i + 1) % n == j ? b : a;
                // u and w are the far ends of the two edges. Collinear with a positive dot product
                // means both leave the shared corner the same way, so they overlap; a straight
                // continuation gives a negative one and passes.
                Vector2 u = (i + 1) % n == j ? a : b, w = (i + 1) % n == j ? d : c;
                if (Sign(Cross3(shared, u, w)) == 0 &&
                    (u - shared).x * (w - shared).x + (u - shared).y * (w - shared).y > 0)
                    return false;
                // Neighbours must skip the general test, which would report their shared corner as
                // a touch.
                continue;
            }
            if (SegmentsTouch(a, b, c, d)) return false;
        }
    }
    return true;
}

bool Contains(const Outline& outline, Vector2 p) {
    bool inside = false;
    // j trails i by one, starting at the last corner, so (j, i) is each edge in turn.
    for (size_t i = 0, n = outline.size(), j = n - 1; i < n; j = i++) {
        Vector2 a = outline[i], b = outline[j];
        // Counts crossings of a ray towards +x. Treating one end as open makes a corner at exactly
        // p.y count once per pair of edges passing through it, and it excludes horizontal edges,
        // so the division below is never by zero.
        if ((a.y > p.y) != (b.y > p.y)) {
            float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

std::vector<Vector2> CornerNormals(const Outline& outline) {
    const size_t n = outline.size();
    std::vector<Vector2> normals(n);
    for (size_t i = 0; i < n; ++i) {
        Vector2 before = EdgeNormal(outline[(i + n - 1) % n], outline[i]);
        Vector2 after = EdgeNormal(outline[i], outline[(i + 1) % n]);
        Vector2 sum = before + after;
        float len = sum.Magnitude();
        // Opposite normals cancel where the outline doubles back on itself; the following edge's
        // normal is used there.
        normals[i] = len > 1e-9f ? sum / len : after;
    }
    return normals;
}

Outline Offset(const Outline& outline, float distance) {
    const size_t n = outline.size();
    std::vector<Vector2> normals = CornerNormals(outline);
    Outline out(n);
    for (size_t i = 0; i < n; ++i) {
        Vector2 edge = EdgeNormal(outline[i], outline[(i + 1) % n]);
        // Cosine of half the turn at this corner. At a right angle it is 0.707, so the mitre is
        // 1.414 and distance 1 takes corner (4, 4) of a square to (5, 5). The floor of 0.5 limits
        // the move to twice the distance, reached at turns of 120 degrees; on sharper corners the
        // edges end up closer than asked.
        float cosHalf = normals[i].x * edge.x + normals[i].y * edge.y;
        // The mitre keeps each edge parallel to itself at the asked distance; bounded so that a
        // needle-sharp corner cannot throw a point far away.
        float mitre = 1.0f / std::max(cosHalf, 0.5f);
        out[i] = outline[i] + normals[i] * (distance * mitre);
    }
    return out;
}

bool OffsetIsClean(const Outline& outline, float distance) {
    Outline moved = Offset(outline, distance);
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = outline[(i + 1) % n] - outline[i];
        Vector2 b = moved[(i + 1) % n] - moved[i];
        // Catches edges that collapsed or reversed. A square 4 wide moved by -3 turns inside out
        // into a smaller square that is still simple, so IsSimple alone would accept it.
        if (a.x * b.x + a.y * b.y <= 0) return false;
    }
    return IsSimple(moved);
}

std::vector<uint32_t> Triangulate(const Outline& outline) {
    if (outline.size() < 3)
        throw std::invalid_argument("Triangulate: an outline needs at least 3 corners, got " +
                                    std::to_string(outline.size()));
    // Not passed on, so corners the clipper gave up on show only as fewer than n - 2 triangles.
    PolygonTriangulator::Report report;
    return FillLoops(outline, {0, uint32_t(outline.size())}, &report);
}

std::vector<uint32_t> TriangulateWithHole(const Outline& outer, const Outline& hole) {
    if (outer.size() < 3 || hole.size() < 3)
        throw std::invalid_argument("TriangulateWithHole: outer and hole need at least 3 corners each");
    std::vector<Vector2> points(outer);
    points.insert(points.end(), hole.begin(), hole.end());
    PolygonTriangulator::Report report;
    std::vector<uint32_t> triangles =
        FillLoops(points, {0, uint32_t(outer.size()), uint32_t(points.size())}, &report);
    // Loops lying side by side count as two outlines, and a hole that is skipped for lack of area
    // or cannot be bridged is not counted; each of these throws.
    if (report.outlines != 1 || report.holes != 1)
        throw std::invalid_argument("TriangulateWithHole: the hole is not inside the outer outline");
    return triangles;
}

std::vector<Vector2> ClipConvex(const std::vector<Vector2>& polygon, Vector2 normal, float limit) {
    std::vector<Vector2> out;
    const size_t n = polygon.size();
    // Cutting a convex polygon with one line adds at most one corner.
    out.reserve(n + 1);
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = polygon[i], b = polygon[(i + 1) % n];
        float da = a.x * normal.x + a.y * normal.y - limit;
        float db = b.x * normal.x + b.y * normal.y - limit;
        if (da <= 0) out.push_back(a);
        // Strict on both sides, so a corner exactly on the line is kept once by the test above and
        // not added again. From (0,0) to (0,4) with limit y = 1, da = -1 and db = 3 give 0.25, the
        // point (0,1).
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

std::vector<Vector2> ClipTrianglesToBandY(const Outline& outline, const std::vector<uint32_t>& triangles,
                                          float lo, float hi) {
    std::vector<Vector2> out;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        std::vector<Vector2> poly{outline[triangles[t]], outline[triangles[t + 1]],
                                  outline[triangles[t + 2]]};
        poly = ClipConvex(poly, {0, 1}, hi);
        // Less than a triangle is left when the piece lies above the band or merely touches its
        // top.
        if (poly.size() < 3) continue;
        // The lower bound y >= lo, written as -y <= -lo to fit ClipConvex.
        poly = ClipConvex(poly, {0, -1}, -lo);
        // The piece stays convex, so a fan from its first corner fills it: five corners give three
        // triangles. Fewer than three corners add nothing.
        for (size_t k = 1; k + 1 < poly.size(); ++k)
            out.insert(out.end(), {poly[0], poly[k], poly[k + 1]});
    }
    return out;
}

float TriangleListArea(const std::vector<Vector2>& list) {
    double a = 0;
    // Signed, so a clockwise triangle would subtract from the total.
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        a += Cross3(list[i], list[i + 1], list[i + 2]) * 0.5;
    return float(a);
}

std::vector<float> CrossingsAtX(const Outline& outline, float x) {
    std::vector<float> ys;
    for (size_t i = 0, n = outline.size(); i < n; ++i) {
        Vector2 a = outline[i], b = outline[(i + 1) % n];
        // Half-open, so a corner exactly on the line is not counted twice where the outline passes
        // through, and vertical edges are left out before the division. A square from 0 to 2 gives
        // two crossings at x = 0 and none at x = 2.
        if ((a.x <= x && x < b.x) || (b.x <= x && x < a.x))
            ys.push_back(a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x));
    }
    std::sort(ys.begin(), ys.end());
    return ys;
}

std::vector<float> CrossingsAtY(const Outline& outline, float y) {
    std::vector<float> xs;
    for (size_t i = 0, n = outline.size(); i < n; ++i) {
        Vector2 a = outline[i], b = outline[(i + 1) % n];
        // The same half-open rule along y, which keeps the crossings even in number so that sorted
        // entries pair up.
        if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
            xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

}  // namespace engine
