#pragma once
// Closed vector shapes in pixel coordinates (x right, y up), flattened to polygons as they are
// built, and their anti-aliased rasterisation into a coverage mask.
//
// A path is a list of closed contours filled by the non-zero winding rule, so overlapping pieces
// of the same orientation unite and a piece of the opposite orientation cuts a hole. The shape
// helpers (circles, rounded rectangles, stars, strokes) always make counter-clockwise pieces;
// `Reversed` turns a path into a hole-cutter.

#include <vector>

#include "engine/core/math.hpp"
#include "engine/procedural/coverage_mask.hpp"

namespace engine {

/// x' = a x + c y + e, y' = b x + d y + f.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    static Affine2 Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine2 Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    /// Counter-clockwise by `degrees`.
    static Affine2 Rotate(float degrees);
    /// This after `first`.
    Affine2 operator*(const Affine2& first) const;
};

class Path2D {
  public:
    using Contour = std::vector<Vector2>;

    /// Curves are flattened so that the polygon strays less than `tolerance` pixels from them.
    explicit Path2D(float tolerance = 0.08f) : tolerance_(tolerance) {}

    Path2D& MoveTo(Vector2 p);
    Path2D& LineTo(Vector2 p);
    Path2D& QuadTo(Vector2 control, Vector2 p);
    Path2D& CubicTo(Vector2 c1, Vector2 c2, Vector2 p);
    /// An arc about `center` from angle `from` to `to` (degrees, counter-clockwise when to > from);
    /// starts a contour when none is open, else joins the current point to the arc's start.
    Path2D& ArcTo(Vector2 center, float radiusX, float radiusY, float fromDegrees, float toDegrees);
    Path2D& Close();

    Path2D& AddPolygon(const std::vector<Vector2>& points);
    Path2D& AddCircle(Vector2 center, float radius);
    Path2D& AddEllipse(Vector2 center, float radiusX, float radiusY);
    /// `radius` is clamped to half the shorter side.
    Path2D& AddRoundedRect(float x, float y, float width, float height, float radius);
    /// A star of `points` tips; the first tip points up.
    Path2D& AddStar(Vector2 center, int points, float outerRadius, float innerRadius,
                    float rotationDegrees = 0);
    /// A round-ended band `width` wide along the open polyline (round joins).
    Path2D& AddStroke(const std::vector<Vector2>& polyline, float width, bool closed = false);
    /// A round-ended straight band.
    Path2D& AddLine(Vector2 from, Vector2 to, float width);
    Path2D& Add(const Path2D& other);

    Path2D Transformed(const Affine2& transform) const;
    /// The same contours with their orientation flipped (holes when added to a filled path).
    Path2D Reversed() const;

    const std::vector<Contour>& contours() const { return contours_; }
    bool empty() const { return contours_.empty(); }

    /// The path's coverage of every pixel of a width x height mask.
    CoverageMask Rasterise(int width, int height) const;
    /// Adds the coverage into an existing mask (clamped to 1).
    void RasteriseInto(CoverageMask& mask) const;

  private:
    Contour& Current();
    std::vector<Contour> contours_;
    bool open_ = false;
    float tolerance_;
};

}  // namespace engine
