/*
 * Paints shapes in floating point and turns the result into a texture. Paint answers what colour a
 * point has, a CoverageMask says how much of each pixel a shape covers, and Canvas2D blends the
 * two into rgba_. That buffer holds colours already multiplied by their alpha, which Fill and Draw
 * rely on, while PixelAt and ToTexture divide the alpha out again. Later calls paint over earlier
 * ones.
 */
#include "engine/procedural/canvas2d.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

Paint Paint::Solid(Color color) {
    Paint p;
    p.color_ = color;
    return p;
}

Paint Paint::Linear(Vector2 from, Vector2 to, std::vector<GradientStop> stops) {
    // ColorAt reads the first and last stop unchecked, so an empty list is refused here.
    if (stops.empty()) throw std::invalid_argument("a gradient needs at least one stop");
    Paint p;
    p.kind_ = Kind::Linear;
    p.from_ = from;
    p.to_ = to;
    // ColorAt needs ascending offsets. The stable sort keeps stops with equal offsets in the
    // caller's order, which makes a hard edge: the first colour holds up to and at the offset, the
    // last one starts right after it.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.offset < b.offset; });
    p.stops_ = std::move(stops);
    return p;
}

Paint Paint::Linear(Vector2 from, Color fromColor, Vector2 to, Color toColor) {
    return Linear(from, to, {{0, fromColor}, {1, toColor}});
}

Paint Paint::Radial(Vector2 center, float radius, std::vector<GradientStop> stops, float scaleY) {
    // Borrows the check and the sort from Linear, then changes the kind. The lower limits below
    // keep At from dividing by zero.
    Paint p = Linear(center, center, std::move(stops));
    p.kind_ = Kind::Radial;
    p.radius_ = std::max(radius, 1e-3f);
    p.scaleY_ = std::max(scaleY, 1e-3f);
    return p;
}

// With equal x at both ends the gradient's direction has no x part, so x drops out of At. A radial
// paint also has equal ends, which is why the kind is tested.
bool Paint::IsRowConstant() const {
    return kind_ == Kind::Solid || (kind_ == Kind::Linear && to_.x == from_.x);
}

// Holds the end colours outside the stops and blends between neighbours inside. With stops at 0
// and 0.5, t = 0.25 lies halfway between the two colours.
Color Paint::ColorAt(float t) const {
    if (t <= stops_.front().offset) return stops_.front().color;
    if (t >= stops_.back().offset) return stops_.back().color;
    for (size_t i = 1; i < stops_.size(); ++i) {
        const GradientStop& b = stops_[i];
        if (t > b.offset) continue;
        const GradientStop& a = stops_[i - 1];
        float span = b.offset - a.offset;
        return span <= 0 ? b.color : Color::LerpUnclamped(a.color, b.color, (t - a.offset) / span);
    }
    return stops_.back().color;
}

Color Paint::At(float x, float y) const {
    switch (kind_) {
        case Kind::Solid:
            return color_;
        case Kind::Linear: {
            Vector2 d = to_ - from_;
            float len2 = d.x * d.x + d.y * d.y;
            // Projects the point onto the line from from_ to to_: for (0, 0) to (10, 0), the point
            // (2.5, 7) gives 25 / 100 = 0.25. Coinciding ends give t = 0.
            float t = len2 <= 0 ? 0 : ((x - from_.x) * d.x + (y - from_.y) * d.y) / len2;
            return ColorAt(t);
        }
        case Kind::Radial: {
            // Dividing by scaleY_ squashes the circle into an ellipse. With radius 10 and scaleY
            // 0.5, the edge is reached 5 units above or below the centre.
            float dx = x - from_.x, dy = (y - from_.y) / scaleY_;
            return ColorAt(std::sqrt(dx * dx + dy * dy) / radius_);
        }
    }
    return color_;
}

Canvas2D::Canvas2D(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("a canvas needs a positive size");
    // Zeros mean fully clear. The casts come before the product so that it is not computed in int.
    rgba_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0.0f);
}

void Canvas2D::Fill(const CoverageMask& mask, const Paint& paint, float opacity) {
    if (mask.width() != width_ || mask.height() != height_)
        throw std::invalid_argument("mask and canvas differ in size");
    const auto& m = mask.values();
    const PixelBox& box = mask.extent();
    // Solid paint and gradients that only change from row to row take their colour once a row.
    const bool rowConstant = paint.IsRowConstant();
    // Only the mask's extent is visited, with x1 and y1 exclusive. Colours are sampled at pixel
    // centres, hence the halves.
    for (int y = box.y0; y < box.y1; ++y) {
        const float fy = static_cast<float>(y) + 0.5f;
        const Color rowColor = paint.At(static_cast<float>(box.x0) + 0.5f, fy);
        for (int x = box.x0; x < box.x1; ++x) {
            const size_t i = static_cast<size_t>(y) * width_ + x;
            const float cover = m[i] * opacity;
            if (cover <= 0.0f) continue;
            const Color c = rowConstant ? rowColor : paint.At(static_cast<float>(x) + 0.5f, fy);
            // The cap keeps `keep` from going negative when opacity or the paint's alpha exceeds
            // 1.
            const float a = std::min(c.a * cover, 1.0f);
            float* p = &rgba_[i * 4];
            const float keep = 1.0f - a;
            // Half-transparent white on a clear pixel stores 0.5 in all four channels;
            // half-transparent black over that leaves 0.25 in the colours and 0.75 in alpha.
            p[0] = c.r * a + p[0] * keep;
            p[1] = c.g * a + p[1] * keep;
            p[2] = c.b * a + p[2] * keep;
            p[3] = a + p[3] * keep;
        }
    }
}

void Canvas2D::Fill(const Path2D& path, const Paint& paint, float opacity) {
    Fill(Rasterise(path), paint, opacity);
}

// Paints the shadow alone, so the shape itself has to be filled afterwards to lie on top. The
// offset is rounded to whole pixels: 1.4 moves by 1, 1.5 by 2.
void Canvas2D::DropShadow(const CoverageMask& mask, Vector2 offset, float blur, Color color) {
    CoverageMask shadow =
        mask.Shifted(static_cast<int>(std::lround(offset.x)), static_cast<int>(std::lround(offset.y)));
    Fill(blur > 0 ? shadow.Blurred(blur) : shadow, Paint::Solid(color));
}

// The layer may differ in size and hang over any side, since pixels that land outside are skipped.
// Its colours already carry their alpha, so opacity scales all four channels alike.
void Canvas2D::Draw(const Canvas2D& layer, int ox, int oy, float opacity) {
    for (int ly = 0; ly < layer.height_; ++ly) {
        const int y = ly + oy;
        if (y < 0 || y >= height_) continue;
        for (int lx = 0; lx < layer.width_; ++lx) {
            const int x = lx + ox;
            if (x < 0 || x >= width_) continue;
            const float* s = &layer.rgba_[(static_cast<size_t>(ly) * layer.width_ + lx) * 4];
            if (s[3] <= 0) continue;
            float* d = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
            const float keep = 1.0f - s[3] * opacity;
            for (int k = 0; k < 4; ++k)
                d[k] = s[k] * opacity + d[k] * keep;
        }
    }
}

// Coordinates outside the canvas read the nearest edge pixel. A stored (0.25, 0.25, 0.25, 0.5)
// comes back as 0.5 grey at alpha 0.5.
Color Canvas2D::PixelAt(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const float* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
    if (p[3] <= 0) return {0, 0, 0, 0};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

std::shared_ptr<Texture2D> Canvas2D::ToTexture(const std::string& name) const {
    auto texture = std::make_shared<Texture2D>(width_, height_, TextureFormat::RGBA32);
    texture->name = name;
    auto& out = texture->data();
    auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const size_t n = static_cast<size_t>(width_) * height_;
    // Marked in a pass of its own because the loop below also looks at neighbours it has not
    // reached yet. The threshold sits just under 1/510, the alpha from which `byte` rounds up to
    // 1.
    std::vector<uint8_t> painted(n);
    for (size_t i = 0; i < n; ++i)
        painted[i] = rgba_[i * 4 + 3] > 1.0f / 512.0f;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const size_t i = static_cast<size_t>(y) * width_ + x;
            uint8_t* o = &out[i * 4];
            if (painted[i]) {
                const float* p = &rgba_[i * 4];
                const float a = p[3];
                o[0] = byte(p[0] / a);
                o[1] = byte(p[1] / a);
                o[2] = byte(p[2] / a);
                o[3] = byte(a);
                continue;
            }
            // A clear pixel takes the colour of its painted neighbours, so that bilinear
            // filtering at soft edges blends towards the edge's own colour, not a fringe.
            float r = 0, g = 0, b = 0, w = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const int ny = y + dy;
                if (ny < 0 || ny >= height_) continue;
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    if (nx < 0 || nx >= width_) continue;
                    const size_t j = static_cast<size_t>(ny) * width_ + nx;
                    if (!painted[j]) continue;
                    const float* q = &rgba_[j * 4];
                    // Summing premultiplied colours and dividing by the summed alpha weights each
                    // neighbour by its opacity: opaque red next to blue at alpha 0.25 gives 0.8
                    // red and 0.2 blue.
                    r += q[0];
                    g += q[1];
                    b += q[2];
                    w += q[3];
                }
            }
            if (w > 0) {
                o[0] = byte(r / w);
                o[1] = byte(g / w);
                o[2] = byte(b / w);
            } else {
                o[0] = o[1] = o[2] = 255;
            }
            o[3] = 0;
        }
    }
    texture->Apply();
    return texture;
}

}  // namespace engine
