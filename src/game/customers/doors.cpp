/*
 * Slides two curtain leaves apart or together, one coroutine per leaf, then hides the object this
 * component is on. Open and Close both show that object first and go through StartSlides, which
 * stops the running pair before it starts a new one. At the end of a Close the right leaf's slide
 * calls the kept callback and only then hides the doors.
 */
#include "game/customers/doors.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/rect_transform.hpp"
#include "game/scene/wiring.hpp"

namespace game {

using engine::Handle;
using engine::Image;

void Doors::Open() {
    gameObject()->SetActive(true);
    StartSlides(CLOSED_X, OPEN_LEFT_X, true, CLOSED_X, OPEN_RIGHT_X, false);
}

void Doors::Close(std::function<void()> cb) {
    gameObject()->SetActive(true);
    callback = std::move(cb);
    StartSlides(OPEN_LEFT_X, CLOSED_X, false, OPEN_RIGHT_X, CLOSED_X, true);
}

void Doors::StartSlides(float leftFrom, float leftTo, bool leftHides, float rightFrom, float rightTo,
                        bool rightCalls) {
    StopCoroutine(leftSlide_);
    StopCoroutine(rightSlide_);
    // Raised before the slides start, so that both copy the new number.
    ++slideRound_;
    leftSlide_ = StartCoroutine(Slide(leftDoor, leftFrom, leftTo, false, leftHides, SLIDE_SECONDS));
    rightSlide_ = StartCoroutine(Slide(rightDoor, rightFrom, rightTo, rightCalls, true, SLIDE_SECONDS));
}

engine::Routine Doors::Slide(Handle<Image> door, float startX, float endX, bool needCallback, bool hideDoors,
                             float duration) {
    // An unset leaf is logged once for both slides; its slide still keeps time, so the callback
    // and the hiding still come.
    if (!door && !reportedMissingLeaf_) {
        reportedMissingLeaf_ = true;
        engine::Log::Error("Doors on '" + name() + "': a curtain leaf is not set; it slides without moving");
    }
    const uint64_t round = slideRound_;
    if (duration <= 0) PlaceLeaf(door.Get(), endX);
    float timer = 0;
    // With frames of 0.1 s the timer reaches 0.1, then 0.21, so an opening left leaf stands at
    // -40, then -84.
    while (timer < duration) {
        // The step grows with progress: the leaf speeds up to twice its starting pace.
        timer += engine::Time::deltaTime() * (timer / duration + 1);
        co_await engine::EndOfFrame();
        // The last step can overshoot; the cap lands the leaf on endX.
        float progress = duration > 0 ? std::min(timer / duration, 1.0f) : 1.0f;
        PlaceLeaf(door.Get(), engine::Mathf::LerpUnclamped(startX, endX, progress));
    }
    if (needCallback && callback) callback();
    // The callback may have started a new Open or Close; the doors are then its to hide.
    if (round != slideRound_) co_return;
    if (hideDoors) gameObject()->SetActive(false);
}

void Doors::PlaceLeaf(Image* door, float x) {
    if (!door) return;
    if (auto* rect = door->GetComponent<engine::RectTransform>()) {
        rect->SetAnchoredPosition({x, 0});
        return;
    }
    // A leaf without layout: its local position is its place in canvas units.
    engine::Transform* t = door->transform();
    t->SetLocalPosition({x, 0, t->localPosition().z});
}

void Doors::CheckReferences() {
    RequireWired(*this, "Doors", {REQUIRED(leftDoor), REQUIRED(rightDoor)});
}

}  // namespace game
