/*
 * Swaps the sprite of a single flavour icon, loading it by name from the taste sprites; with an
 * empty handle the call does nothing.
 */
#include "game/ui/taste_instruction_controller.hpp"

#include "engine/core/resources.hpp"
#include "engine/gui/image.hpp"
#include "game/scene/wiring.hpp"

namespace game {

void TasteInstructionController::SetIcon(const std::string& name) {
    if (auto* icon = tasteIcon.Get())
        icon->sprite = engine::Resources::Load<engine::Sprite>("SpritePrefab/Taste/" + name);
}

void TasteInstructionController::CheckReferences() {
    RequireWired(*this, "TasteInstructionController", {REQUIRED(tasteIcon)});
}

}  // namespace game
