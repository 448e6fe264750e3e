#pragma once
// Topping pieces ("SeasoningPrefab/" + name): small closed solids centred on the origin, one
// sub-mesh, tinted by their material's "_Color". Sizes suit a lolly about 1 wide.

#include "engine/core/mesh.hpp"

namespace content {

/// A sprinkle: a capsule 0.07 long (along y) and 0.024 thick.
engine::Mesh MakeSprinkle();
/// A nut piece: a lumpy ball about 0.07 across (the same lumps every time).
engine::Mesh MakeNut();
/// A star sprinkle: a five-pointed star 0.07 across in x-y, 0.016 thick, bevelled.
engine::Mesh MakeStarSprinkle();
/// A chocolate chip: a round drop with a flat base (down) and a soft point (up, along y),
/// 0.05 across and 0.035 tall, its middle at the origin.
engine::Mesh MakeChocolateChip();

}  // namespace content
