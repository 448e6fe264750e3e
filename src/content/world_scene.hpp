#pragma once
// The shop around the counter: the room the customer walks into (floor, back wall with a window,
// shelves of sweets, bunting, lamps), the serving counter the customer walks up to, the soft
// light that fills the shadows in every view, and the level colours of the plain background.
//
// World layout (see mould_scene.hpp for the making corner): the player's desk top lies at
// y = DESK_TOP_Y round the origin; the customers walk along x on the shop floor at SHOP_FLOOR_Y,
// behind the serving counter (the counter's near face at SERVING_COUNTER_NEAR_Z, far face at
// SERVING_COUNTER_FAR_Z); the back wall stands at BACK_WALL_Z. The start camera, high over the
// desk, sees the counter along the bottom of the screen and the customer from head to foot above it.

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {
class GameScene;
}

namespace content {

inline constexpr float SHOP_FLOOR_Y = 8.4f;
inline constexpr float SERVING_COUNTER_TOP_Y = 8.95f;
inline constexpr float SERVING_COUNTER_NEAR_Z = 4.15f;
inline constexpr float SERVING_COUNTER_FAR_Z = 4.9f;
inline constexpr float BACK_WALL_Z = 12.2f;

/// Builds the room and the serving counter under `environment` (hidden with it in the plain
/// background presentation), the camera's background and the fill light on `camera`.
void BuildWorld(engine::Transform* environment, engine::GameObject* camera);

/// Gives the level a soft pastel colour for its table cloth, plain background and toppings.
void UsePastelPalette(game::GameScene* scene);

}  // namespace content
