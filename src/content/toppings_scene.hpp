#pragma once
// The game scene's objects for toppings, closing, freezing and opening: the topping shaker, the
// four effects of those steps and the slider's behaviour. (What the pieces land on, the lolly's
// shape over the liquid, comes with each mould: mould_prefabs.cpp.)

namespace game {
class GameManager;
}  // namespace game

namespace content {

struct MouldScene;

/// Builds them and hands them to the level controller. Call once the mould corner and the main
/// panel (on `manager`) exist.
void BuildToppingsAndFreezing(game::GameManager* manager, const MouldScene& mould);

}  // namespace content
