/*
 * Creates the customer of a level beneath this object's transform. The variant index comes from
 * the saved retry flag, the saved id and the level counter, and is written back to the save store
 * so that a retry can show the same customer. The new object then gets its scale, start position,
 * wanted picture and counter spot before its behaviour is started.
 */
#include "game/customers/guests.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/texture2d.hpp"
#include "engine/gui/image.hpp"
#include "engine/store/save_store.hpp"
#include "game/customers/guest.hpp"
#include "game/data/g.hpp"
#include "game/data/saved_progress.hpp"
#include "game/flow/game_manager.hpp"
#include "game/scene/wiring.hpp"

namespace game {

using engine::SaveStore;

// With 3 variants, levels 1, 2, 3 and 4 give 0, 1, 2 and 0. Level 0 gives -1 % 3 = -1, which is
// lifted to 2. The result is -1 only when there is no variant.
int Guests::VariantIndex(bool isReset, int savedGuestId, int level, int variants) {
    if (variants <= 0) return -1;
    if (isReset) return std::clamp(savedGuestId, 0, variants - 1);  // a negative saved id (hand-edited) too
    int k = (level - 1) % variants;
    return k < 0 ? k + variants : k;  // a level counter below 1 still names a variant
}

Guest* Guests::CreatGuest() {
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !manager->levelData) {
        engine::Log::Error("the customer cannot be made: no level is being played");
        return nullptr;
    }
    return CreatGuest(static_cast<int>(manager->guestPrefabs.size()), manager->levelData->targetIconName);
}

Guest* Guests::CreatGuest(int variants, const std::string& targetIconName) {
    if (variants <= 0) {
        engine::Log::Error("no customer variant is configured in the scene");
        return nullptr;
    }
    const bool isReset = SaveStore::GetInt(G::GAME_RESET, 0) == 1;
    const int k = VariantIndex(isReset, SaveStore::GetInt(G::GAME_GUEST_ID, 0), SavedLevel(), variants);
    // A clamped id replaces the saved one here, so the store holds the index that was really used.
    SaveStore::SetInt(G::GAME_GUEST_ID, k);
    const std::string path = "GuestPrefab/Guest" + std::to_string(k);
    engine::GameObject* object = engine::Resources::Instantiate(path, transform());
    Guest* guest = object ? object->GetComponent<Guest>() : nullptr;
    // An object without a Guest component is destroyed again, or it would stay under the spawner.
    if (!guest) {
        engine::Log::Error(path + " is not a customer");
        if (object) engine::GameObject::Destroy(object);
        return nullptr;
    }
    object->transform()->SetLocalScale({8, 8, 8});
    object->transform()->SetLocalPosition({0, 0, 0});
    if (auto* bubble = GuestTargerIcon.Get()) {
        engine::Transform* picture =
            bubble->transform()->childCount() > 0 ? bubble->transform()->GetChild(0) : nullptr;
        if (auto* image = picture ? picture->gameObject()->GetComponent<engine::Image>() : nullptr)
            image->sprite =
                engine::Resources::Load<engine::Sprite>("SpritePrefab/TargetPopsicle/" + targetIconName);
    }
    // The spot must be set before GuestBehaviour: a retry places the customer there at once, and
    // the walk ends by comparing z with it.
    if (auto* spot = targetPos.Get()) guest->targetPos = spot->localPosition();
    guest->GuestBehaviour(isReset);
    return guest;
}

void Guests::CheckReferences() {
    RequireWired(*this, "Guests", {REQUIRED(targetPos), REQUIRED(popsiclePos), REQUIRED(GuestTargerIcon)});
}

}  // namespace game
