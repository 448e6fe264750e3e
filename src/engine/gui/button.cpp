#include "engine/gui/button.hpp"

namespace engine {

void ButtonClickedEvent::Invoke() const {
    // A copy: an action may rebind the button or destroy it.
    auto actions = actions_;
    for (auto& a : actions)
        if (a) a();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine
