#pragma once
// A screen-space panel: the root of a widget tree, drawn over the scene.
//
// The canvas object's world position is the screen centre and its scale is the canvas scale, so
// every widget's world position is in screen pixels while its local position is in canvas units
// of the reference resolution (1080 x 1920 portrait by default).
//
// Scaling: `CanvasScaleMode::Fit` (the default) scales by the smaller of width / 1080 and
// height / 1920, so the whole reference area is always on screen. On every phone at 9:16 or taller
// that is exactly "match the width": the panel spans the width and the extra height goes to the
// margins that top- and bottom-anchored widgets keep; on a wider window (a tablet, a desktop window
// squeezed down) it matches the height instead of cutting the top and bottom off.
//
// The canvas must sit on a root object. Canvases draw in ascending `sortingOrder` (creation order
// among equals); the last drawn is the first to be hit.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

enum class CanvasScaleMode { Fit, MatchWidth, MatchHeight };

class Canvas : public Behaviour {
  public:
    static constexpr float REFERENCE_WIDTH = 1080.0f;
    static constexpr float REFERENCE_HEIGHT = 1920.0f;

    Canvas();
    Vector2 referenceResolution{REFERENCE_WIDTH, REFERENCE_HEIGHT};
    CanvasScaleMode scaleMode = CanvasScaleMode::Fit;
    int sortingOrder = 0;

    /// Screen pixels per canvas unit for the current screen size.
    float scaleFactor() const;
    /// The canvas's size in canvas units (the screen divided by the scale).
    Vector2 size() const;
    /// Puts the canvas object at the screen centre with the canvas scale.
    void PlaceOnScreen();

    /// Fills `out` with the live canvases in drawing order (reuses its storage).
    static void AllInDrawOrder(std::vector<Canvas*>& out);

  private:
    uint64_t creationIndex_;
};

}  // namespace engine
