#pragma once
// One cell of the walk grid: where it is, whether it can be walked on, and the bookkeeping of a
// path search over the cells (costs and the cell it was reached from).

#include "engine/core/math.hpp"

namespace game {

class Node {
  public:
    int gCost = 0;  // path search: cost from the start
    int hCost = 0;  // path search: estimated cost to the goal
    int gridX = 0, gridY = 0;
    /// Path search: the cell this one was reached from (a cell of the same grid), or null.
    Node* parent = nullptr;
    bool walkable = true;
    engine::Vector3 worldPos{};

    Node(bool walkable, engine::Vector3 worldPos, int gridX, int gridY);
    int fCost() const { return gCost + hCost; }
};

}  // namespace game
