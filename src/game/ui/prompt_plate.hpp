#pragma once
// The plate behind a prompt's text: sized to the text it carries, and drawn exactly while the
// prompt is shown, so that the prompt reads over a bright shop, a white mould and dark chocolate
// alike.
//
// The behaviour sits on the prompt object, the one the game shows and hides. The plate is an
// image either on that same object (its children, the text among them, are drawn over it) or on
// a sibling placed before it; then it follows the prompt's place and scale.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class PromptPlate : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    // Scene data.
    engine::Handle<engine::Text> label;
    engine::Handle<engine::Image> plate;
    /// Plate beyond the text on each side (x) and above and below it (y), in canvas units.
    engine::Vector2 padding{56, 30};

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    /// Sizes and places the plate round the label's text as it stands now.
    void Fit();
};

}  // namespace game
