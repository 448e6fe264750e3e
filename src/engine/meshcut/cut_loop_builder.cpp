#include "engine/meshcut/cut_loop_builder.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr uint32_t NONE = FlatIndexMap::NONE;

int64_t CellOf(double v, double cell) {
    // Far-off points share the edge cells; the distance test still keeps them apart.
    double c = std::floor(v / cell);
    return static_cast<int64_t>(std::clamp(c, -1e15, 1e15));
}

uint64_t CellKey(int64_t cx, int64_t cy) {
    uint64_t key =
        static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full;
    return key == FlatIndexMap::EMPTY_KEY ? key - 1 : key;
}

double SquaredDistance(const Point2& a, const Point2& b) {
    double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

uint32_t CutLoopBuilder::Weld(const std::vector<Point2>& points, double tolerance) {
    points_ = &points;
    tolerance_ = tolerance > 0 ? tolerance : 1e-12;
    const double limit = tolerance_ * tolerance_;
    weldOf_.resize(points.size());
    representative_.clear();
    cellNext_.clear();
    cells_.Reset(points.size());
    // A grid with cells as wide as the tolerance: any partner lies in the 3 x 3 cells around.
    // Cells keep a list of welded points through cellNext_, heads in the map; hash collisions
    // only add candidates, which the distance test sorts out.
    for (uint32_t i = 0; i < points.size(); ++i) {
        const Point2& p = points[i];
        const int64_t cx = CellOf(p.x, tolerance_), cy = CellOf(p.y, tolerance_);
        uint32_t found = NONE;
        for (int64_t dx = -1; dx <= 1 && found == NONE; ++dx)
            for (int64_t dy = -1; dy <= 1 && found == NONE; ++dy)
                for (uint32_t w = cells_.Find(CellKey(cx + dx, cy + dy)); w != NONE; w = cellNext_[w])
                    if (SquaredDistance(points[representative_[w]], p) <= limit) {
                        found = w;
                        break;
                    }
        if (found == NONE) {
            found = static_cast<uint32_t>(representative_.size());
            representative_.push_back(i);
            const uint64_t key = CellKey(cx, cy);
            cellNext_.push_back(cells_.Find(key));
            cells_.Set(key, found);
        }
        weldOf_[i] = found;
    }
    return static_cast<uint32_t>(representative_.size());
}

void CutLoopBuilder::Build(const std::vector<PlaneEdge>& edges, Loops& out) {
    out.ids.clear();
    out.starts.assign(1, 0);
    out.openChains = 0;

    // Net count of each undirected edge: pairs running opposite ways lie inside the piece.
    keyed_.clear();
    for (const PlaneEdge& e : edges) {
        uint32_t a = weldOf_[e.from], b = weldOf_[e.to];
        if (a == b) continue;  // shorter than the tolerance
        keyed_.push_back(a < b ? KeyedEdge{a, b, 1} : KeyedEdge{b, a, -1});
    }
    std::sort(keyed_.begin(), keyed_.end(), [](const KeyedEdge& x, const KeyedEdge& y) {
        return x.low != y.low ? x.low < y.low : x.high < y.high;
    });
    border_.clear();
    for (size_t i = 0; i < keyed_.size();) {
        size_t j = i;
        int net = 0;
        for (; j < keyed_.size() && keyed_[j].low == keyed_[i].low && keyed_[j].high == keyed_[i].high; ++j)
            net += keyed_[j].direction;
        for (int c = 0; c < std::abs(net); ++c)
            border_.push_back(net > 0 ? PlaneEdge{keyed_[i].low, keyed_[i].high}
                                      : PlaneEdge{keyed_[i].high, keyed_[i].low});
        i = j;
    }

    // Edges grouped by their start point.
    const uint32_t pointCount = static_cast<uint32_t>(representative_.size());
    std::sort(border_.begin(), border_.end(), [](const PlaneEdge& x, const PlaneEdge& y) {
        return x.from != y.from ? x.from < y.from : x.to < y.to;
    });
    firstOut_.assign(pointCount + 1, 0);
    for (const PlaneEdge& e : border_)
        ++firstOut_[e.from + 1];
    for (uint32_t p = 0; p < pointCount; ++p)
        firstOut_[p + 1] += firstOut_[p];
    used_.assign(border_.size(), 0);

    auto unusedEdgeFrom = [&](uint32_t p) {
        for (uint32_t e = firstOut_[p]; e < firstOut_[p + 1]; ++e)
            if (!used_[e]) return e;
        return NONE;
    };

    // Walk each loop edge by edge. Where loops touch in one point a point has several ways out;
    // any of them closes a loop, since every point has as many ways in as out.
    // Open chains (a mesh with holes) are walked from their first edge, found first, so that
    // each counts once.
    inCount_.assign(pointCount, 0);
    for (const PlaneEdge& e : border_)
        ++inCount_[e.to];
    walkOrder_.clear();
    for (uint32_t e = 0; e < border_.size(); ++e)
        if (inCount_[border_[e].from] < firstOut_[border_[e].from + 1] - firstOut_[border_[e].from])
            walkOrder_.push_back(e);
    for (uint32_t e = 0; e < border_.size(); ++e)
        walkOrder_.push_back(e);

    const double closeLimit = 4.0 * tolerance_ * tolerance_;
    for (uint32_t first : walkOrder_) {
        if (used_[first]) continue;
        const size_t begin = out.ids.size();
        const uint32_t start = border_[first].from;
        uint32_t edge = first;
        for (;;) {
            used_[edge] = 1;
            out.ids.push_back(border_[edge].from);
            const uint32_t at = border_[edge].to;
            if (at == start) {
                out.starts.push_back(static_cast<uint32_t>(out.ids.size()));
                break;
            }
            edge = unusedEdgeFrom(at);
            if (edge != NONE) continue;
            const auto& pts = *points_;
            if (SquaredDistance(pts[representative_[at]], pts[representative_[start]]) <= closeLimit) {
                out.ids.push_back(at);
                out.starts.push_back(static_cast<uint32_t>(out.ids.size()));
            } else {
                out.ids.resize(begin);
                ++out.openChains;
            }
            break;
        }
    }
}

}  // namespace engine
