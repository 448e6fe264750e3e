#pragma once
// A small vector painter over an RGBA picture: shapes come in as coverage masks (see Path2D and
// TextMask) and are painted with solid colours or gradients, composed "source over" with alpha.
//
// Pixels are kept as premultiplied floats while painting, so soft edges and shadows compose
// without dark fringes; ToTexture converts once to an 8-bit RGBA texture (rows bottom up, like
// the canvas). Coordinates are pixels, x right, y up; a pixel's colour is taken at its centre.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/texture2d.hpp"
#include "engine/procedural/coverage_mask.hpp"
#include "engine/procedural/path2d.hpp"

namespace engine {

struct GradientStop {
    float offset = 0;  // 0..1 along the gradient
    Color color;
};

/// What a shape is painted with: one colour, a linear gradient between two points, or a radial
/// gradient out from a centre. Beyond the ends a gradient keeps its end colours.
class Paint {
  public:
    static Paint Solid(Color color);
    static Paint Linear(Vector2 from, Vector2 to, std::vector<GradientStop> stops);
    static Paint Linear(Vector2 from, Color fromColor, Vector2 to, Color toColor);
    /// `scaleY` squashes the circle into an ellipse (1: round).
    static Paint Radial(Vector2 center, float radius, std::vector<GradientStop> stops, float scaleY = 1);

    Color At(float x, float y) const;
    /// Whether the colour depends on y only (solid paint, vertical linear gradients).
    bool IsRowConstant() const;

  private:
    enum class Kind { Solid, Linear, Radial };
    Color ColorAt(float t) const;
    Kind kind_ = Kind::Solid;
    Color color_;
    Vector2 from_, to_;
    float radius_ = 1, scaleY_ = 1;
    std::vector<GradientStop> stops_;
};

class Canvas2D {
  public:
    Canvas2D(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    /// An empty mask of the canvas's size.
    CoverageMask NewMask() const { return CoverageMask(width_, height_); }
    CoverageMask Rasterise(const Path2D& path) const { return path.Rasterise(width_, height_); }

    /// Paints `paint` where the mask covers, scaled by `opacity`.
    void Fill(const CoverageMask& mask, const Paint& paint, float opacity = 1);
    void Fill(const Path2D& path, const Paint& paint, float opacity = 1);
    /// A soft shadow of the shape: the mask blurred by `blur` pixels and moved by `offset`.
    void DropShadow(const CoverageMask& mask, Vector2 offset, float blur, Color color);
    /// Draws another canvas onto this one with its lower left corner at (x, y).
    void Draw(const Canvas2D& layer, int x, int y, float opacity = 1);

    /// The straight (not premultiplied) colour of a pixel.
    Color PixelAt(int x, int y) const;
    std::shared_ptr<Texture2D> ToTexture(const std::string& name) const;

  private:
    int width_, height_;
    std::vector<float> rgba_;  // premultiplied, 4 floats a pixel
};

}  // namespace engine
