#pragma once
// The customer spawner; its object is the customers' anchor.

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"

namespace engine {
class Image;
}

namespace game {

class Guest;

class Guests : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    // Scene data.
    /// Its local position is the customer's spot at the counter.
    engine::Handle<engine::Transform> targetPos;
    /// Where the served lolly is handed over.
    engine::Handle<engine::Transform> popsiclePos;
    /// The wish bubble on the panel; its first child's image shows the wanted lolly.
    engine::Handle<engine::Image> GuestTargerIcon;

    /// Creates this level's customer: the variant of the level, or on a retry the one saved in
    /// "GuestId". The number of variants and the wanted lolly come from the level controller.
    Guest* CreatGuest();
    /// The same with the number of variants and the wanted lolly's picture name given.
    Guest* CreatGuest(int variants, const std::string& targetIconName);
    /// The variant shown: on a retry the saved one (at most variants - 1), else the level's turn.
    static int VariantIndex(bool isReset, int savedGuestId, int level, int variants);

    /// The world position of the hand-over point.
    engine::Vector3 GetPopsicle() const;
};

}  // namespace game
