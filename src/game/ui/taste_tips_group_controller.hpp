#pragma once
// The flavour tip shown on the main panel while a flavour is poured: the flavour's icon and a bar
// that fills as the liquid flows.

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Image;
}

namespace game {

class TasteTipsGroupController : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    // Scene data.
    engine::Handle<engine::Image> fillProgress;  // how full the region is
    engine::Handle<engine::Image> tasteIcon;     // the poured flavour

    /// The icon shows "SpritePrefab/Taste/" + tasteName.
    void SetIcon(const std::string& tasteName);
    void SetFillValue(float fillValue);
    float GetFillValue() const;
};

}  // namespace game
