#pragma once
// A sprite drawn over a widget's rectangle, whole (`Simple`), nine-sliced by the sprite's border
// (`Sliced`), or cut to a fill amount (`Filled`) for bars.
//
// Filled: `fillAmount` (0 empty .. 1 full, clamped) keeps that part of the rectangle and of the
// sprite's picture, growing from `fillOrigin`: horizontal bars from the left or the right end,
// vertical ones from the bottom or the top. Without a sprite an image is a plain colour.

#include <memory>

#include "engine/core/texture2d.hpp"
#include "engine/gui/graphic.hpp"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };
/// Where a fill grows from: Left/Right for horizontal, Bottom/Top for vertical fills.
enum class FillOrigin { Left, Right, Bottom, Top };

class Image : public Graphic {
  public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    /// Simple and Filled: fit the sprite's aspect inside the rectangle, about the pivot.
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float value);
    /// The sprite's name, or "" without one.
    const std::string& spriteName() const;

    void Populate(GuiQuadWriter& out, const Rect& local) override;

  private:
    Rect AspectFitted(const Rect& local) const;
    void PopulateSliced(GuiQuadWriter& out, const Rect& local, Color c) const;
    float fillAmount_ = 1.0f;
};

}  // namespace engine
