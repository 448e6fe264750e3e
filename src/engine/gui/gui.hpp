#pragma once
// The panel toolkit's entry points: the per-frame pointer events, the draw list, hit tests and the
// helpers that tests and the built-in player drive the panel with.
//
// Call Gui::Install() once at start-up (the host, or a test fixture). It registers the pointer
// events as an Input-stage system (so clicks run at the start of the frame, before Start and
// Update), a reset hook, and the panel hit test behind Input::IsPointerOverPanel.
//
// Widgets are GameObjects with a RectTransform under a Canvas object. They draw in hierarchy
// order: depth first, a parent before its children, siblings in order, canvases by sorting order.
// Inactive objects, and subtrees whose canvas groups bring the alpha to 0, neither draw nor hit.
//
// Pointer events. The mouse (primary button) is the pointer when !Input::touchSupported(), every
// touch otherwise. A press goes to the handler of the topmost hit graphic (the nearest enabled
// Selectable at or above it); a release over the same handler clicks it; a cancelled touch clicks
// nothing. Hit tests skip inactive objects, disabled graphics, graphics with raycastTarget off,
// subtrees under a canvas group with blocksRaycasts off or faded to alpha 0, and zero-area widgets
// (a button at scale 0). A non-interactable button still blocks.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/gui/draw_list.hpp"

namespace engine {

class Canvas;
class GameObject;
class Transform;

class Gui {
  public:
    /// Registers the frame system, the reset hook and the panel hit test. Safe to call again.
    static void Install();
    /// The finger id Click uses in touch mode.
    static constexpr int CLICK_FINGER_ID = 1000;

    /// Places the canvases on the screen and lays out every visible widget. Every query below does
    /// this first, so it is needed only by code that reads widget positions through Transform.
    static void UpdateLayout();

    /// The panel's quads for this frame, back to front. The list's storage is reused from build to
    /// build; it stays valid until the next call.
    static const GuiDrawList& BuildDrawList();

    /// The object of the topmost graphic hit at a screen point (pixels, origin bottom left), or
    /// nullptr when the point is not over any panel element.
    static GameObject* Raycast(Vector2 screenPoint);
    /// Whether a pointer (a finger id, or Input::MOUSE_POINTER) is over a panel element now; false
    /// for a finger that is not down.
    static bool IsPointerOverPanel(int pointerId);

    /// A widget by its path of names from a canvas ("TapPanel/ModelBtnGroup/0"); the path may also
    /// start with the canvas's own name. Inactive widgets are found too. nullptr when none matches.
    static GameObject* Find(std::string_view path);
    /// The bounding box of a widget's rectangle on screen, in pixels.
    static Rect ScreenRect(const GameObject* widget);
    /// The screen point at the centre of a widget's rectangle.
    static Vector2 ScreenCenter(const GameObject* widget);
    static std::optional<Vector2> ScreenCenter(std::string_view path);

    /// Clicks a widget through the real input path: queues a press and a release at its centre
    /// (the mouse, or finger CLICK_FINGER_ID in touch mode). Input applies the press in the next
    /// frame and the release in the one after, so the click lands in the Input stage of the second
    /// frame from now: run at least two frames. Returns false, with a logged error, when the path
    /// names no widget or the widget is inactive; logs a warning when another element covers the
    /// centre (the click is queued anyway and goes to whatever is on top, as a real tap would).
    static bool Click(std::string_view path);

    /// A new widget object with a RectTransform under `parent`.
    static GameObject* CreateWidget(std::string name, Transform* parent);
    /// A new root object with a Canvas, placed on the screen.
    static Canvas* CreateCanvas(std::string name = "Canvas");
};

}  // namespace engine
