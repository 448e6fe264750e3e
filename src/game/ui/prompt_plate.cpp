/*
 * Keeps an image sized round a text by fitting it on enable and again each frame, so that changes
 * of text, place or scale are followed. A plate on another object also has to be switched on and
 * off, moved and scaled along with the prompt; one on this object needs only its size.
 */
#include "game/ui/prompt_plate.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/image.hpp"
#include "engine/gui/rect_transform.hpp"
#include "engine/gui/text.hpp"
#include "game/scene/wiring.hpp"

namespace game {

void PromptPlate::OnEnable() {
    if (auto* image = plate.Get()) image->SetEnabled(true);
    Fit();
}

void PromptPlate::Update() {
    Fit();
}

void PromptPlate::OnDisable() {
    if (auto* image = plate.Get(); image && image->gameObject() != gameObject()) image->SetEnabled(false);
}

void PromptPlate::Fit() {
    engine::Image* image = plate.Get();
    engine::Text* text = label.Get();
    if (!image || !text) return;
    auto* rect = image->gameObject()->GetComponent<engine::RectTransform>();
    if (!rect) return;
    const float width = text->preferredWidth();
    // The font size is the least height, so a text that reports less does not flatten the plate. A
    // text of 200 by 40 with the default padding gives 312 by 100.
    const float height = std::max(text->preferredHeight(), static_cast<float>(text->fontSize));
    rect->SetSize({width + 2 * padding.x, height + 2 * padding.y});
    if (image->gameObject() == gameObject()) return;
    // A sibling plate stands where the prompt stands, at the prompt's scale.
    engine::Transform* own = transform();
    // Local values can be copied as they are because a sibling shares the same parent.
    image->transform()->SetLocalPosition(own->localPosition());
    image->transform()->SetLocalScale(own->localScale());
}

void PromptPlate::CheckReferences() {
    RequireWired(*this, "PromptPlate", {REQUIRED(label), REQUIRED(plate)});
}

}  // namespace game
