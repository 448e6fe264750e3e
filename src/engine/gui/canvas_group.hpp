#pragma once
// Fades and gates a whole widget subtree.
//
// `alpha` multiplies into the colour of every graphic below (groups nest by multiplying). A subtree
// whose combined alpha is 0 is faded out: it is neither drawn nor hit, so an invisible panel never
// swallows taps meant for what is behind it. `blocksRaycasts` false lets pointers pass through the
// subtree; `interactable` false makes its buttons and scroll bars ignore presses (they still block).
// A disabled group has no effect.

#include "engine/core/component.hpp"

namespace engine {

class CanvasGroup : public Behaviour {
  public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    float GetAlpha() const { return alpha; }
    void SetAlpha(float value) { alpha = value; }
};

}  // namespace engine
