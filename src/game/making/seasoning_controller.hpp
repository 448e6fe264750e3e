#pragma once
// One topping piece: it falls from the shaker into the open mould and remembers whether it has
// touched the lolly, so that pieces which landed beside it can be hidden when the mould opens.

#include "engine/core/component.hpp"
#include "engine/physics/trigger_listener.hpp"

namespace game {

class SeasoningController : public engine::Behaviour, public engine::TriggerListener {
  public:
    /// The layer of the lolly's contact volumes.
    static constexpr int POPSICLE_LAYER = 8;
    /// The tag that also counts as the lolly.
    static constexpr const char* POPSICLE_TAG = "popsicle";

    /// The piece has touched the lolly; never cleared.
    bool isTrigger = false;  // the piece has touched the lolly

    /// Starts the fall: a random start above the mould, a random turn, then a drop onto one of two
    /// resting heights; on landing the piece moves under the mould bottom and its carrier goes.
    void OnInit();

    void OnTriggerStay(engine::Collider& other) override;

  private:
    float localScaleValue = 0.08f;  // kept for the prefab's look; the game does not read it
};

}  // namespace game
