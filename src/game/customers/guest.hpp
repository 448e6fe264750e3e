#pragma once
// One customer: walks to the counter, greets, shows the wanted lolly and changes its face.

#include <string>

#include "engine/core/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/routine.hpp"
#include "game/customers/expression.hpp"

namespace game {

class Guests;

class Guest : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    /// How long the walk to the counter takes, and the turn to face the player.
    static constexpr float WALK_DURATION = 1.5f;
    static constexpr float TURN_DURATION = 0.5f;
    /// From the start of the turn to the wish bubble.
    static constexpr float THINK_DELAY = 1.0f;

    // Scene data of the customer object.
    /// Above the customer: where the wish bubble is shown.
    engine::Handle<engine::Transform> targetIconPos;
    engine::Handle<engine::GameObject> body;

    /// The counter spot (local position), given by the spawner.
    engine::Vector3 targetPos{};

    // Found at creation.
    engine::Handle<engine::MeshRenderer> bodyRender;
    engine::Handle<engine::Animator> anim;
    engine::Handle<Guests> gs;  // the spawner that made this customer

    void Awake() override;

    /// Walks in; on a retry stands at the counter at once, greets and shows the wish bubble.
    void GuestBehaviour(bool isReset);
    /// Selects the face on the body's 2 x 2 face sheet (its second material) by the main texture
    /// offset. Shock and Angery have no face and change nothing.
    void SetExpression(Expression expressionType);
    /// The walk to the counter, the turn to the player, the greeting and the wish bubble.
    engine::Routine Move();
    /// Shows the wish bubble over the customer; the argument is not looked at.
    void ThinkAbout(const std::string& itemId);

    /// The face sheet offset of an expression; false for the expressions without a face.
    static bool FaceOffset(Expression expressionType, engine::Vector2& offset);

  private:
    /// "Conversation" or "Wave", each with probability one half.
    void Greet();
};

}  // namespace game
