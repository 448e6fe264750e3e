/*
 * Passes values to the two images of the pour gauge: a flavour name selects the icon's sprite, and
 * the fill amount is written to the bar and read back from it, so no copy is kept here.
 */
#include "game/ui/taste_tips_group_controller.hpp"

#include "engine/core/resources.hpp"
#include "engine/gui/image.hpp"
#include "game/scene/wiring.hpp"

namespace game {

void TasteTipsGroupController::SetIcon(const std::string& tasteName) {
    if (auto* icon = tasteIcon.Get())
        icon->sprite = engine::Resources::Load<engine::Sprite>("SpritePrefab/Taste/" + tasteName);
}

void TasteTipsGroupController::SetFillValue(float fillValue) {
    if (auto* bar = fillProgress.Get()) bar->SetFillAmount(fillValue);
}

float TasteTipsGroupController::GetFillValue() const {
    const engine::Image* bar = fillProgress.Get();
    return bar ? bar->fillAmount() : 0.0f;
}

void TasteTipsGroupController::CheckReferences() {
    RequireWired(*this, "TasteTipsGroupController", {REQUIRED(fillProgress), REQUIRED(tasteIcon)});
}

}  // namespace game
