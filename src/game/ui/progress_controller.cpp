/*
 * Empties the fill bar on waking, so that a later fill starts from 0, and has its three scene
 * references checked.
 */
#include "game/ui/progress_controller.hpp"

#include "engine/gui/image.hpp"
#include "engine/gui/text.hpp"
#include "game/scene/wiring.hpp"

namespace game {

void ProgressController::Awake() {
    if (auto* bar = fillImage.Get()) bar->SetFillAmount(0);
}

void ProgressController::CheckReferences() {
    RequireWired(*this, "ProgressController", {REQUIRED(fillImage), REQUIRED(starImage), REQUIRED(decText)});
}

}  // namespace game
