#include "engine/procedural/polygon_triangulator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr uint32_t REMOVED = 0xFFFFFFFFu;

/// Twice the signed area of (o, a, b): positive when the turn o -> a -> b is to the left.
double Cross(const Point2& o, const Point2& a, const Point2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool SamePoint(const Point2& a, const Point2& b) {
    return a.x == b.x && a.y == b.y;
}

/// Inside or on the border of triangle (a, b, c), whichever way it is wound.
bool InTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
    double d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

/// Cross(o, a, p), taken as 0 when p lies within `distance` of the line through o and a.
double SideOf(const Point2& o, const Point2& a, const Point2& p, double distance) {
    const double cross = Cross(o, a, p);
    const double dx = a.x - o.x, dy = a.y - o.y;
    return cross * cross <= distance * distance * (dx * dx + dy * dy) ? 0 : cross;
}

/// Inside triangle (a, b, c), on its border, or within `distance` of an edge's line while on the
/// inner side of the other two: a corner that rounding put a hair outside an edge still counts.
bool InOrOnTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c, double distance) {
    double d1 = SideOf(a, b, p, distance), d2 = SideOf(b, c, p, distance), d3 = SideOf(c, a, p, distance);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

}  // namespace

PolygonTriangulator::Report PolygonTriangulator::Triangulate(const std::vector<Point2>& points,
                                                             const std::vector<uint32_t>& loopIds,
                                                             const std::vector<uint32_t>& loopStarts,
                                                             std::vector<uint32_t>& triangles) {
    Report report;
    points_ = &points;
    if (loopStarts.size() < 2 || loopIds.empty()) return report;

    // Tolerances scale with the drawing so that the same shape fills the same way at any size.
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (uint32_t id : loopIds) {
        minX = std::min(minX, points[id].x), maxX = std::max(maxX, points[id].x);
        minY = std::min(minY, points[id].y), maxY = std::max(maxY, points[id].y);
    }
    double extent = std::max(maxX - minX, maxY - minY);
    areaEpsilon_ = extent * extent * 1e-12;
    distanceEpsilon_ = extent * 1e-9;

    MeasureLoops(loopIds, loopStarts, report);
    NestLoops(loopIds);

    for (size_t i = 0; i < loops_.size(); ++i) {
        const Loop& loop = loops_[i];
        if (!loop.usable || loop.depth % 2 != 0) continue;
        ++report.outlines;
        CopyLoop(loopIds, loop, true, outline_);

        // Holes are bridged rightmost first, so that each bridge runs to the outline or to a hole
        // already joined and never crosses one still to come.
        holeOrder_.clear();
        for (size_t h = 0; h < loops_.size(); ++h) {
            const Loop& hole = loops_[h];
            if (!hole.usable || hole.depth % 2 == 0 || hole.parent != static_cast<int>(i)) continue;
            double right = -std::numeric_limits<double>::max();
            for (uint32_t k = hole.begin; k < hole.end; ++k)
                right = std::max(right, points[loopIds[k]].x);
            holeOrder_.emplace_back(right, static_cast<uint32_t>(h));
        }
        std::sort(holeOrder_.begin(), holeOrder_.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [right, h] : holeOrder_) {
            CopyLoop(loopIds, loops_[h], false, hole_);
            if (BridgeHole(outline_, hole_))
                ++report.holes;
            else
                ++report.unbridgedHoles;
        }
        ClipEars(outline_, triangles, report);
    }
    return report;
}

void PolygonTriangulator::MeasureLoops(const std::vector<uint32_t>& loopIds,
                                       const std::vector<uint32_t>& loopStarts, Report& report) {
    const auto& pts = *points_;
    loops_.assign(loopStarts.size() - 1, Loop{});
    for (size_t i = 0; i + 1 < loopStarts.size(); ++i) {
        Loop& loop = loops_[i];
        loop.begin = loopStarts[i];
        loop.end = loopStarts[i + 1];
        if (loop.end - loop.begin < 3) {
            ++report.skippedLoops;
            continue;
        }
        double twiceArea = 0;
        for (uint32_t k = loop.begin; k < loop.end; ++k) {
            const Point2& a = pts[loopIds[k]];
            const Point2& b = pts[loopIds[k + 1 < loop.end ? k + 1 : loop.begin]];
            twiceArea += a.x * b.y - a.y * b.x;
        }
        loop.area = twiceArea * 0.5;
        loop.usable = std::fabs(loop.area) > areaEpsilon_;
        if (!loop.usable) ++report.skippedLoops;
    }
}

void PolygonTriangulator::NestLoops(const std::vector<uint32_t>& loopIds) {
    // Only a larger loop can hold a smaller one; the smallest holder is the direct parent.
    for (size_t i = 0; i < loops_.size(); ++i) {
        Loop& inner = loops_[i];
        if (!inner.usable) continue;
        for (size_t j = 0; j < loops_.size(); ++j) {
            const Loop& outer = loops_[j];
            if (j == i || !outer.usable || std::fabs(outer.area) <= std::fabs(inner.area)) continue;
            if (!LoopInsideLoop(loopIds, inner, outer)) continue;
            ++inner.depth;
            if (inner.parent < 0 || std::fabs(outer.area) < std::fabs(loops_[inner.parent].area))
                inner.parent = static_cast<int>(j);
        }
    }
}

bool PolygonTriangulator::LoopInsideLoop(const std::vector<uint32_t>& loopIds, const Loop& inner,
                                         const Loop& outer) const {
    // Loops of a cut never cross, but they may touch: decide on the first point off the other's border.
    for (uint32_t k = inner.begin; k < inner.end; ++k) {
        int where = PointInLoop((*points_)[loopIds[k]], loopIds, outer);
        if (where != 0) return where > 0;
    }
    return false;
}

int PolygonTriangulator::PointInLoop(const Point2& p, const std::vector<uint32_t>& loopIds,
                                     const Loop& loop) const {
    const auto& pts = *points_;
    bool inside = false;
    for (uint32_t k = loop.begin; k < loop.end; ++k) {
        const Point2& a = pts[loopIds[k]];
        const Point2& b = pts[loopIds[k + 1 < loop.end ? k + 1 : loop.begin]];
        double dx = b.x - a.x, dy = b.y - a.y;
        double cross = Cross(a, b, p);
        if (cross * cross <= distanceEpsilon_ * distanceEpsilon_ * (dx * dx + dy * dy)) {
            double t = (p.x - a.x) * dx + (p.y - a.y) * dy;
            if (t >= 0 && t <= dx * dx + dy * dy) return 0;
        }
        if ((a.y > p.y) != (b.y > p.y)) {
            double x = a.x + (p.y - a.y) * dx / dy;
            if (p.x < x) inside = !inside;
        }
    }
    return inside ? 1 : -1;
}

void PolygonTriangulator::CopyLoop(const std::vector<uint32_t>& loopIds, const Loop& loop,
                                   bool counterClockwise, std::vector<uint32_t>& out) const {
    out.assign(loopIds.begin() + loop.begin, loopIds.begin() + loop.end);
    if ((loop.area > 0) != counterClockwise) std::reverse(out.begin(), out.end());
}

bool PolygonTriangulator::BridgeHole(std::vector<uint32_t>& outline, const std::vector<uint32_t>& hole) {
    const auto& pts = *points_;
    size_t m = 0;
    for (size_t j = 1; j < hole.size(); ++j)
        if (pts[hole[j]].x > pts[hole[m]].x) m = j;
    const Point2 hp = pts[hole[m]];

    // The nearest outline edge a ray from the hole's rightmost point to +x meets. In a
    // counter-clockwise outline the edges seen from inside that way run upwards.
    const size_t n = outline.size();
    double nearestX = std::numeric_limits<double>::max();
    size_t chosen = n;
    bool touching = false;
    for (size_t k = 0; k < n && !touching; ++k) {
        const Point2& a = pts[outline[k]];
        const Point2& b = pts[outline[(k + 1) % n]];
        if (!(a.y <= hp.y && hp.y <= b.y && a.y != b.y)) continue;
        double x = a.x + (hp.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x < hp.x || x >= nearestX) continue;
        nearestX = x;
        chosen = a.x > b.x ? k : (k + 1) % n;
        touching = x == hp.x;
    }
    if (chosen == n) return false;

    if (!touching) {
        // The edge's far end may be hidden behind other corners inside the triangle (hole point,
        // ray hit, edge end); the visible one closest in angle to the ray is then the bridge end.
        const Point2 hit{nearestX, hp.y};
        const Point2 end = pts[outline[chosen]];
        double tanMin = std::numeric_limits<double>::max();
        for (size_t k = 0; k < n; ++k) {
            const Point2& p = pts[outline[k]];
            if (p.x < hp.x || p.x > end.x || p.x == hp.x || !InTriangle(p, hp, hit, end)) continue;
            double tan = std::fabs(p.y - hp.y) / (p.x - hp.x);
            if (!LocallyInside(outline, k, hp)) continue;
            if (tan < tanMin || (tan == tanMin && p.x < pts[outline[chosen]].x)) {
                chosen = k;
                tanMin = tan;
            }
        }
    }

    // Outline up to the bridge end, round the hole from its rightmost point and back, then on.
    std::vector<uint32_t> merged;
    merged.reserve(n + hole.size() + 2);
    merged.insert(merged.end(), outline.begin(), outline.begin() + static_cast<long>(chosen) + 1);
    for (size_t j = 0; j <= hole.size(); ++j)
        merged.push_back(hole[(m + j) % hole.size()]);
    merged.push_back(outline[chosen]);
    merged.insert(merged.end(), outline.begin() + static_cast<long>(chosen) + 1, outline.end());
    outline.swap(merged);
    return true;
}

bool PolygonTriangulator::LocallyInside(const std::vector<uint32_t>& polygon, size_t k,
                                        const Point2& m) const {
    // Whether the direction from corner k towards m starts inside the polygon's angle at k.
    const auto& pts = *points_;
    const size_t n = polygon.size();
    const Point2& a = pts[polygon[(k + n - 1) % n]];
    const Point2& p = pts[polygon[k]];
    const Point2& b = pts[polygon[(k + 1) % n]];
    if (Cross(a, p, b) >= 0) return Cross(a, p, m) >= 0 && Cross(p, b, m) >= 0;
    return Cross(a, p, m) >= 0 || Cross(p, b, m) >= 0;
}

bool PolygonTriangulator::Convex(uint32_t k) const {
    const auto& pts = *points_;
    const auto& ring = *ring_;
    return Cross(pts[ring[prev_[k]]], pts[ring[k]], pts[ring[next_[k]]]) > areaEpsilon_;
}

bool PolygonTriangulator::IsEar(uint32_t k) {
    if (!convex_[k]) return false;
    const auto& pts = *points_;
    const auto& ring = *ring_;
    const uint32_t a = prev_[k], c = next_[k];
    const uint32_t ia = ring[a], ik = ring[k], ic = ring[c];
    const Point2 &pa = pts[ia], &pk = pts[ik], &pc = pts[ic];
    bool ear = true;
    size_t kept = 0;
    // Walks the non-convex list once, dropping corners that were clipped or turned convex.
    for (size_t r = 0; r < nonConvex_.size(); ++r) {
        uint32_t v = nonConvex_[r];
        if (prev_[v] == REMOVED || convex_[v]) {
            listed_[v] = 0;
            continue;
        }
        nonConvex_[kept++] = v;
        if (!ear || v == a || v == k || v == c) continue;
        uint32_t id = ring[v];
        if (id == ia || id == ik || id == ic) continue;  // the same point met again along a bridge
        const Point2& p = pts[id];
        if (SamePoint(p, pa) || SamePoint(p, pk) || SamePoint(p, pc)) continue;
        // A corner on an edge of the ear (within rounding) blocks it too: clipping over it would
        // leave the corner on the new triangle's edge, a T-junction, and the corners along that
        // edge a remainder with no area.
        if (InOrOnTriangle(p, pa, pk, pc, distanceEpsilon_)) ear = false;
    }
    nonConvex_.resize(kept);
    return ear;
}

void PolygonTriangulator::ClipEars(const std::vector<uint32_t>& polygon, std::vector<uint32_t>& triangles,
                                   Report& report) {
    const auto& pts = *points_;
    const uint32_t n = static_cast<uint32_t>(polygon.size());
    if (n < 3) return;
    ring_ = &polygon;
    prev_.resize(n);
    next_.resize(n);
    convex_.resize(n);
    listed_.resize(n);
    for (uint32_t k = 0; k < n; ++k) {
        prev_[k] = (k + n - 1) % n;
        next_[k] = (k + 1) % n;
    }
    nonConvex_.clear();
    for (uint32_t k = 0; k < n; ++k) {
        convex_[k] = Convex(k);
        listed_[k] = !convex_[k];
        if (listed_[k]) nonConvex_.push_back(k);
    }

    auto clip = [&](uint32_t k) {
        uint32_t a = prev_[k], c = next_[k];
        triangles.push_back(polygon[a]);
        triangles.push_back(polygon[k]);
        triangles.push_back(polygon[c]);
        next_[a] = c;
        prev_[c] = a;
        prev_[k] = REMOVED;
        for (uint32_t v : {a, c}) {
            convex_[v] = Convex(v);
            if (!convex_[v] && !listed_[v]) {
                listed_[v] = 1;
                nonConvex_.push_back(v);
            }
        }
        return c;
    };

    uint32_t remaining = n, k = 0, stalled = 0;
    while (remaining > 3) {
        if (IsEar(k)) {
            k = clip(k);
            --remaining;
            stalled = 0;
            continue;
        }
        k = next_[k];
        if (++stalled < remaining) continue;
        // A whole turn without an ear: the remainder is not simple (rounding, touching loops).
        // Clip its most convex corner so that the face stays closed; give up only on a remainder
        // with no area left.
        uint32_t best = REMOVED;
        double bestCross = areaEpsilon_;
        for (uint32_t v = k, i = 0; i < remaining; ++i, v = next_[v]) {
            double cross = Cross(pts[polygon[prev_[v]]], pts[polygon[v]], pts[polygon[next_[v]]]);
            if (cross > bestCross) bestCross = cross, best = v;
        }
        if (best == REMOVED) {
            report.unclippedPoints += remaining;
            return;
        }
        k = clip(best);
        --remaining;
        stalled = 0;
    }
    if (Convex(k)) {
        triangles.push_back(polygon[prev_[k]]);
        triangles.push_back(polygon[k]);
        triangles.push_back(polygon[next_[k]]);
    } else {
        report.unclippedPoints += 3;
    }
}

}  // namespace engine
