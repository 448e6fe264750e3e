#pragma once
// The lolly shapes of the game as plane outlines.
//
// Lolly coordinates: x to the right, y up, the outline in the plane z = 0. Every outline is
// counter-clockwise and fits the lolly box: x in [-0.5, 0.5] (centred on x = 0), y in [0, 1.6]
// with its lowest point on y = 0 at (or next to) x = 0, where the stick goes in from below. A
// shape keeps its proportions, so it touches either the box's sides or its top. Outlines are
// smooth: each segment is at most 0.03 long and turns at most about 7 degrees, and every convex
// bend has a radius of at least LOLLY_MIN_CONVEX_RADIUS and every concave one at least
// LOLLY_MIN_CONCAVE_RADIUS, so that the lolly's bevel, the chocolate coat and the mould's rim can
// be made by offsetting the outline.

#include <optional>
#include <string>
#include <vector>

#include "engine/procedural/polygon2d.hpp"

namespace content {

using engine::Box2;
using engine::Outline;

enum class LollyShapeId { RoundBar, Rocket, Heart, Star, Fish, Bear };

inline constexpr float LOLLY_BOX_WIDTH = 1.0f;
inline constexpr float LOLLY_BOX_HEIGHT = 1.6f;
/// Smallest bend radii the outlines keep (in lolly units): the lolly bevel and the mould floor
/// fillet stay below the convex bound, the coat and mould lip below the concave bound.
inline constexpr float LOLLY_MIN_CONVEX_RADIUS = 0.055f;
inline constexpr float LOLLY_MIN_CONCAVE_RADIUS = 0.045f;

/// Every shape, in a fixed order (RoundBar first).
const std::vector<LollyShapeId>& AllLollyShapes();
/// "RoundBar", "Rocket", "Heart", "Star", "Fish", "Bear".
std::string LollyShapeName(LollyShapeId shape);
/// The shape of that name (as LollyShapeName spells it), or nothing.
std::optional<LollyShapeId> LollyShapeFromName(const std::string& name);

/// The shape's outline, made on first use and kept for the life of the process.
const Outline& LollyOutline(LollyShapeId shape);

}  // namespace content
