#pragma once
// Pointer input: touches (finger id, phase, position) and the mouse (position, buttons).
// Positions are screen pixels with the origin at the bottom left.
//
// Hosts queue raw events at any time; Input::BeginFrame turns them into this frame's state. A
// touch that begins and ends between two frames is seen as Began in one frame and Ended in the
// next, and likewise a mouse click as down in one frame and up in the next, so nothing is lost.

#include <functional>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{};
    Vector2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    static constexpr int MOUSE_POINTER = -1;

    static int touchCount();
    static Touch GetTouch(int index);
    static Vector3 mousePosition();
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    /// Keys by code: lower-case ASCII for letters and digits ('l', '1'), or the KEY_ constants.
    static constexpr int KEY_ESCAPE = 27;
    static constexpr int KEY_F11 = 0x10000 + 11;
    static bool GetKeyDown(int key);
    static bool GetKey(int key);
    static bool GetKeyUp(int key);

    /// True on platforms whose pointer is a finger (touch mode); false with a mouse.
    static bool touchSupported();
    static void SetTouchSupported(bool value);

    /// Whether a pointer (a finger id, or MOUSE_POINTER) is over a panel element. The panel
    /// toolkit installs the answer.
    static bool IsPointerOverPanel(int pointerId = MOUSE_POINTER);
    static void SetPanelHitTest(std::function<bool(int pointerId)> hitTest);

    // Host side: raw events, applied at the next BeginFrame.
    static void QueueTouchDown(int fingerId, Vector2 position);
    static void QueueTouchMove(int fingerId, Vector2 position);
    static void QueueTouchUp(int fingerId, Vector2 position);
    static void QueueMouseMove(Vector2 position);
    static void QueueMouseDown(int button, Vector2 position);
    static void QueueMouseUp(int button, Vector2 position);
    static void QueueKeyDown(int key);
    static void QueueKeyUp(int key);

    static void BeginFrame();
    static void Reset();
};

}  // namespace engine
