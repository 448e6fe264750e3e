#pragma once
// The scene object that carries the game's sound: "AudioManager" with its four sources (music
// loop, effects, gentle-wave loop, ambience loop, in that order) and every clip assigned.

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace content {

/// Builds the object in the scene being built (or under `parent`). Registers the sounds if needed.
engine::GameObject* BuildAudioManager(engine::Transform* parent = nullptr);

}  // namespace content
