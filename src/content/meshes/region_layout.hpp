#pragma once
// How a lolly outline is split into pour regions.
//
// Regions are bands across the lolly, bounded by straight cuts at constant lolly y. Region 0 is
// the top band (highest y, furthest from the stick), region n - 1 the band at the stick. Region k
// is poured k-th (on a mould whose needUpsideDown is false) and shows in the region map with red
// values 10 (k + 1) .. 10 (k + 1) + 9.

#include <cstdint>
#include <vector>

#include "engine/procedural/polygon2d.hpp"

namespace content {

using engine::Box2;
using engine::Outline;

inline constexpr int MAX_REGIONS = 25;

/// Cuts (lolly y, descending) that split the outline into `regionCount` bands of equal area, so
/// that every region takes the same pouring time. Throws std::invalid_argument for a count outside
/// 1..MAX_REGIONS.
std::vector<float> EqualAreaCuts(const Outline& outline, int regionCount);
/// Checks that cuts are strictly descending and inside the outline's height; throws
/// std::invalid_argument otherwise.
void CheckCuts(const Outline& outline, const std::vector<float>& cutsY);
/// The region holding lolly height y: the number of cuts above y.
int RegionAt(const std::vector<float>& cutsY, float y);
/// The band [low, high] of lolly y covered by region k (the ends are the outline's extent).
void RegionBand(const Outline& outline, const std::vector<float>& cutsY, int region, float* low, float* high);
/// Area of the outline inside region k.
float RegionArea(const Outline& outline, const std::vector<float>& cutsY, int region);
/// Where a pour aimed along x = 0 fills region k: the lolly y of the region's centroid when the
/// line x = 0 passes through the region there, else the middle of the longest piece of that line
/// inside the region.
float RegionPourY(const Outline& outline, const std::vector<float>& cutsY, int region);
/// The same with the outline's triangulation (from Triangulate) made once by the caller.
std::vector<float> EqualAreaCuts(const Outline& outline, const std::vector<uint32_t>& triangles,
                                 int regionCount);
float RegionPourY(const Outline& outline, const std::vector<uint32_t>& triangles,
                  const std::vector<float>& cutsY, int region);

}  // namespace content
