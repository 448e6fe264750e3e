#pragma once
// The opening-time slider: a cursor runs over the window; the green band marks where opening
// succeeds, the red band drawn over it where it is too late again, and a marker sits above the
// middle of the good part.

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Image;
}

namespace game {

class MouldSliderController : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    /// Width of the slider in canvas units; fraction f of the window lies at x = WIDTH * f - WIDTH / 2.
    static constexpr float WIDTH = 500.0f;
    /// Height of the marker above the slider's centre line.
    static constexpr float GOOD_MARKER_Y = 56.0f;

    // Scene data. The bands fill from the slider's right end.
    engine::Handle<engine::Image> greenTiao;  // (条, "strip") the good part of the window
    engine::Handle<engine::Image> redTiao;    // the too-late part of the window
    /// The elapsed part; its object carries the scroll bar whose handle is the cursor.
    engine::Handle<engine::Image> timeTiao;
    engine::Handle<engine::Image> goodImage;  // the marker over the start of the good part

    /// Prepares the bands, the marker and the cursor for a good part from `OriginValue` to
    /// `EndValue` (fractions of the window). A good part that ends before it begins is logged and
    /// leaves the slider as it was.
    void OnInit(float OriginValue, float EndValue);
    /// Moves the cursor to `timeValue` (fraction of the window).
    void SetTimeValue(float timeValue);

    /// The error line for a good part that ends before it begins.
    static std::string ReversedWindowMessage(float originValue, float endValue);
};

}  // namespace game
