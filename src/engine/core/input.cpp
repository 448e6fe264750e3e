/*
 * Turns queued touch, mouse and key events into a state that stays fixed for a whole frame. The
 * Queue functions only append; BeginFrame clears what lasted one frame and then applies events in
 * order, and the query functions read the result. An event that would hide a press or release from
 * the current frame is held back, together with everything behind it. All of it shares one static
 * state, which has no locking.
 */
#include "engine/core/input.hpp"

#include <deque>
#include <set>

namespace engine {

namespace {
enum class EventKind { TouchDown, TouchMove, TouchUp, MouseMove, MouseDown, MouseUp, KeyDown, KeyUp };
struct Event {
    EventKind kind;
    int id;  // finger id or mouse button
    Vector2 position;
};

constexpr int BUTTONS = 3;
// The held values last until release, while the down and up values are edges that BeginFrame
// clears.
struct State {
    std::deque<Event> queue;
    std::vector<Touch> touches;
    Vector2 mouse{};
    bool held[BUTTONS] = {};
    bool down[BUTTONS] = {};
    bool up[BUTTONS] = {};
    std::set<int> keysHeld, keysDown, keysUp;
    bool touchSupported = false;
    std::function<bool(int)> hitTest;
};
State& S() {
    static State s;
    return s;
}

// The pointer leads into the touches vector, so it must not be kept across an insertion or
// removal.
Touch* FindTouch(int fingerId) {
    for (auto& t : S().touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

/// Applies one event; returns false when it must wait for the next frame.
bool Apply(const Event& e) {
    auto& s = S();
    switch (e.kind) {
        case EventKind::TouchDown: {
            if (Touch* t = FindTouch(e.id)) {
                // The finger id is in use again while its ended touch is still listed. Waiting
                // lets the end be seen; the next BeginFrame removes the old entry and then accepts
                // the new touch.
                if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return false;
                return true;  // already down: ignore the repeat
            }
            s.touches.push_back({e.id, e.position, {}, TouchPhase::Began});
            return true;
        }
        case EventKind::TouchMove: {
            Touch* t = FindTouch(e.id);
            if (!t) return true;
            if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
            if (t->phase == TouchPhase::Began) {
                // Keep Began for this frame; the move shows next frame.
                if (!(t->position == e.position)) return false;
                return true;
            }
            // Adds up all moves of the frame: from x = 10 to 13 and then to 15 gives a delta of 5,
            // not 2.
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            // An event at the same spot leaves a resting touch Stationary.
            if (!(t->deltaPosition == Vector2{})) t->phase = TouchPhase::Moved;
            return true;
        }
        case EventKind::TouchUp: {
            Touch* t = FindTouch(e.id);
            if (!t) return true;
            // A down and an up queued together therefore show as Began in one frame and Ended in
            // the next, and the touch is gone in the third.
            if (t->phase == TouchPhase::Began) return false;  // seen down for one frame first
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            t->phase = TouchPhase::Ended;
            return true;
        }
        case EventKind::MouseMove:
            s.mouse = e.position;
            return true;
        case EventKind::MouseDown:
            // Reports an unknown button as handled; returning false would block the queue for
            // good.
            if (e.id < 0 || e.id >= BUTTONS) return true;
            // A release and a new press in one frame would set both edges, so the press waits.
            if (s.up[e.id]) return false;
            s.mouse = e.position;
            // A repeated press while the button is held moves the pointer but gives no new down
            // edge.
            if (!s.held[e.id]) s.down[e.id] = true;
            s.held[e.id] = true;
            return true;
        case EventKind::MouseUp:
            if (e.id < 0 || e.id >= BUTTONS) return true;
            if (s.down[e.id]) return false;  // seen down for one frame first
            s.mouse = e.position;
            // A release without a press before it gives no up edge.
            if (s.held[e.id]) s.up[e.id] = true;
            s.held[e.id] = false;
            return true;
        case EventKind::KeyDown:
            if (s.keysUp.count(e.id)) return false;
            // Key repeat sends further downs while the key is held; these must not count as new
            // presses.
            if (!s.keysHeld.count(e.id)) s.keysDown.insert(e.id);
            s.keysHeld.insert(e.id);
            return true;
        case EventKind::KeyUp:
            if (s.keysDown.count(e.id)) return false;  // seen down for one frame first
            // erase returns the number removed, so a key that was not held produces no up edge.
            if (s.keysHeld.erase(e.id)) s.keysUp.insert(e.id);
            return true;
    }
    return true;
}
}  // namespace

int Input::touchCount() {
    return static_cast<int>(S().touches.size());
}

Touch Input::GetTouch(int index) {
    auto& t = S().touches;
    // An index out of range yields a default Touch, so a caller's stale count does no harm.
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)];
}

Vector3 Input::mousePosition() {
    return {S().mouse.x, S().mouse.y, 0};
}
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < BUTTONS && S().down[b];
}
bool Input::GetMouseButton(int b) {
    return b >= 0 && b < BUTTONS && S().held[b];
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < BUTTONS && S().up[b];
}
bool Input::GetKeyDown(int key) {
    return S().keysDown.count(key) > 0;
}
bool Input::GetKey(int key) {
    return S().keysHeld.count(key) > 0;
}
bool Input::GetKeyUp(int key) {
    return S().keysUp.count(key) > 0;
}
void Input::QueueKeyDown(int key) {
    S().queue.push_back({EventKind::KeyDown, key, {}});
}
void Input::QueueKeyUp(int key) {
    S().queue.push_back({EventKind::KeyUp, key, {}});
}
bool Input::touchSupported() {
    return S().touchSupported;
}
void Input::SetTouchSupported(bool v) {
    S().touchSupported = v;
}

bool Input::IsPointerOverPanel(int pointerId) {
    // Until a hit test is set, no pointer counts as being over a panel.
    return S().hitTest ? S().hitTest(pointerId) : false;
}
void Input::SetPanelHitTest(std::function<bool(int)> hitTest) {
    S().hitTest = std::move(hitTest);
}

void Input::QueueTouchDown(int id, Vector2 p) {
    S().queue.push_back({EventKind::TouchDown, id, p});
}
void Input::QueueTouchMove(int id, Vector2 p) {
    S().queue.push_back({EventKind::TouchMove, id, p});
}
void Input::QueueTouchUp(int id, Vector2 p) {
    S().queue.push_back({EventKind::TouchUp, id, p});
}
void Input::QueueMouseMove(Vector2 p) {
    S().queue.push_back({EventKind::MouseMove, 0, p});
}
void Input::QueueMouseDown(int b, Vector2 p) {
    S().queue.push_back({EventKind::MouseDown, b, p});
}
void Input::QueueMouseUp(int b, Vector2 p) {
    S().queue.push_back({EventKind::MouseUp, b, p});
}

// Call once per frame before the input is read; a second call would wipe the edges set by the
// first.
void Input::BeginFrame() {
    auto& s = S();
    // Ended touches go before the queue is applied, which frees their finger ids for waiting
    // presses.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Must come before the queue loop, since a waiting event is tested against these edges and
    // would otherwise stay blocked.
    for (int b = 0; b < BUTTONS; ++b)
        s.down[b] = s.up[b] = false;
    s.keysDown.clear();
    s.keysUp.clear();
    // Apply events in order; the first one that must wait holds back everything after it, so
    // the order of events is kept.
    while (!s.queue.empty()) {
        if (!Apply(s.queue.front())) break;
        s.queue.pop_front();
    }
}

// Drops queued events and everything pressed, without producing up edges. The hit test and the
// touch setting are carried over because they describe the surroundings, not the input.
void Input::Reset() {
    auto& s = S();
    auto hit = s.hitTest;
    bool touch = s.touchSupported;
    s = State{};
    s.hitTest = hit;
    s.touchSupported = touch;
}

}  // namespace engine
