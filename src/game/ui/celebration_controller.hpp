#pragma once
// The grade badge that pops up over the panel when the player stops pouring a flavour: a good,
// great or perfect picture and, for the first two, the accuracy percentage in digit pictures.

#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/core/texture2d.hpp"

namespace engine {
class Image;
}

namespace game {

enum class CelebrationType : int { Good = 0, Great = 1, Perfect = 2 };

class CelebrationController : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    /// Width of one digit picture, for laying the digits out in reading order.
    static constexpr float DIGIT_SPACING = 64.0f;

    // Scene data (set by the "SpritePrefab/CelebrationText" prefab).
    engine::Handle<engine::GameObject> NumberParent;  // holds the grade's digits
    engine::Handle<engine::Image> celebrateImg;       // the grade's badge
    std::shared_ptr<engine::Sprite> goodImage, greatImage, perfectImage;

    /// `value` is the pour's fill as a whole percentage, where 85 is the region's target amount.
    void CreatPictureByValue(int value);

    static CelebrationType GradeFor(int value);
    /// The percentage drawn for a value: 100 minus the overshoot past the target.
    static int ShownPercent(int value) { return 185 - value; }
    /// "SpritePrefab/great-number/" or "SpritePrefab/good-number/" ("" for Perfect).
    static std::string DigitFolder(CelebrationType grade);

  private:
    void AddDigit(const std::string& spritePath);
    void ArrangeDigits();
};

}  // namespace game
