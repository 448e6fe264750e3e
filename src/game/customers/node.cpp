/*
 * Fills a cell's place and walkability; the search fields keep their defaults.
 */
#include "game/customers/node.hpp"

namespace game {

Node::Node(bool walkable_, engine::Vector3 worldPos_, int gridX_, int gridY_)
    : gridX(gridX_), gridY(gridY_), walkable(walkable_), worldPos(worldPos_) {}

}  // namespace game
