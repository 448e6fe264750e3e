/*
 * Decides whether a widget accepts input and which tint its graphic gets. ApplyTint pushes the
 * tint worked out from interactability and press state, and OnDisable resets both the press state
 * and the tint.
 */
#include "engine/gui/selectable.hpp"

#include "engine/core/game_object.hpp"
#include "engine/gui/canvas_group.hpp"
#include "engine/gui/graphic.hpp"

namespace engine {

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Starts at the widget's own object; a disabled group is skipped and blocks nothing.
    for (Transform* t = transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable)
                return false;
    return true;
}

Color Selectable::CurrentTint() const {
    if (!IsInteractable()) return disabledColor;
    if (isPressed()) return pressedColor;
    return normalColor;
}

Graphic* Selectable::ResolveTarget() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::ApplyTint() {
    // Without this test an inactive widget would get disabledColor, since IsInteractable is false
    // for it.
    if (Graphic* g = ResolveTarget()) g->tint_ = isActiveAndEnabled() ? CurrentTint() : Color::white();
}

void Selectable::OnDisable() {
    pressCount_ = 0;
    pointerInside_ = false;
    if (Graphic* g = ResolveTarget()) g->tint_ = Color::white();
}

}  // namespace engine
