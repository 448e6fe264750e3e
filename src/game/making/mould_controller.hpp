#pragma once
// The mould box with its lid.

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class MouldController : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    // Scene data.
    engine::Handle<engine::GameObject> lid;       // the box's lid, turning on its hinge
    engine::Handle<engine::GameObject> bottom;    // the box's tray
    engine::Handle<engine::GameObject> libModel;  // (lid model) holds the mould's second half, in the lid

    /// The start pose: lid shut, box turned by (0, 50, 0).
    void OnInit();
};

}  // namespace game
