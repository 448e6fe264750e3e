#pragma once
// Broad phase: which of a set of axis-aligned boxes overlap.
//
// Sort and sweep along one axis: the boxes are sorted by their lower end on the axis along which
// their centres spread most (picked anew on every call, so a pile of pieces in a narrow, deep
// mould is swept along its long side), and a sweep keeps the boxes whose span is still open;
// each new box is tested against the open ones on the other two axes. The cost is the sort plus
// the pairs whose spans overlap on the sweep axis, so a few hundred small pieces and a few large
// bodies (a mould, a lolly) stay cheap without any tuning of cell sizes, which a uniform grid
// would need for the mix of sizes.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

struct IndexPair {
    uint32_t first, second;  // first < second
    constexpr bool operator==(const IndexPair&) const = default;
};

class SweepAndPrune {
  public:
    /// Replaces `pairs` with every pair of boxes that overlap (touching counts), in no set order.
    void FindPairs(std::span<const Bounds> boxes, std::vector<IndexPair>& pairs);

  private:
    std::vector<uint32_t> order_;
    std::vector<uint32_t> open_;
};

}  // namespace engine
