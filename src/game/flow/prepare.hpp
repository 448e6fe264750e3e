#pragma once
// The start scene's one behaviour: starts the two analytics SDKs and loads the game scene.

#include "engine/core/component.hpp"

namespace game {

class Prepare : public engine::Behaviour {
  public:
    void Start() override;
};

}  // namespace game
