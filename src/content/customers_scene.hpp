#pragma once
// The customers' corner of the game scene: the spawner with the counter spot and the hand-over
// point, the floor the customers walk on, and the mood bubble on the panel.

#include "content/panel_tree.hpp"

namespace game {
class GameManager;
}

namespace content {

/// Builds the spawner and the mood bubble and hands them, with the customer variants, to the
/// level controller. Call after BuildPanel.
void BuildCustomers(game::GameManager* manager, const Panel& panel);

}  // namespace content
