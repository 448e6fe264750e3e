/*
 * Runs the registration functions of the mould, lolly, customer and panel code one after another.
 * It keeps no state of its own, so a new group of templates takes effect through this path only
 * once its call is added.
 */
#include "content/prefabs.hpp"

#include <string>

#include "content/customer_prefabs.hpp"
#include "content/lolly_prefabs.hpp"
#include "content/mould_scene.hpp"
#include "content/panel_tree.hpp"
#include "content/primitives.hpp"
#include "engine/core/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/resources.hpp"
#include "game/customers/guest.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Resources;
using engine::Transform;

void RegisterPrefabs() {
    RegisterMouldPrefabs();
    RegisterLollyPrefabs();
    RegisterCustomerPrefabs();
    RegisterUiPrefabs();
}

}  // namespace content
