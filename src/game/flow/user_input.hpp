#pragma once
// Turns the first touch, or the mouse where there is no touch, into control start, move,
// stationary and end callbacks with the pointer's screen position. Pointers over a panel element
// are left to the panel and fire nothing.

#include <functional>

#include "engine/core/math.hpp"

namespace game {

class UserInput {
  public:
    using Callback = std::function<void(float x, float y)>;

    UserInput(Callback controlStart, Callback controlMove, Callback controlEnd);
    UserInput(Callback controlStart, Callback controlMove, Callback controlStationary, Callback controlEnd);

    /// Reads this frame's input and fires at most the callbacks of one gesture step.
    void UserControl();

    // Mouse mode only.
    bool moving = false;
    engine::Vector3 prevPos{};
    float threshold = 1;

    Callback controlStart;
    Callback controlMove;
    Callback controlStationary;  // may be empty
    Callback controlEnd;

  private:
    void TouchControl();
    void MouseControl();
    static void Fire(const Callback& callback, float x, float y) {
        if (callback) callback(x, y);
    }
};

}  // namespace game
