#pragma once
// The game scene's objects for toppings, closing, freezing and opening: the topping shaker, the
// lolly's contact area in the open mould, the four effects of those steps and the slider's
// behaviour.

namespace game {
class GameManager;
}  // namespace game

namespace content {

struct MouldScene;

/// Builds them and hands them to the level controller. Call once the mould corner and the main
/// panel (on `manager`) exist.
void BuildToppingsAndFreezing(game::GameManager* manager, const MouldScene& mould);

}  // namespace content
