/*
 * Polls input once per UserControl call and takes either the touch or the mouse path; both end in
 * Fire, which skips an empty callback. The touch path keeps no state and follows the phase the
 * engine reports. The mouse path works out its own steps from moving and prevPos, which carry over
 * between calls, so it needs a call every frame.
 */
#include "game/flow/user_input.hpp"

#include "engine/core/input.hpp"

namespace game {

using engine::Input;

// Leaves controlStationary empty, so a resting pointer fires nothing.
UserInput::UserInput(Callback controlStart, Callback controlMove, Callback controlEnd)
    : controlStart(std::move(controlStart)),
      controlMove(std::move(controlMove)),
      controlEnd(std::move(controlEnd)) {}

UserInput::UserInput(Callback controlStart, Callback controlMove, Callback controlStationary,
                     Callback controlEnd)
    : controlStart(std::move(controlStart)),
      controlMove(std::move(controlMove)),
      controlStationary(std::move(controlStationary)),
      controlEnd(std::move(controlEnd)) {}

void UserInput::UserControl() {
    if (Input::touchCount() > 0)
        TouchControl();
    else
        MouseControl();
}

void UserInput::TouchControl() {
    // Only the first finger plays; the others are ignored, also by the hit test.
    engine::Touch touch = Input::GetTouch(0);
    if (Input::IsPointerOverPanel(touch.fingerId)) return;
    const Callback* chosen = nullptr;
    switch (touch.phase) {
        case engine::TouchPhase::Began:
            chosen = &controlStart;
            break;
        case engine::TouchPhase::Moved:
            chosen = &controlMove;
            break;
        case engine::TouchPhase::Stationary:
            chosen = &controlStationary;
            break;
        case engine::TouchPhase::Ended:
            chosen = &controlEnd;
            break;
        // A cancelled touch leaves chosen null, so not even controlEnd runs.
        case engine::TouchPhase::Canceled:
            break;
    }
    if (chosen) Fire(*chosen, touch.position.x, touch.position.y);
}

void UserInput::MouseControl() {
    engine::Vector3 mouse = Input::mousePosition();
    // Zero z keeps the distance to prevPos purely on screen.
    engine::Vector3 p{mouse.x, mouse.y, 0};
    bool held = Input::GetMouseButton(0);
    bool overPanel = Input::IsPointerOverPanel(Input::MOUSE_POINTER);
    if (held && !overPanel) {
        if (!moving) {
            moving = true;
            Fire(controlStart, p.x, p.y);
        }
        // The first frame of a press fires start and then move or stationary.
        if (engine::Vector3::Distance(p, prevPos) < threshold)
            Fire(controlStationary, p.x, p.y);
        else
            Fire(controlMove, p.x, p.y);
    } else if (!held && Input::GetMouseButtonUp(0) && !overPanel) {
        moving = false;
        Fire(controlEnd, p.x, p.y);
    }
    // Stored on every call, held or not, so the distance is per call: with threshold 1, a step
    // from x 10 to 10.5 is stationary, to 11 a move.
    prevPos = p;
}

}  // namespace game
