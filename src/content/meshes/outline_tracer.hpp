#pragma once
// Turns a shape given as an implicit function of the plane (negative inside, positive outside,
// zero on the edge; a signed distance is best) into a smooth counter-clockwise outline.
//
// The zero line is found on a grid (marching squares), every point is pulled onto the true curve
// along the gradient, and the loop is resampled so that corners sit closer together where the
// curve bends: each segment is at most `maxSegment` long and turns at most `maxTurn` radians.

#include <functional>

#include "engine/procedural/polygon2d.hpp"

namespace content {

using engine::Box2;
using engine::Outline;

using ImplicitShape = std::function<float(engine::Vector2)>;

struct TraceOptions {
    float cellSize = 0.008f;  // grid step; must resolve the shape's narrowest feature
    float maxSegment = 0.03f;
    float maxTurn = 0.12f;  // radians (about 7 degrees)
};

/// Traces the single closed edge of `shape` inside `domain`. Throws std::invalid_argument when
/// the domain's border is not all outside, or when the shape has no edge, or more than one loop.
Outline TraceOutline(const ImplicitShape& shape, Box2 domain, const TraceOptions& options = {});

/// Pulls a point onto the zero line of `shape` with a few Newton steps along the gradient.
engine::Vector2 ProjectOntoEdge(const ImplicitShape& shape, engine::Vector2 p, float step);

}  // namespace content
