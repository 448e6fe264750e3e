#include "engine/physics/sweep_and_prune.hpp"

#include <algorithm>

#include "engine/physics/shapes.hpp"

namespace engine {

namespace {
int AxisOfLargestSpread(std::span<const Bounds> boxes) {
    // Variance of the centres per axis, in one pass (sums of x and x²; doubles keep it exact
    // enough for world coordinates).
    double sum[3] = {}, sumSq[3] = {};
    for (const Bounds& b : boxes) {
        Vector3 c = b.center();
        for (int k = 0; k < 3; ++k) {
            sum[k] += c[k];
            sumSq[k] += static_cast<double>(c[k]) * c[k];
        }
    }
    int best = 0;
    double bestSpread = -1;
    for (int k = 0; k < 3; ++k) {
        double spread = sumSq[k] - sum[k] * sum[k] / static_cast<double>(boxes.size());
        if (spread > bestSpread) {
            bestSpread = spread;
            best = k;
        }
    }
    return best;
}
}  // namespace

void SweepAndPrune::FindPairs(std::span<const Bounds> boxes, std::vector<IndexPair>& pairs) {
    pairs.clear();
    if (boxes.size() < 2) return;
    const int axis = AxisOfLargestSpread(boxes);

    order_.resize(boxes.size());
    for (uint32_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        float ma = boxes[a].min[axis], mb = boxes[b].min[axis];
        return ma < mb || (ma == mb && a < b);
    });

    open_.clear();
    for (uint32_t i : order_) {
        const Bounds& box = boxes[i];
        float start = box.min[axis];
        // Spans that ended before this one starts can never meet a later box either.
        std::erase_if(open_, [&](uint32_t j) { return boxes[j].max[axis] < start; });
        for (uint32_t j : open_)
            if (BoundsOverlap(box, boxes[j])) pairs.push_back({std::min(i, j), std::max(i, j)});
        open_.push_back(i);
    }
}

}  // namespace engine
