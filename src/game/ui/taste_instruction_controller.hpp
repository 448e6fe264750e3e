#pragma once
// A flavour icon over one region of the chosen mould, telling which flavour belongs there.

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Image;
}

namespace game {

class TasteInstructionController : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    // Scene data (set by the "SpritePrefab/TasteInstruction" prefab).
    engine::Handle<engine::Image> tasteIcon;

    /// The icon shows "SpritePrefab/Taste/" + name.
    void SetIcon(const std::string& name);
};

}  // namespace game
