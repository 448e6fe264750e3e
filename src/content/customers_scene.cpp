// The customers' corner: a customer enters from the left at the spawner's origin, walks along +x
// (facing +x while walking) to the counter spot behind the desk, and turns to face the player.
//
// The walk runs in the spawner's own space, so the spawner is left unturned and unscaled: the
// customers' scale of 8 comes from the spawner's creation of each customer.

#include "content/customers_scene.hpp"

#include <string>

#include "content/customer_prefabs.hpp"
#include "content/primitives.hpp"
#include "content/sprites/panel_painters.hpp"
#include "content/sprites/panel_sprites.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/image.hpp"
#include "game/customers/emoji.hpp"
#include "game/customers/guests.hpp"
#include "game/flow/game_manager.hpp"
#include "game/ui/tap_panel.hpp"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

/// The spawner: where customers enter, out of the start view on the left, at the height of the
/// floor behind the counter.
const Vector3 SPAWN_POINT{-6.0f, 8.4f, 5.6f};
/// The counter spot and the hand-over point, relative to the spawner.
const Vector3 COUNTER_SPOT{6.0f, 0, 0.4f};
const Vector3 HAND_OVER{6.9f, 1.2f, -0.3f};

/// The mood bubble beside the customer's head in the start view (canvas units).
const engine::Vector2 MOOD_POSITION{260, 330};
const engine::Vector2 MOOD_SIZE{220, 220};
const char* const MOOD_NAMES[MOOD_COUNT] = {"Sad", "Idle", "Happy", "Wink", "Shock", "Angery"};

/// The mood picture of an expression: the registered panel picture, else one painted here (once
/// per process), so that the bubble never goes blank.
std::shared_ptr<engine::Sprite> MoodPicture(int expression) {
    if (auto registered = ui::Picture(std::string(sprite_paths::EMOJI) + MOOD_NAMES[expression]))
        return registered;
    static std::shared_ptr<engine::Sprite> painted[MOOD_COUNT];
    if (!painted[expression]) painted[expression] = PaintMood(expression);
    return painted[expression];
}

game::Emoji* BuildMoodBubble(engine::Transform* canvas) {
    engine::Image* bubble =
        ui::Skin(ui::ImageWidget("emojiBox", canvas, MOOD_POSITION, MOOD_SIZE, {1, 1, 1, 0.95f}),
                 sprite_paths::WISH_BUBBLE, false);
    auto* emoji = bubble->gameObject()->AddComponent<game::Emoji>();
    emoji->emojiImg = ui::ImageWidget("emoji", bubble->transform(), {0, 8}, MOOD_SIZE * 0.7f, Color::white());
    for (int e = 0; e < MOOD_COUNT; ++e)
        emoji->emojis.push_back(MoodPicture(e));
    bubble->gameObject()->SetActive(false);
    return emoji;
}

}  // namespace

void BuildCustomers(game::GameManager* manager, const Panel& panel) {
    GameObject* spawnerObject = GameObject::Create("Guests");
    spawnerObject->transform()->SetPosition(SPAWN_POINT);
    auto* guests = spawnerObject->AddComponent<game::Guests>();
    GameObject* counterSpot = GameObject::Create("targetPos", spawnerObject->transform());
    counterSpot->transform()->SetLocalPosition(COUNTER_SPOT);
    guests->targetPos = counterSpot->transform();
    GameObject* handOver = GameObject::Create("popsiclePos", spawnerObject->transform());
    handOver->transform()->SetLocalPosition(HAND_OVER);
    guests->popsiclePos = handOver->transform();
    guests->GuestTargerIcon = panel.guestTargetIcon;
    // The floor they stand on is the shop's (world_scene.cpp), its top at the spawner's height.

    manager->guests = guests;
    manager->guestPrefabs.clear();
    for (int variant = 0; variant < CUSTOMER_VARIANTS; ++variant)
        manager->guestPrefabs.push_back(
            engine::Resources::LoadPrefab("GuestPrefab/Guest" + std::to_string(variant)));

    engine::Transform* canvas = panel.tapPanel ? panel.tapPanel->transform()->parent() : nullptr;
    if (canvas) manager->emojiBox = BuildMoodBubble(canvas);
}

}  // namespace content
