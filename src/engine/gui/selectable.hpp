#pragma once
// Base of the widgets that take pointer presses (buttons, scroll bars).
//
// The event system finds a widget's handler by walking up from the graphic under the pointer to
// the nearest enabled Selectable. A Selectable that is not interactable (its own flag, or a canvas
// group above it) still takes the hit, so it blocks what lies behind, but ignores it.
//
// It tints its `targetGraphic` (by default the graphic on its own object): `normalColor`, then
// `pressedColor` while a pointer that pressed it is over it, `disabledColor` while not interactable.
// The tint multiplies the graphic's own colour, so colour tweens of the graphic still show.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Graphic;

struct PointerEventData {
    int pointerId = 0;  // a finger id, or Input::MOUSE_POINTER
    Vector2 position{};
    Vector2 pressPosition{};
};

class Selectable : public Behaviour {
  public:
    bool interactable = true;
    Handle<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

    /// Its own flag, enabled and active, and every canvas group above allowing interaction.
    bool IsInteractable() const;
    bool isPressed() const { return pressCount_ > 0 && pointerInside_; }
    /// The tint for the current state.
    Color CurrentTint() const;
    /// Passes the current tint to the target graphic (the panel does this every pass).
    void ApplyTint();

    // Called by the event system.
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    /// Called by every layout pass before the widget's children are laid out.
    virtual void OnLayout() {}

    void OnDisable() override;

  private:
    friend class GuiEvents;
    Graphic* ResolveTarget() const;
    int pressCount_ = 0;
    bool pointerInside_ = false;
};

}  // namespace engine
