/*
 * Turns a pour's percentage into a grade badge. CreatPictureByValue grades the value, switches the
 * perfect effect, picks the picture and, for the two lower grades, builds the percentage from
 * digit objects under NumberParent. AddDigit only appends, so the order of its calls is the
 * reading order, and ArrangeDigits has to run after the last of them because it spaces by the
 * final child count. Tweens then show the badge and shrink it away.
 */
#include "game/ui/celebration_controller.hpp"

#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/image.hpp"
#include "engine/tween/tweens.hpp"
#include "game/flow/game_manager.hpp"
#include "game/scene/wiring.hpp"

namespace game {

using engine::Tweens;
using engine::Vector3;

CelebrationType CelebrationController::GradeFor(int value) {
    // The perfect band is 85 and 86, the great band 87 to 94; whatever lies outside both is good,
    // below 85 as well as from 95 up.
    if (value == 85 || value == 86) return CelebrationType::Perfect;
    if (value >= 87 && value <= 94) return CelebrationType::Great;
    return CelebrationType::Good;
}

std::string CelebrationController::DigitFolder(CelebrationType grade) {
    switch (grade) {
        case CelebrationType::Great:
            return std::string("SpritePrefab/") + "great-number/";
        case CelebrationType::Good:
            return std::string("SpritePrefab/") + "good-number/";
        case CelebrationType::Perfect:
            break;
    }
    return "";
}

void CelebrationController::AddDigit(const std::string& spritePath) {
    engine::GameObject* parent = NumberParent.Get();
    if (!parent) return;
    engine::GameObject* digit =
        engine::Resources::Instantiate("SpritePrefab/numberPrefab", parent->transform());
    if (!digit) return;
    if (auto* image = digit->GetComponent<engine::Image>())
        image->sprite = engine::Resources::Load<engine::Sprite>(spritePath);
}

void CelebrationController::ArrangeDigits() {
    // The digits sit side by side in reading order, centred on the number's parent.
    engine::Transform* parent = NumberParent ? NumberParent->transform() : nullptr;
    if (!parent) return;
    int count = parent->childCount();
    // With three children the offsets are -1, 0 and 1 spacings, so x is -64, 0 and 64; with two
    // they are -32 and 32.
    for (int i = 0; i < count; ++i)
        parent->GetChild(i)->SetLocalPosition(
            {(static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * DIGIT_SPACING, 0, 0});
}

void CelebrationController::CreatPictureByValue(int value) {
    GameManager* manager = GameManager::instance.Get();
    engine::GameObject* perfectFx = manager ? manager->perfectFx.Get() : nullptr;
    // Switched off first, so that a lower grade ends with the effect off and a second perfect pour
    // turns it off and on again.
    if (perfectFx) perfectFx->SetActive(false);
    if (perfectFx && (value == 85 || value == 86)) perfectFx->SetActive(true);

    CelebrationType grade = GradeFor(value);
    if (auto* picture = celebrateImg.Get()) {
        switch (grade) {
            case CelebrationType::Perfect:
                picture->sprite = perfectImage;
                break;
            case CelebrationType::Great:
                picture->sprite = greatImage;
                break;
            case CelebrationType::Good:
                picture->sprite = goodImage;
                break;
        }
    }

    if (grade != CelebrationType::Perfect) {
        std::string folder = DigitFolder(grade);
        // A value of 87 is drawn as 185 - 87 = 98, which adds a 9, an 8 and then the percent
        // picture.
        for (char digit : std::to_string(ShownPercent(value)))
            AddDigit(folder + digit);
        AddDigit(folder + "percent");
        ArrangeDigits();
    }

    // Pop up from a random height, rise a little, then shrink away (the badge stays at scale 0).
    engine::Transform* badge = transform();
    badge->SetLocalScale(Vector3::zero());
    badge->SetLocalPosition({0, static_cast<float>(engine::Random::Range(150, 250)), 0});
    Tweens::Scale(badge, Vector3::one(), 0.5f);
    // The completion callback runs half a second later, when the badge may be gone, so it holds a
    // handle and not the raw pointer.
    engine::Handle<engine::Transform> self = badge;
    // The move is relative to the random start height: a badge placed at 200 with a rise of 60
    // ends at 260. It reaches full size after 0.5 s, holds for 0.5 s and shrinks over the next 0.5
    // s.
    Tweens::LocalMoveY(badge, static_cast<float>(engine::Random::Range(50, 100)), 0.5f)
        .SetRelative()
        .OnComplete([self] {
            if (self) Tweens::Scale(self.Get(), Vector3::zero(), 0.5f).SetDelay(0.5f);
        });
}

void CelebrationController::CheckReferences() {
    RequireWired(*this, "CelebrationController", {REQUIRED(NumberParent), REQUIRED(celebrateImg)});
}

}  // namespace game
