/*
 * Builds filled shapes as lists of closed polygons and turns them into pixel coverage. The drawing
 * calls append points to the last contour while open_ is set and Close ends it, so curves are
 * already straight segments before anything is transformed or rasterised. The shape helpers close
 * whatever was open before adding contours of their own. RasteriseInto walks the contours' edges,
 * sums their signed area row by row in a temporary buffer and blends the result into a mask.
 * Orientation matters throughout, as it decides whether overlapping pieces unite or cancel.
 */
#include "engine/procedural/path2d.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// Segments needed so that a curve of this rough length and bend stays within tolerance.
int CurveSegments(float length, float tolerance) {
    // Grows with the square root of length over tolerance: length 50 at tolerance 0.08 gives
    // sqrt(78.1) * 2 = 17.7, so 18 segments. The clamp gives a zero-length curve 2 segments and
    // stops a huge one at 256.
    return std::clamp(static_cast<int>(std::ceil(std::sqrt(length / (8.0f * tolerance)) * 2.0f)), 2, 256);
}

/// Positive for counter-clockwise contours.
float ContourArea(const Path2D::Contour& c) {
    // Summed in double because the products of large coordinates nearly cancel, and float would
    // lose the small difference.
    double sum = 0;
    for (size_t i = 0, n = c.size(); i < n; ++i) {
        const Vector2& p = c[i];
        const Vector2& q = c[(i + 1) % n];
        sum += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return static_cast<float>(sum * 0.5);
}

void MakeCounterClockwise(Path2D::Contour& c) {
    if (ContourArea(c) < 0) std::reverse(c.begin(), c.end());
}

}  // namespace

Affine2 Affine2::Rotate(float degrees) {
    float r = degrees * Mathf::Deg2Rad, c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

Affine2 Affine2::operator*(const Affine2& q) const {
    // The right operand acts first: Translate(10, 0) * Scale(2, 2) takes (1, 1) to (12, 2), while
    // the reverse order gives (22, 2).
    return {a * q.a + c * q.b, b * q.a + d * q.b,     a * q.c + c * q.d,
            b * q.c + d * q.d, a * q.e + c * q.f + e, b * q.e + d * q.f + f};
}

// Opens a contour on first use, so LineTo or a curve works without a MoveTo. The reference points
// into contours_ and goes stale once another contour is added, so callers use it for appending
// points and then let it go.
Path2D::Contour& Path2D::Current() {
    if (!open_) {
        contours_.emplace_back();
        open_ = true;
    }
    return contours_.back();
}

Path2D& Path2D::MoveTo(Vector2 p) {
    Close();
    Current().push_back(p);
    return *this;
}

Path2D& Path2D::LineTo(Vector2 p) {
    Current().push_back(p);
    return *this;
}

Path2D& Path2D::QuadTo(Vector2 control, Vector2 p) {
    Contour& c = Current();
    // Copied, not referenced, because push_back below may reallocate the contour. With no current
    // point the control point stands in as the start.
    Vector2 start = c.empty() ? control : c.back();
    float length = (control - start).Magnitude() + (p - control).Magnitude();
    int n = CurveSegments(length, tolerance_);
    // Begins at 1 because the start is already in the contour; i = n gives t = 1, which lands on
    // p.
    for (int i = 1; i <= n; ++i) {
        float t = static_cast<float>(i) / n, u = 1 - t;
        c.push_back(start * (u * u) + control * (2 * u * t) + p * (t * t));
    }
    return *this;
}

Path2D& Path2D::CubicTo(Vector2 c1, Vector2 c2, Vector2 p) {
    Contour& c = Current();
    Vector2 start = c.empty() ? c1 : c.back();
    // The control polygon is at least as long as the curve, so the length is not underestimated.
    float length = (c1 - start).Magnitude() + (c2 - c1).Magnitude() + (p - c2).Magnitude();
    int n = CurveSegments(length, tolerance_);
    for (int i = 1; i <= n; ++i) {
        float t = static_cast<float>(i) / n, u = 1 - t;
        c.push_back(start * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p * (t * t * t));
    }
    return *this;
}

Path2D& Path2D::ArcTo(Vector2 center, float rx, float ry, float from, float to) {
    Contour& c = Current();
    float sweep = std::fabs(to - from) * Mathf::Deg2Rad;
    float r = std::max(std::fabs(rx), std::fabs(ry));
    // Chord error r (1 - cos(step / 2)) below tolerance.
    float step = 2.0f * std::acos(std::clamp(1.0f - tolerance_ / std::max(r, 1e-3f), -1.0f, 1.0f));
    // Radius 50 at tolerance 0.08 gives a step of about 0.113 radians, so a full turn takes 56
    // segments.
    int n = std::clamp(static_cast<int>(std::ceil(sweep / std::max(step, 1e-3f))), 1, 1024);
    // Corners on a slightly larger circle, so that the polygon's area equals the arc's instead of
    // falling short by its chords.
    const float angle = sweep / n;
    // A polygon sector has area R * R * sin(angle) / 2 per segment and the arc r * r * angle / 2,
    // which makes R / r this square root. Tiny angles take 1, since an arc without sweep would
    // divide 0 by 0.
    const float grow = angle > 1e-4f ? std::sqrt(angle / std::sin(angle)) : 1.0f;
    // Both ends are pushed, n + 1 points in all, so consecutive arcs are joined by a straight
    // edge.
    for (int i = 0; i <= n; ++i) {
        float a = Mathf::LerpUnclamped(from, to, static_cast<float>(i) / n) * Mathf::Deg2Rad;
        c.push_back({center.x + rx * grow * std::cos(a), center.y + ry * grow * std::sin(a)});
    }
    return *this;
}

Path2D& Path2D::Close() {
    // Fewer than three points enclose nothing, so such a contour is dropped. No closing point is
    // stored; readers of contours_ wrap from the last point to the first.
    if (open_ && contours_.back().size() < 3) contours_.pop_back();
    open_ = false;
    return *this;
}

Path2D& Path2D::AddPolygon(const std::vector<Vector2>& points) {
    Close();
    // The points keep the orientation they came with, so a clockwise polygon cuts into
    // counter-clockwise ones.
    if (points.size() >= 3) contours_.push_back(points);
    return *this;
}

Path2D& Path2D::AddCircle(Vector2 center, float radius) {
    return AddEllipse(center, radius, radius);
}

Path2D& Path2D::AddEllipse(Vector2 center, float rx, float ry) {
    // Without this, ArcTo would join the ellipse to a contour still being drawn.
    Close();
    ArcTo(center, rx, ry, 0, 360);
    contours_.back().pop_back();  // the last point repeats the first
    return Close();
}

Path2D& Path2D::AddRoundedRect(float x, float y, float w, float h, float radius) {
    Close();
    // A 100 x 40 rectangle asked for radius 30 gets 20; zero or a negative radius falls through to
    // plain corners.
    float r = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
    if (r <= 0) return AddPolygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    // The arcs share one open contour, and the jump from each arc's end to the next one's start
    // forms a straight side.
    ArcTo({x + w - r, y + r}, r, r, -90, 0);
    ArcTo({x + w - r, y + h - r}, r, r, 0, 90);
    ArcTo({x + r, y + h - r}, r, r, 90, 180);
    ArcTo({x + r, y + r}, r, r, 180, 270);
    return Close();
}

Path2D& Path2D::AddStar(Vector2 center, int points, float outer, float inner, float rotation) {
    Close();
    Contour c;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate every 180 / points degrees: five points give ten corners 36
        // degrees apart, even ones on the outer radius. With fewer than two points AddPolygon
        // discards the result.
        float a = (90.0f + rotation + 180.0f * i / points) * Mathf::Deg2Rad;
        float r = (i % 2 == 0) ? outer : inner;
        c.push_back({center.x + r * std::cos(a), center.y + r * std::sin(a)});
    }
    return AddPolygon(c);
}

Path2D& Path2D::AddStroke(const std::vector<Vector2>& line, float width, bool closed) {
    Close();
    const float half = width * 0.5f;
    const size_t n = line.size();
    if (n == 0) return *this;
    // Every piece is made counter-clockwise, so under the non-zero rule they unite.
    for (size_t i = 0; i < n; ++i) {
        // A disc on every point rounds both the joins and the ends; a single point leaves just its
        // disc.
        AddCircle(line[i], half);
        if (i + 1 == n && !closed) break;
        Vector2 a = line[i], b = line[(i + 1) % n];
        Vector2 d = b - a;
        float len = d.Magnitude();
        // Repeated points have no direction to divide by, and the disc already covers the spot.
        if (len < 1e-6f) continue;
        // Perpendicular to the left of the segment: d = (10, 0) with half = 2 gives (0, 2), so the
        // quad runs from y = -2 to y = 2.
        Vector2 side{-d.y / len * half, d.x / len * half};
        Contour quad{a - side, b - side, b + side, a + side};
        MakeCounterClockwise(quad);
        contours_.push_back(quad);
    }
    return *this;
}

Path2D& Path2D::AddLine(Vector2 from, Vector2 to, float width) {
    return AddStroke({from, to}, width);
}

Path2D& Path2D::Add(const Path2D& other) {
    Close();
    contours_.insert(contours_.end(), other.contours_.begin(), other.contours_.end());
    return *this;
}

Path2D Path2D::Transformed(const Affine2& t) const {
    // The copy starts with no open contour, so later drawing begins a new one. Flattening is not
    // redone: scaling by 10 also enlarges the facets' deviation tenfold.
    Path2D out(tolerance_);
    out.contours_ = contours_;
    for (auto& c : out.contours_)
        for (auto& p : c)
            p = t.Apply(p);
    // A mirroring transform flips orientation; keep each contour's role (piece or hole).
    if (t.a * t.d - t.b * t.c < 0)
        for (auto& c : out.contours_)
            std::reverse(c.begin(), c.end());
    return out;
}

Path2D Path2D::Reversed() const {
    Path2D out(*this);
    out.Close();
    for (auto& c : out.contours_)
        std::reverse(c.begin(), c.end());
    return out;
}

CoverageMask Path2D::Rasterise(int width, int height) const {
    CoverageMask mask(width, height);
    RasteriseInto(mask);
    return mask;
}

namespace {

/// Adds one straight edge's signed area to the accumulation rows (the exact-area scheme of
/// font rasterisers): each row gets, per pixel, the change of winding-weighted coverage, so a
/// running sum along the row gives every pixel's coverage. `acc` has width + 2 entries a row.
void AccumulateEdge(std::vector<float>& acc, int width, int height, Vector2 p0, Vector2 p1) {
    // A horizontal edge spans no height, and the slope below would divide by zero.
    if (p0.y == p1.y) return;
    float dir = 1;
    if (p0.y > p1.y) {
        std::swap(p0, p1);
        dir = -1;
    }
    const float dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    // Two spare entries, because an edge clamped to x = width still writes to row[width] and
    // row[width + 1].
    const size_t stride = static_cast<size_t>(width) + 2;
    float x = p0.x;
    int yStart = static_cast<int>(std::floor(p0.y));
    if (yStart < 0) {
        // Slides the start along the edge to y = 0; the part below the first row contributes
        // nothing.
        x += (0.0f - p0.y) * dxdy;
        yStart = 0;
    }
    const int yEnd = std::min(height, static_cast<int>(std::ceil(p1.y)));
    for (int y = yStart; y < yEnd; ++y) {
        float* row = acc.data() + static_cast<size_t>(y) * stride;
        const float top = std::min(static_cast<float>(y + 1), p1.y);
        const float bottom = std::max(static_cast<float>(y), p0.y);
        const float dy = top - bottom;
        // x where the edge enters this row (x is only right for the first row when clipped).
        const float xStart = (y == yStart) ? x : p0.x + (bottom - p0.y) * dxdy;
        const float xNext = xStart + dxdy * dy;
        const float d = dy * dir;
        float x0 = std::min(xStart, xNext), x1 = std::max(xStart, xNext);
        // Columns left of the picture add their winding at column 0, those right of it past the
        // last column, which keeps every pixel inside right.
        x0 = std::clamp(x0, 0.0f, static_cast<float>(width));
        x1 = std::clamp(x1, 0.0f, static_cast<float>(width));
        const float x0floor = std::floor(x0);
        const int x0i = static_cast<int>(x0floor);
        const float x1ceil = std::ceil(x1);
        const int x1i = static_cast<int>(x1ceil);
        if (x1i <= x0i + 1) {
            // The edge stays within one pixel column: from x = 3.2 to 3.6 with d = 1, the mean
            // offset is 0.4, so pixel 3 gets 0.6 and the next entry 0.4, bringing the running sum
            // to the full d.
            const float xmf = 0.5f * (x0 + x1) - x0floor;
            row[x0i] += d - d * xmf;
            row[x0i + 1] += d * xmf;
        } else {
            const float s = 1.0f / (x1 - x0);
            const float x0f = x0 - x0floor;
            // Area of the small triangle right of the edge in its first column; am below is the
            // matching triangle at the last one.
            const float a0 = 0.5f * s * (1.0f - x0f) * (1.0f - x0f);
            const float x1f = x1 - x1ceil + 1.0f;
            const float am = 0.5f * s * x1f * x1f;
            row[x0i] += d * a0;
            if (x1i == x0i + 2) {
                row[x0i + 1] += d * (1.0f - a0 - am);
            } else {
                // From x = 1.5 to 3.5 with d = 1, s is 0.5 and entries 1 to 4 get 0.0625, 0.4375,
                // 0.4375 and 0.0625. Their running sums 0.0625, 0.5, 0.9375 and 1 are the pixels'
                // coverage. Whatever the span, the entries must add up to d, or the error would
                // smear across the rest of the row.
                const float a1 = s * (1.5f - x0f);
                row[x0i + 1] += d * (a1 - a0);
                for (int xi = x0i + 2; xi < x1i - 1; ++xi)
                    row[xi] += d * s;
                const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
                row[x1i - 1] += d * (1.0f - a2 - am);
            }
            row[x1i] += d * am;
        }
    }
}

}  // namespace

void Path2D::RasteriseInto(CoverageMask& mask) const {
    const int width = mask.width(), height = mask.height();
    // Inverted limits: if no contour has a point, minX stays above maxX and the mask is left
    // untouched.
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (const Contour& c : contours_)
        for (const Vector2& p : c) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    if (minX > maxX) return;
    // Only the rows and columns the path spans are accumulated.
    const int y0 = std::clamp(static_cast<int>(std::floor(minY)), 0, height);
    const int y1 = std::clamp(static_cast<int>(std::ceil(maxY)), 0, height);
    const int x0 = std::clamp(static_cast<int>(std::floor(minX)), 0, width);
    if (y1 <= y0 || x0 >= width || maxX <= 0) return;
    const int bandHeight = y1 - y0;
    const size_t stride = static_cast<size_t>(width) + 2;
    std::vector<float> acc(stride * static_cast<size_t>(bandHeight), 0.0f);
    // Makes row 0 of the buffer the mask's row y0: with y0 = 12, a point at y = 12.3 moves to 0.3.
    const Vector2 shift{0, static_cast<float>(-y0)};
    for (const Contour& c : contours_)
        for (size_t i = 0, n = c.size(); i < n; ++i)
            AccumulateEdge(acc, width, bandHeight, c[i] + shift, c[(i + 1) % n] + shift);
    // The winding-weighted coverage of a pixel; |w| clamped to 1 is the non-zero rule (two
    // pieces of the same turn add up to at least 1, opposite turns cancel).
    for (int y = 0; y < bandHeight; ++y) {
        const float* row = acc.data() + static_cast<size_t>(y) * stride;
        float run = 0;
        for (int x = 0; x < width; ++x) {
            run += row[x];
            if (x < x0) continue;
            // The absolute value is needed because a counter-clockwise shape has its left side
            // running down, which makes the sum negative inside.
            float v = std::min(std::fabs(run), 1.0f);
            if (v < 1e-5f) continue;
            float& m = mask.At(x, y0 + y);
            // Blends as a union of independent coverages: 0.5 over 0.5 gives 0.75, and a full
            // pixel stays at 1. Rasterising the same path twice therefore hardens its soft edges.
            m = std::min(1.0f, m + v - m * v);
        }
    }
    // Reaches one column past ceil(maxX), since an edge ending at x also writes to the entry at
    // ceil(x).
    mask.Touch({x0, y0, std::min(width, static_cast<int>(std::ceil(maxX)) + 1), y1});
}

}  // namespace engine
