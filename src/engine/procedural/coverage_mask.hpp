#pragma once
// A coverage mask: one float per pixel in 0..1 telling how much of the pixel a shape covers.
//
// Rows run from the bottom up like the engine's textures; pixel (x, y) covers the square
// [x, x + 1) x [y, y + 1). Masks are what the sprite painter composes: a shape is rasterised into a
// mask once, and its outline (grown mask), inner bevel (shrunk mask) and soft shadow (blurred,
// shifted mask) are derived from it, so any shape, text included, gets the same treatment.
//
// A mask keeps a box outside which every value is 0 (`extent`), and its operations work inside
// that box only: a small shape on a large picture costs what the shape covers, not the picture.

#include <vector>

namespace engine {

/// Pixel bounds [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

class CoverageMask {
  public:
    CoverageMask(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    float At(int x, int y) const { return values_[Index(x, y)]; }
    /// Writing a pixel outside `extent` must be followed by `Touch`.
    float& At(int x, int y) { return values_[Index(x, y)]; }
    /// 0 outside the mask.
    float Sample(int x, int y) const;
    const std::vector<float>& values() const { return values_; }

    /// A box outside which all values are 0 (it may be larger than the covered part).
    const PixelBox& extent() const { return extent_; }
    /// Widens `extent` to include the box (clipped to the mask).
    void Touch(PixelBox box);

    /// The covered area in pixels.
    float Area() const;
    /// Bounds of the non-zero pixels (empty box when nothing is covered).
    PixelBox Bounds() const;

    /// Keeps only what both cover.
    CoverageMask& Intersect(const CoverageMask& other);
    /// Removes what `other` covers.
    CoverageMask& Subtract(const CoverageMask& other);
    /// Adds what `other` covers.
    CoverageMask& Unite(const CoverageMask& other);
    /// Multiplies every value by `factor`, clamped to 0..1.
    CoverageMask& Scale(float factor);

    /// The shape made larger by `radius` pixels on every side (round corners).
    [[nodiscard]] CoverageMask Grown(float radius) const;
    /// The shape made smaller by `radius` pixels on every side.
    [[nodiscard]] CoverageMask Shrunk(float radius) const;
    /// A soft copy: two box blurs, close to a Gaussian of standard deviation `radius` / 2.
    [[nodiscard]] CoverageMask Blurred(float radius) const;
    /// The mask moved by whole pixels (x right, y up); what leaves the mask is lost.
    [[nodiscard]] CoverageMask Shifted(int dx, int dy) const;
    /// Everything the shape does not cover.
    [[nodiscard]] CoverageMask Inverted() const;

  private:
    int Index(int x, int y) const { return y * width_ + x; }
    PixelBox Clip(PixelBox box) const;
    /// Distance from every pixel centre of `box` to the nearest pixel centre whose value is
    /// >= 0.5 (`towardsCovered`) or < 0.5 (otherwise); pixels outside the box count as uncovered.
    std::vector<float> DistanceField(const PixelBox& box, bool towardsCovered) const;
    int width_, height_;
    std::vector<float> values_;
    PixelBox extent_{};
};

}  // namespace engine
