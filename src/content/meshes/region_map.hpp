#pragma once
// Region maps: textures that number the pour regions of a lolly in its texture space.
//
// The map covers the outline's bounding box exactly as the lolly body's texture coordinates do
// (u = 0..1 left to right, v = 0..1 bottom to top; pixel (i, j) is centred on
// u = (i + 0.5) / width, v = (j + 0.5) / height, rows from the bottom up). Its red channel holds
// RegionRedValue(k) (10 (k + 1) + 5: 15, 25, 35, ...) on region k and 0 (outside every region)
// elsewhere; green and blue are 0. Regions reach a margin of about two pixels beyond the outline,
// so that the body's rounded edges and sides, whose coordinates lie on the outline, take their
// region's colour instead of the white a baked texture gives outside the regions. RGB24, point
// filtering, no mipmaps. Registered under "PopsiclePrefab/Textures/" + N + R by the content's
// resource list, R being the mould's layout (regionCount - 1).

#include <memory>
#include <vector>

#include "content/meshes/lolly_shapes.hpp"
#include "engine/core/texture2d.hpp"

namespace content {

/// The red value written for region k (0-based, in pour order).
int RegionRedValue(int region);

/// The map of a shape split into `regionCount` equal-area bands (the mould's region set).
std::shared_ptr<engine::Texture2D> MakeRegionMap(LollyShapeId shape, int regionCount, int width, int height);
/// The map of any outline and cuts (lolly y, strictly descending). Throws std::invalid_argument
/// for a size below 2 x 2 or above 4096, or bad cuts.
std::shared_ptr<engine::Texture2D> MakeRegionMap(const Outline& outline, const std::vector<float>& cutsY,
                                                 int width, int height);

}  // namespace content
