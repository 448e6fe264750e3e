#pragma once
// The chocolate corner of the game scene: the bucket the lolly is dipped in, with its chocolate
// and the dip line; the lolly's spin centre; the camera that films the lolly for the result
// panel; the burst on the result and the sparkles of a perfect pour.

#include "engine/core/math.hpp"

namespace game {
class GameManager;
}  // namespace game

namespace content {

/// Where the lolly hangs over the dip (the anchor's world position set by the opening step).
inline const engine::Vector3 DIP_HANG_POSITION{-3.69f, 10.38f, 1.06f};
/// The chocolate's surface: the height of the dip line.
inline constexpr float DIP_LINE_Y = 7.6f;

/// Builds the chocolate corner and hands its objects to the level controller and to the scene
/// controller of the scene being built (the dip line's points g1 and g2 are moved onto the
/// chocolate's surface). Call after the scene controller, the lolly anchor and the customers exist.
void BuildDipScene(game::GameManager* manager);

}  // namespace content
