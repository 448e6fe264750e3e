#include "game/ui/progress_controller.hpp"

#include "engine/gui/image.hpp"

namespace game {

void ProgressController::Awake() {
    if (auto* bar = fillImage.Get()) bar->SetFillAmount(0);
}

}  // namespace game
