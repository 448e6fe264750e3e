/*
 * Shrinks a coin to half size and flies it along an arc. Start schedules SetDelay after a random
 * wait, SetDelay lets Update begin counting, and Update moves the coin until the timer passes
 * duration, then schedules its removal. The creator must set the end points and place the coin at
 * its start, since nothing here moves it during the wait.
 */
#include "game/ui/fly_coin.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/tweens.hpp"

namespace game {

using engine::Vector3;

Vector3 FlyCoin::PathPoint(Vector3 from, Vector3 to, float t) {
    t = engine::Mathf::Clamp01(t);
    float fromLength = from.Magnitude();
    float toLength = to.Magnitude();
    float length = fromLength + (toLength - fromLength) * t;
    // A point at the origin has no direction to turn from or to, so the path becomes a straight
    // line.
    if (fromLength < 1e-6f || toLength < 1e-6f) return Vector3::LerpUnclamped(from, to, t);
    Vector3 a = from / fromLength;
    Vector3 b = to / toLength;
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN.
    float cosAngle = std::clamp(Vector3::Dot(a, b), -1.0f, 1.0f);
    float angle = std::acos(cosAngle);
    if (angle < 1e-5f) return a * length;
    // Turn a towards b in the plane they span; opposite directions turn about any perpendicular.
    Vector3 side = b - a * cosAngle;
    if (side.Magnitude() < 1e-6f) {
        // The helper axis is chosen so that it is not nearly parallel to a, which would make the
        // cross product vanish.
        side = Vector3::Cross(a, std::fabs(a.x) < 0.9f ? Vector3::right() : Vector3::up());
    }
    side = side / side.Magnitude();
    float turned = angle * t;
    // From (100, 0) to (0, 200) at t = 0.5 the length is 150 and the turn 45 degrees, giving about
    // (106, 106).
    return (a * std::cos(turned) + side * std::sin(turned)) * length;
}

void FlyCoin::Start() {
    engine::Tweens::Scale(transform(), transform()->localScale() * 0.5f, 1.0f);
    Invoke("SetDelay", engine::Random::Range(0.0f, MAX_START_DELAY), &FlyCoin::SetDelay);
}

void FlyCoin::SetDelay() {
    isStart = true;
}

void FlyCoin::Update() {
    if (!isStart) return;
    timer += engine::Time::deltaTime();
    if (timer > duration) {
        // Landed: removed a moment later, and it no longer moves.
        if (!removing_) {
            removing_ = true;
            InvokeFunction("Destroy", REMOVE_DELAY, [this] { engine::GameObject::Destroy(gameObject()); });
        }
        return;
    }
    transform()->SetPosition(PathPoint(startPos, targetPos, timer / duration));
}

}  // namespace game
