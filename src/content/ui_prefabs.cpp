// The panel's prefabs: the digit picture of the grade badge, the badge itself, the flavour
// instruction pin and the flying reward coin.

#include "content/panel_tree.hpp"
#include "content/sprites/panel_sprites.hpp"
#include "engine/core/resources.hpp"
#include "engine/gui/gui.hpp"
#include "engine/gui/raw_image.hpp"
#include "engine/gui/rect_transform.hpp"
#include "game/ui/celebration_controller.hpp"
#include "game/ui/fly_coin.hpp"
#include "game/ui/taste_instruction_controller.hpp"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Resources;
using engine::Transform;

namespace {

// Equal to the spacing the badge's controller uses, so that neighbouring digits meet without a gap
// or overlap.
constexpr float DIGIT_WIDTH = game::CelebrationController::DIGIT_SPACING;

GameObject* MakeNumber(Transform* parent) {
    engine::Image* digit = ui::ImageWidget("number", parent, {0, 0}, {DIGIT_WIDTH, 88}, Color::white());
    // Glyph pictures differ in width, as PaintNumberGlyph sizes the canvas to its text; they are
    // fitted into the box without stretching.
    digit->preserveAspect = true;
    return digit->gameObject();
}

GameObject* MakeCelebration(Transform* parent) {
    GameObject* badge = ui::Widget("CelebrationText", parent, {0, 0}, {520, 300});
    auto* controller = badge->AddComponent<game::CelebrationController>();
    // The image starts without a grade picture: the three possible ones are loaded onto the
    // controller below, next to the image they are meant for.
    controller->celebrateImg =
        ui::ImageWidget("celebrateImg", badge->transform(), {0, 50}, {500, 170}, Color::white());
    controller->goodImage = ui::Picture(sprite_paths::GRADE_GOOD);
    controller->greatImage = ui::Picture(sprite_paths::GRADE_GREAT);
    controller->perfectImage = ui::Picture(sprite_paths::GRADE_PERFECT);
    controller->NumberParent = ui::Widget("NumberParent", badge->transform(), {0, -90}, {400, 90});
    return badge;
}

GameObject* MakeTasteInstruction(Transform* parent) {
    engine::Image* pin =
        ui::Skin(ui::ImageWidget("TasteInstruction", parent, {0, 0}, {110, 110}, {1, 1, 1, 0.95f}),
                 sprite_paths::INSTRUCTION_PIN, false);
    auto* controller = pin->gameObject()->AddComponent<game::TasteInstructionController>();
    // A child of the pin, so it moves with it and is drawn over it.
    controller->tasteIcon = ui::ImageWidget("tasteIcon", pin->transform(), {0, 6}, {84, 84}, Color::white());
    return pin->gameObject();
}

GameObject* MakeFlyingCoin(Transform* parent) {
    GameObject* coin = ui::Widget("CoinRawImage", parent, {0, 0}, {110, 110});
    auto* picture = coin->AddComponent<engine::RawImage>();
    // The coin flies over the panel, so it must not catch taps meant for what lies beneath.
    picture->raycastTarget = false;
    picture->texture = Resources::Exists(sprite_paths::COIN_SHEET)
                           ? Resources::Load<engine::Texture2D>(sprite_paths::COIN_SHEET)
                           : nullptr;
    // A missing coin sheet leaves the texture null, and the tint then gives a plain gold shape;
    // with a sheet the tint is left alone.
    if (!picture->texture) picture->color = {1, 0.82f, 0.2f, 1};
    coin->AddComponent<game::FlyCoin>();
    return coin;
}

}  // namespace

// Hands over the builder functions, not finished objects. The paths are the lookup keys, so this
// has to run before the first request for one of them.
void RegisterUiPrefabs() {
    Resources::RegisterPrefab("SpritePrefab/numberPrefab", MakeNumber);
    Resources::RegisterPrefab("SpritePrefab/CelebrationText", MakeCelebration);
    Resources::RegisterPrefab("SpritePrefab/TasteInstruction", MakeTasteInstruction);
    Resources::RegisterPrefab("SpritePrefab/CoinRawImage", MakeFlyingCoin);
}

}  // namespace content
