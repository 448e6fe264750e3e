#pragma once
// One score bar of the result panel: a fill bar, a star mark shown when the score is full and a
// caption. The bar starts empty: the panel is made once per level and its bars fill from 0.

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class ProgressController : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    // Scene data.
    engine::Handle<engine::Image> fillImage;
    engine::Handle<engine::Image> starImage;
    engine::Handle<engine::Text> decText;  // the bar's caption (description)

    void Awake() override;
};

}  // namespace game
