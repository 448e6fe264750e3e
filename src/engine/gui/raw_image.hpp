#pragma once
// A texture drawn over a widget's rectangle, showing the part `uvRect` of it (normalised, v up);
// a rectangle of (0.5, 0, 0.5, 0.5) shows the bottom right quarter. Without a texture it is a
// plain colour.

#include <memory>

#include "engine/core/texture2d.hpp"
#include "engine/gui/graphic.hpp"

namespace engine {

class RawImage : public Graphic {
  public:
    std::shared_ptr<Texture2D> texture;
    Rect uvRect{0, 0, 1, 1};

    void Populate(GuiQuadWriter& out, const Rect& local) override {
        out.Add(local, uvRect, texture, drawnColor());
    }
};

}  // namespace engine
