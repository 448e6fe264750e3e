#pragma once
// A button: a press and a release over the same button click it, once, if it is interactable at
// both moments. A press that moves off and is released elsewhere clicks nothing.

#include <functional>
#include <vector>

#include "engine/gui/selectable.hpp"

namespace engine {

/// The actions bound to a click, called in the order they were added.
class ButtonClickedEvent {
  public:
    void AddListener(std::function<void()> action) { actions_.push_back(std::move(action)); }
    void RemoveAllListeners() { actions_.clear(); }
    size_t listenerCount() const { return actions_.size(); }
    /// Calls every action; actions added or removed meanwhile take effect at the next click.
    void Invoke() const;

  private:
    std::vector<std::function<void()>> actions_;
};

class Button : public Selectable {
  public:
    ButtonClickedEvent onClick;

    void OnPointerClick(const PointerEventData&) override;
};

}  // namespace engine
