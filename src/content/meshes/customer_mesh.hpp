#pragma once
// A customer ("GuestPrefab/Guest" + index): a round body with a big head and two arms.
//
// Customer coordinates: y up, the customer faces -z (towards a camera looking along +z) when its
// rotation is 0; the origin is on the ground between its feet. About CUSTOMER_HEIGHT tall (the
// spawner scales customers by 8).
//   - body: sub-mesh 0 is the body (a capsule) and the head (a sphere), for the skin or clothes
//     material; sub-mesh 1 is the face, a patch hugging the front of the head whose UVs cover the
//     bottom-left quarter (0..0.5, 0..0.5) of a 2 x 2 face sheet, so that the face material's main
//     texture offset picks the expression: (0, 0) bottom left, (0, 0.5) top left, (0.5, 0.5) top
//     right, and (0.5, 1) the bottom-right quarter (give the face sheet WrapMode::Repeat, since
//     that offset reaches past 1). Looking at the face, u runs to the customer's left (the viewer's
//     right) and v up.
//   - arm: one mesh for both arms, hanging down from its origin, which is the shoulder joint; put
//     arm objects at shoulderNegX and shoulderPosX. Turning an arm about z swings it out sideways
//     (about +z for the arm at +x, about -z for the one at -x), about x forward or back.

#include "engine/core/math.hpp"
#include "engine/core/mesh.hpp"

namespace content {

inline constexpr float CUSTOMER_HEIGHT = 0.355f;

struct CustomerMeshes {
    engine::Mesh body;
    engine::Mesh arm;
    engine::Vector3 shoulderNegX{};  // the shoulder on -x (the customer's right, as it faces -z)
    engine::Vector3 shoulderPosX{};  // the shoulder on +x (its left)
    engine::Vector3 headCentre{};
    float headRadius = 0;
    /// A point above the head, for the wish bubble (Guest.targetIconPos).
    engine::Vector3 wishPoint{};
};

CustomerMeshes MakeCustomer();

}  // namespace content
