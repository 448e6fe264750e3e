#pragma once
// The customer's mood bubble: one picture per expression.

#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/texture2d.hpp"
#include "game/customers/expression.hpp"

namespace engine {
class Image;
}

namespace game {

class Emoji : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    // Scene data.
    engine::Handle<engine::Image> emojiImg;
    /// Indexed by the Expression value: Sad, Idle, Happy, Wink, Shock, Angery.
    std::vector<std::shared_ptr<engine::Sprite>> emojis;

    /// Shows the bubble with the picture of the expression.
    void SetExpression(Expression expressionType);
    void Hide();
};

}  // namespace game
