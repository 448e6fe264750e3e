/*
 * Splits an outline into horizontal bands and measures them: area, extent and a height to pour at.
 * Cuts are found by bisecting on the area below a height, which comes from clipping the outline's
 * triangles to a band. The cut list ties the functions together: n descending cuts make n + 1
 * bands, and RegionBand turns a region index into two heights for RegionArea and RegionPourY.
 * Those functions do not test the order of the cuts themselves; CheckCuts does.
 */
#include "content/meshes/region_layout.hpp"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace content {

using engine::TriangleListArea;

namespace {

// Clips a convex polygon of at most 8 corners to dot(p, normal) <= limit, in place.
int ClipSmall(std::array<engine::Vector2, 8>& poly, int n, engine::Vector2 normal, float limit) {
    // A corner exactly on the line (da == 0) is kept once and yields no crossing point, so it is
    // not doubled. A half-plane adds at most one corner to a convex polygon, so a triangle clipped
    // twice has at most 5 and fits the 8 slots.
    std::array<engine::Vector2, 8> out;
    int m = 0;
    for (int i = 0; i < n; ++i) {
        engine::Vector2 a = poly[size_t(i)], b = poly[size_t((i + 1) % n)];
        float da = a.x * normal.x + a.y * normal.y - limit, db = b.x * normal.x + b.y * normal.y - limit;
        if (da <= 0) out[size_t(m++)] = a;
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) out[size_t(m++)] = a + (b - a) * (da / (da - db));
    }
    poly = out;
    return m;
}

// Area of the outline between two heights; the bisection of EqualAreaCuts calls it often, so it
// clips without allocating.
float AreaBetween(const Outline& outline, const std::vector<uint32_t>& triangles, float lo, float hi) {
    double area = 0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        std::array<engine::Vector2, 8> poly{outline[triangles[t]], outline[triangles[t + 1]],
                                            outline[triangles[t + 2]]};
        int n = ClipSmall(poly, 3, {0, 1}, hi);
        if (n < 3) continue;
        n = ClipSmall(poly, n, {0, -1}, -lo);
        // Fan from corner 0; fewer than 3 corners add nothing. The terms are signed, so the
        // triangles must wind counter-clockwise for a positive area.
        for (int k = 1; k + 1 < n; ++k) {
            engine::Vector2 a = poly[0], b = poly[size_t(k)], c = poly[size_t(k + 1)];
            area +=
                0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
        }
    }
    return float(area);
}

}  // namespace

std::vector<float> EqualAreaCuts(const Outline& outline, int regionCount) {
    return EqualAreaCuts(outline, Triangulate(outline), regionCount);
}

std::vector<float> EqualAreaCuts(const Outline& outline, const std::vector<uint32_t>& triangles,
                                 int regionCount) {
    if (regionCount < 1 || regionCount > MAX_REGIONS)
        throw std::invalid_argument("EqualAreaCuts: the region count must be 1.." +
                                    std::to_string(MAX_REGIONS) + ", got " + std::to_string(regionCount));
    Box2 box = BoundsOf(outline);
    float total = AreaBetween(outline, triangles, box.min.y, box.max.y);
    std::vector<float> cuts;
    for (int k = 0; k + 1 < regionCount; ++k) {
        // The area that must lie below cut k, largest first so that the cuts descend: with 4
        // regions, 0.75, 0.5 and 0.25 of the total. One region gives no cuts.
        float below = total * float(regionCount - 1 - k) / float(regionCount);
        float lo = box.min.y, hi = box.max.y;
        // Bisection works because the area below mid never shrinks as mid rises; 30 halvings
        // narrow the bracket to the limit of float precision.
        for (int iteration = 0; iteration < 30; ++iteration) {
            float mid = 0.5f * (lo + hi);
            if (AreaBetween(outline, triangles, box.min.y, mid) < below) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        cuts.push_back(0.5f * (lo + hi));
    }
    return cuts;
}

void CheckCuts(const Outline& outline, const std::vector<float>& cutsY) {
    if (cutsY.size() + 1 > size_t(MAX_REGIONS))
        throw std::invalid_argument("region cuts: at most " + std::to_string(MAX_REGIONS - 1) + " cuts");
    Box2 box = BoundsOf(outline);
    for (size_t i = 0; i < cutsY.size(); ++i) {
        // Negated so that a NaN cut, which fails both comparisons, is rejected too.
        if (!(cutsY[i] > box.min.y && cutsY[i] < box.max.y))
            throw std::invalid_argument("region cuts: cut " + std::to_string(cutsY[i]) +
                                        " lies outside the outline");
        if (i > 0 && !(cutsY[i] < cutsY[i - 1]))
            throw std::invalid_argument("region cuts: cuts must be strictly descending in y");
    }
}

int RegionAt(const std::vector<float>& cutsY, float y) {
    int k = 0;
    // A height exactly on a cut belongs to the band above it: with cuts 1 and 0, y = 1 gives
    // region 0 and y = 0.5 gives region 1. Heights beyond the outline fall into the first or last
    // region.
    while (size_t(k) < cutsY.size() && cutsY[size_t(k)] > y)
        ++k;
    return k;
}

void RegionBand(const Outline& outline, const std::vector<float>& cutsY, int region, float* low,
                float* high) {
    if (region < 0 || size_t(region) > cutsY.size())
        throw std::invalid_argument("RegionBand: no such region");
    Box2 box = BoundsOf(outline);
    *high = region == 0 ? box.max.y : cutsY[size_t(region) - 1];
    *low = size_t(region) == cutsY.size() ? box.min.y : cutsY[size_t(region)];
}

float RegionArea(const Outline& outline, const std::vector<float>& cutsY, int region) {
    float lo, hi;
    RegionBand(outline, cutsY, region, &lo, &hi);
    return AreaBetween(outline, Triangulate(outline), lo, hi);
}

float RegionPourY(const Outline& outline, const std::vector<float>& cutsY, int region) {
    return RegionPourY(outline, Triangulate(outline), cutsY, region);
}

float RegionPourY(const Outline& outline, const std::vector<uint32_t>& triangles,
                  const std::vector<float>& cutsY, int region) {
    float lo, hi;
    RegionBand(outline, cutsY, region, &lo, &hi);
    std::vector<engine::Vector2> list = ClipTrianglesToBandY(outline, triangles, lo, hi);
    double a = 0, cy = 0;
    for (size_t i = 0; i + 2 < list.size(); i += 3) {
        double t = TriangleListArea({list[i], list[i + 1], list[i + 2]});
        a += t;
        cy += t * (double(list[i].y) + list[i + 1].y + list[i + 2].y) / 3.0;
    }
    // A band without area has no centroid, so its middle height stands in.
    float centroidY = a > 0 ? float(cy / a) : 0.5f * (lo + hi);
    // The pieces of x = 0 inside the outline, cut down to the band.
    std::vector<float> ys = CrossingsAtX(outline, 0.0f);
    float bestMid = centroidY, bestLen = -1;
    // Crossings are taken in pairs, entry then exit. If no pair reaches into the band, the
    // centroid height is returned although x = 0 misses the region.
    for (size_t i = 0; i + 1 < ys.size(); i += 2) {
        float a0 = std::max(ys[i], lo), a1 = std::min(ys[i + 1], hi);
        if (a1 <= a0) continue;
        if (centroidY >= a0 && centroidY <= a1) return centroidY;
        if (a1 - a0 > bestLen) bestLen = a1 - a0, bestMid = 0.5f * (a0 + a1);
    }
    return bestMid;
}

}  // namespace content
