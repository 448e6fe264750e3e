#pragma once
// The mould box with its lid.

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class MouldController : public engine::Behaviour {
  public:
    /// Every scene reference below is required.
    void CheckReferences() override;
    // Scene data.
    engine::Handle<engine::GameObject> lid;
    engine::Handle<engine::GameObject> bottom;
    engine::Handle<engine::GameObject> libModel;

    /// The start pose: lid shut, box turned by (0, 50, 0).
    void OnInit();
};

}  // namespace game
