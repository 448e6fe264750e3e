/*
 * Shows a mood bubble with the picture picked by the expression's number, and hides it by
 * switching off its object.
 */
#include "game/customers/emoji.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/gui/image.hpp"
#include "game/scene/wiring.hpp"

namespace game {

void Emoji::SetExpression(Expression expressionType) {
    gameObject()->SetActive(true);
    auto index = static_cast<size_t>(expressionType);
    // An expression without a picture, such as 5 when only five are loaded, leaves the bubble
    // shown with its earlier picture.
    if (static_cast<int>(expressionType) < 0 || index >= emojis.size() || !emojis[index]) {
        engine::Log::Error(
            engine::Str("the mood bubble has no picture for expression ", static_cast<int>(expressionType)));
        return;
    }
    if (auto* image = emojiImg.Get()) image->sprite = emojis[index];
}

void Emoji::Hide() {
    gameObject()->SetActive(false);
}

void Emoji::CheckReferences() {
    RequireWired(*this, "Emoji", {REQUIRED(emojiImg)});
}

}  // namespace game
