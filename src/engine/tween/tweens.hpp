#pragma once
// Tweens: values that move over time. Make one with a factory below, chain its settings, and
// control it later through its handle or its id:
//
//     Tweens::LocalRotate(lid, {-120, 0, 0}, 0.8f).SetRelative().SetId("TweenOpenMould").SetAutoKill(false);
//     Tweens::PlayBackwards("TweenOpenMould");   // the lid runs back to where it started
//     Tweens::Kill("TweenMouldShakePosition");   // stops where it stands, no completion call
//
// Timing. Tweens advance in the Tweens stage of the frame (after routines, before the fluid),
// by scaled frame time unless SetIgnoreTimeScale is given. A tween made before that stage moves
// in the same frame; one made by a completion callback moves from the next frame. Completion
// callbacks run on the main thread in the frame in which the tween reaches its end.
//
// Start values. A tween goes from the value its property has when it starts (after its delay)
// to the given value; with SetRelative the given value is an amount added to that start value.
// Rotations take Euler angles in degrees; relative rotations add to the start's Euler angles.
//
// Lifetime. A tween ends quietly (no callback) when its target object is destroyed, and every
// tween of a scene ends when the scene unloads: tweens of objects gone with it, and tweens
// without a target that were made while it was the scene in play. A tween meant to outlive
// scene loads needs a target kept across loads (SetTarget). Runtime::Reset ends every tween.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/game_object.hpp"
#include "engine/core/material.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

class MeshRenderer;

/// The transform a tween moves, taken from a Transform, a GameObject, any component or a handle.
class TweenTransform {
  public:
    TweenTransform(Transform* transform) : transform_(transform) {}
    TweenTransform(GameObject* object) : transform_(object ? object->transform() : nullptr) {}
    TweenTransform(const Component* component) : transform_(component ? component->transform() : nullptr) {}
    template <typename T>
    TweenTransform(const Handle<T>& handle) : TweenTransform(handle.Get()) {}
    Transform* get() const { return transform_; }

  private:
    Transform* transform_;
};

class Tweens {
  public:
    using FloatGetter = std::function<float()>;
    using FloatSetter = std::function<void(float)>;
    using ColorGetter = std::function<Color()>;
    using ColorSetter = std::function<void(Color)>;

    /// Hooks the tweens into the runtime: the Tweens frame stage, Runtime::Reset and scene
    /// unloads. The program and tests call it once at start-up; calling it again does no harm.
    static void Install();
    /// Advances every tween by one frame (what the Tweens stage calls).
    static void Advance(float deltaTime, float unscaledDeltaTime);

    // Transforms. Durations are in seconds; rotations are Euler angles in degrees.
    static Tween Move(TweenTransform target, Vector3 to, float duration);
    static Tween MoveX(TweenTransform target, float to, float duration);
    static Tween MoveY(TweenTransform target, float to, float duration);
    static Tween MoveZ(TweenTransform target, float to, float duration);
    static Tween LocalMove(TweenTransform target, Vector3 to, float duration);
    static Tween LocalMoveX(TweenTransform target, float to, float duration);
    static Tween LocalMoveY(TweenTransform target, float to, float duration);
    static Tween LocalMoveZ(TweenTransform target, float to, float duration);
    static Tween Rotate(TweenTransform target, Vector3 toEuler, float duration,
                        RotateMode mode = RotateMode::Shortest);
    static Tween LocalRotate(TweenTransform target, Vector3 toEuler, float duration,
                             RotateMode mode = RotateMode::Shortest);
    /// Local scale.
    static Tween Scale(TweenTransform target, Vector3 to, float duration);
    static Tween Scale(TweenTransform target, float uniform, float duration);

    /// A colour property ("_Color") of a material; the tween ends with `owner`'s destruction and
    /// keeps the material alive while it runs.
    static Tween MaterialColor(const GameObject* owner, std::shared_ptr<Material> material,
                               const std::string& property, Color to, float duration);
    static Tween MaterialColor(const GameObject* owner, std::shared_ptr<Material> material, Color to,
                               float duration);
    /// The renderer's own copy of its first material (made on first use, as MeshRenderer::material).
    static Tween MaterialColor(MeshRenderer* renderer, const std::string& property, Color to, float duration);

    /// Any colour through a getter and a setter (an image's colour, a light's). `target` (may be
    /// null) is the object whose destruction ends the tween.
    static Tween ColorOf(const Object* target, ColorGetter getter, ColorSetter setter, Color to,
                         float duration);
    /// Any float through a getter and a setter (a fill amount, a counter shown as an integer).
    static Tween FloatOf(const Object* target, FloatGetter getter, FloatSetter setter, float to,
                         float duration);

    /// An empty sequence to fill with Append, Insert, intervals and callbacks.
    static Sequence NewSequence();

    // By id; each returns how many top-level tweens and sequences it touched.
    /// Plays every tween with this id backwards, from where each stands to its start.
    static int PlayBackwards(std::string_view id);
    static int PlayForward(std::string_view id);
    /// Kills every tween with this id where it stands; no completion callback runs.
    static int Kill(std::string_view id);
    /// Kills every tween whose target is `target` or one of its components (transform tweens of
    /// a GameObject, colour tweens of its image, ...).
    static int KillTarget(const Object* target);
    /// Kills every tween, no callbacks.
    static void KillAll();

    static bool IsTweening(std::string_view id);
    /// Live tweens and sequences with this id.
    static int Count(std::string_view id);
    /// Every live tween, including those inside sequences.
    static int ActiveCount();

  private:
    static Tween HandleOf(uint32_t slot);
};

}  // namespace engine
