#pragma once
// The customers ("GuestPrefab/Guest" + index): a round body with a face sheet, two arms, an
// animator whose driver plays the walk, the wave and the talk, and the point for the wish bubble.

#include <memory>

#include "engine/core/texture2d.hpp"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

namespace content {

/// Number of customer variants ("GuestPrefab/Guest0" … "GuestPrefab/Guest3").
inline constexpr int CUSTOMER_VARIANTS = 4;

/// Registers the customer variants.
void RegisterCustomerPrefabs();

/// The 2 x 2 face sheet, made once per process: Happy bottom left, Idle top left, Sad top right,
/// Wink bottom right, on a transparent background. Repeats, so that the offset (0.5, 1) reaches
/// the bottom-right quarter.
std::shared_ptr<engine::Texture2D> FaceSheet();

/// Plays the customer's animations from its animator's parameters: "MoveSpeed" (walk), the
/// triggers "Wave" and "Conversation" (greetings). `body` bobs and turns; the arms swing.
void AttachCustomerDriver(engine::Animator& animator, engine::Transform* body, engine::Transform* armNegX,
                          engine::Transform* armPosX);

}  // namespace content
