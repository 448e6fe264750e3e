#include "content/meshes/outline_tracer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace content {

using engine::Vector2;

Vector2 ProjectOntoEdge(const ImplicitShape& shape, Vector2 p, float step) {
    const float h = step * 0.05f;
    for (int iteration = 0; iteration < 4; ++iteration) {
        float f = shape(p);
        Vector2 g((shape({p.x + h, p.y}) - shape({p.x - h, p.y})) / (2 * h),
                  (shape({p.x, p.y + h}) - shape({p.x, p.y - h})) / (2 * h));
        float g2 = g.x * g.x + g.y * g.y;
        if (g2 < 1e-12f) break;
        Vector2 move = g * (f / g2);
        // A step never leaves the neighbourhood the grid found the point in.
        float len = move.Magnitude();
        if (len > step) move = move * (step / len);
        p -= move;
        if (len < 1e-7f) break;
    }
    return p;
}

namespace {

// One loop of the zero line as found on the grid, before resampling.
Outline MarchSquares(const ImplicitShape& shape, Box2 domain, float cell) {
    const int nx = int(std::ceil(domain.size().x / cell)) + 1;
    const int ny = int(std::ceil(domain.size().y / cell)) + 1;
    std::vector<float> value(size_t(nx) * ny);
    auto node = [&](int i, int j) { return Vector2(domain.min.x + i * cell, domain.min.y + j * cell); };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            float v = shape(node(i, j));
            // Exact zeros would make an edge crossing ambiguous; nudge them outside.
            value[size_t(j) * nx + i] = v == 0.0f ? 1e-7f : v;
        }
    auto at = [&](int i, int j) { return value[size_t(j) * nx + i]; };
    for (int i = 0; i < nx; ++i)
        if (at(i, 0) < 0 || at(i, ny - 1) < 0)
            throw std::invalid_argument("TraceOutline: the shape reaches the domain's border");
    for (int j = 0; j < ny; ++j)
        if (at(0, j) < 0 || at(nx - 1, j) < 0)
            throw std::invalid_argument("TraceOutline: the shape reaches the domain's border");

    // Crossing edges are named: horizontal edge (i,j)-(i+1,j) is 2*(j*nx+i), vertical edge
    // (i,j)-(i,j+1) is 2*(j*nx+i)+1. Each crossing joins the two segments of the cells beside it.
    std::unordered_map<int64_t, std::pair<int64_t, int64_t>> links;
    auto link = [&](int64_t a, int64_t b) {
        auto add = [&](int64_t from, int64_t to) {
            auto [it, fresh] = links.try_emplace(from, to, -1);
            if (!fresh) it->second.second = to;
        };
        add(a, b);
        add(b, a);
    };
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            bool c[4] = {at(i, j) < 0, at(i + 1, j) < 0, at(i + 1, j + 1) < 0, at(i, j + 1) < 0};
            int64_t e[4] = {2 * (int64_t(j) * nx + i), 2 * (int64_t(j) * nx + i + 1) + 1,
                            2 * (int64_t(j + 1) * nx + i), 2 * (int64_t(j) * nx + i) + 1};
            int inside = c[0] + c[1] + c[2] + c[3];
            if (inside == 0 || inside == 4) continue;
            if (c[0] == c[2] && c[1] == c[3]) {
                // Saddle: the centre decides which pair of corners is joined.
                bool centre = shape(node(i, j) + Vector2(cell, cell) * 0.5f) < 0;
                if (centre == c[0]) {
                    link(e[0], e[1]);
                    link(e[2], e[3]);
                } else {
                    link(e[3], e[0]);
                    link(e[1], e[2]);
                }
                continue;
            }
            // Two crossings: the edges whose ends differ.
            int first = -1;
            for (int k = 0; k < 4; ++k)
                if (c[k] != c[(k + 1) % 4]) {
                    if (first < 0) {
                        first = k;
                    } else {
                        link(e[first], e[k]);
                    }
                }
        }
    if (links.empty()) throw std::invalid_argument("TraceOutline: the shape has no edge in the domain");

    auto crossing = [&](int64_t id) {
        int64_t cellIndex = id / 2;
        int i = int(cellIndex % nx), j = int(cellIndex / nx);
        bool vertical = id % 2 == 1;
        int i2 = vertical ? i : i + 1, j2 = vertical ? j + 1 : j;
        float a = at(i, j), b = at(i2, j2);
        return Vector2::Lerp(node(i, j), node(i2, j2), a / (a - b));
    };
    // Walk every loop; keep the largest and refuse shapes made of several.
    std::unordered_map<int64_t, bool> seen;
    Outline best;
    float bestArea = 0;
    int loops = 0;
    for (const auto& [start, ends] : links) {
        if (seen.count(start)) continue;
        Outline loop;
        int64_t prev = -1, cur = start;
        while (!seen.count(cur)) {
            seen[cur] = true;
            loop.push_back(crossing(cur));
            const auto& nb = links[cur];
            int64_t nxt = nb.first != prev ? nb.first : nb.second;
            if (nxt < 0) throw std::invalid_argument("TraceOutline: the edge does not close");
            prev = cur;
            cur = nxt;
        }
        float area = std::fabs(SignedArea(loop));
        if (area > cell * cell * 4) ++loops;
        if (area > bestArea) bestArea = area, best = std::move(loop);
    }
    if (loops != 1)
        throw std::invalid_argument("TraceOutline: the shape must be one piece without holes, found " +
                                    std::to_string(loops) + " loops");
    if (SignedArea(best) < 0) std::reverse(best.begin(), best.end());
    return best;
}

}  // namespace

Outline TraceOutline(const ImplicitShape& shape, Box2 domain, const TraceOptions& options) {
    if (!(options.cellSize > 0) || !(options.maxSegment > 0) || !(options.maxTurn > 0))
        throw std::invalid_argument("TraceOutline: cell size, segment length and turn must be positive");
    Outline dense = MarchSquares(shape, domain, options.cellSize);
    // One Newton step takes the grid's chords onto the curve closely enough to measure bending;
    // the final samples get the full projection.
    const float h = options.cellSize * 0.05f;
    for (Vector2& p : dense) {
        float f = shape(p);
        Vector2 g((shape({p.x + h, p.y}) - f) / h, (shape({p.x, p.y + h}) - f) / h);
        float g2 = g.x * g.x + g.y * g.y;
        if (g2 > 1e-12f) p -= g * (f / g2);
    }
    // Drop points that the projection brought together.
    Outline clean;
    for (Vector2 p : dense)
        if (clean.empty() || Vector2::Distance(clean.back(), p) > options.cellSize * 0.05f)
            clean.push_back(p);
    while (clean.size() > 3 && Vector2::Distance(clean.back(), clean.front()) <= options.cellSize * 0.05f)
        clean.pop_back();
    const size_t n = clean.size();
    if (n < 8) throw std::invalid_argument("TraceOutline: the shape is too small for the grid");

    // Cost of each segment: its length in units of maxSegment plus its share of turning in units
    // of maxTurn, averaged over a few neighbours so that grid noise does not bunch the samples.
    std::vector<float> turn(n), length(n), cost(n);
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = clean[(i + n - 1) % n], b = clean[i], c = clean[(i + 1) % n];
        Vector2 u = b - a, v = c - b;
        turn[i] = std::fabs(std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y));
        length[i] = v.Magnitude();
    }
    const int window = 3;
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = 0;
        for (int k = -window; k <= window; ++k)
            t += turn[(i + n + k) % n];
        // Turning per unit length near this segment, times its length.
        double around = 0;
        for (int k = -window; k <= window; ++k)
            around += length[(i + n + k) % n];
        double bend = around > 0 ? t / around * length[i] : 0;
        cost[i] = float(length[i] / options.maxSegment + bend / options.maxTurn);
        total += cost[i];
    }
    const size_t count = std::max<size_t>(12, size_t(std::ceil(total)));
    const double stepCost = total / double(count);
    Outline out;
    out.reserve(count);
    // Start at the lowest point nearest x = 0 so that outlines begin in a predictable place.
    size_t start = 0;
    for (size_t i = 1; i < n; ++i)
        if (clean[i].y < clean[start].y - 1e-6f || (std::fabs(clean[i].y - clean[start].y) <= 1e-6f &&
                                                    std::fabs(clean[i].x) < std::fabs(clean[start].x)))
            start = i;
    double walked = 0, next = 0;
    for (size_t k = 0; k < n && out.size() < count; ++k) {
        size_t i = (start + k) % n;
        Vector2 a = clean[i], b = clean[(i + 1) % n];
        while (next < walked + cost[i] && out.size() < count) {
            float t = cost[i] > 0 ? float((next - walked) / cost[i]) : 0.0f;
            out.push_back(ProjectOntoEdge(shape, Vector2::Lerp(a, b, t), options.cellSize));
            next += stepCost;
        }
        walked += cost[i];
    }
    return out;
}

}  // namespace content
