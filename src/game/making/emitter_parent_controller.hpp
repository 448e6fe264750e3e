#pragma once
// The bottle rig that slides along its local x over the regions.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace game {

class EmitterParentController : public engine::Behaviour {
  public:
    void Start() override;
    /// Shows the bottle and the rig and puts the rig back where it started.
    void OnInit();

  private:
    engine::Vector3 origPos{};
    bool captured_ = false;
};

}  // namespace game
