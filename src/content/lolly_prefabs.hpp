#pragma once
// The lolly's prefabs: the lolly of every mould ("PopsiclePrefab/" + name) with its region maps
// ("PopsiclePrefab/Textures/" + N + R) and the topping pieces ("SeasoningPrefab/" + name). The
// stick is the mould's (mould_prefabs.cpp).

#include <string>
#include <vector>

#include "content/lolly_catalog.hpp"  // LollyShapeForModel: the shape of a configured mould
#include "content/meshes/lolly_shapes.hpp"
#include "engine/core/math.hpp"

namespace engine {
class Transform;
}

namespace content {

/// Layer of the topping pieces; pieces do not report overlaps with one another.
inline constexpr int SEASONING_LAYER = 9;
/// Pixel size of the region maps (the lolly box's 1 x 1.6 aspect).
inline constexpr int REGION_MAP_WIDTH = 320;
inline constexpr int REGION_MAP_HEIGHT = 512;

/// The world pose of a lolly (made in lolly coordinates) lying in the mould with the box at rest.
struct WorldPose {
    engine::Vector3 position{};
    engine::Quaternion rotation{};
};
WorldPose LollyWorldPoseAtRest();

/// One box of a lolly's contact volume, in lolly coordinates.
struct ContactBox {
    engine::Vector3 center{};
    engine::Vector3 size{};
};
/// What a topping piece must touch to count as lying on the lolly: thin slices across its height,
/// one box per stretch of a slice that lies inside the outline all through the slice.
std::vector<ContactBox> LollyContactBoxes(LollyShapeId shape);
/// Those boxes, on a child "contact" of `lolly` (in lolly coordinates) on layer 8 and tagged
/// "popsicle".
void AddLollyContactVolume(engine::Transform* lolly, LollyShapeId shape);

/// Registers the lolly, region map and topping pieces of every mould and topping of
/// the loaded configuration. A mould's map numbers the regions its record pours, in pour order
/// (region 1 the band furthest from the stick), under the layout its record names.
void RegisterLollyPrefabs();

}  // namespace content
