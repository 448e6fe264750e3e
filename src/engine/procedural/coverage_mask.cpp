#include "engine/procedural/coverage_mask.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace engine {

namespace {

constexpr float FAR_AWAY = 1e20f;

/// Squared Euclidean distance transform of one line (Felzenszwalb and Huttenlocher): `f` holds
/// 0 at seeds and FAR_AWAY elsewhere on entry, the squared distance to the nearest seed on exit.
void DistanceTransform1D(std::vector<float>& f, int n, std::vector<float>& d, std::vector<int>& v,
                         std::vector<float>& z) {
    auto intersection = [&](int q, int p) {
        return ((f[q] + static_cast<float>(q) * q) - (f[p] + static_cast<float>(p) * p)) /
               (2.0f * static_cast<float>(q - p));
    };
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<float>::infinity();
    z[1] = std::numeric_limits<float>::infinity();
    for (int q = 1; q < n; ++q) {
        float s = intersection(q, v[k]);
        while (s <= z[k]) {
            --k;
            s = intersection(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = std::numeric_limits<float>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q))
            ++k;
        float dq = static_cast<float>(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
    for (int q = 0; q < n; ++q)
        f[q] = d[q];
}

/// One running-sum box blur of `radius` pixels along each of `rows` rows of `length` values.
void BoxBlurRows(float* values, int rows, int length, int stride, int radius, std::vector<float>& scratch) {
    const float norm = 1.0f / static_cast<float>(2 * radius + 1);
    scratch.resize(static_cast<size_t>(length));
    for (int r = 0; r < rows; ++r) {
        float* row = values + static_cast<size_t>(r) * stride;
        std::copy(row, row + length, scratch.begin());
        float sum = 0;
        for (int i = 0; i <= radius && i < length; ++i)
            sum += scratch[i];
        for (int i = 0; i < length; ++i) {
            row[i] = sum * norm;
            int out = i - radius, in = i + radius + 1;
            if (out >= 0) sum -= scratch[out];
            if (in < length) sum += scratch[in];
        }
    }
}

/// The same blur down the columns, a whole row of running sums at a time so that memory is
/// read in order.
void BoxBlurColumns(float* values, int rows, int length, int stride, int radius,
                    std::vector<float>& scratch) {
    const float norm = 1.0f / static_cast<float>(2 * radius + 1);
    scratch.assign(static_cast<size_t>(rows) * length, 0.0f);
    for (int r = 0; r < rows; ++r)
        std::copy(values + static_cast<size_t>(r) * stride, values + static_cast<size_t>(r) * stride + length,
                  scratch.begin() + static_cast<ptrdiff_t>(r) * length);
    std::vector<float> sum(static_cast<size_t>(length), 0.0f);
    for (int r = 0; r <= radius && r < rows; ++r)
        for (int i = 0; i < length; ++i)
            sum[i] += scratch[static_cast<size_t>(r) * length + i];
    for (int r = 0; r < rows; ++r) {
        float* row = values + static_cast<size_t>(r) * stride;
        for (int i = 0; i < length; ++i)
            row[i] = sum[i] * norm;
        int out = r - radius, in = r + radius + 1;
        if (out >= 0)
            for (int i = 0; i < length; ++i)
                sum[i] -= scratch[static_cast<size_t>(out) * length + i];
        if (in < rows)
            for (int i = 0; i < length; ++i)
                sum[i] += scratch[static_cast<size_t>(in) * length + i];
    }
}

}  // namespace

CoverageMask::CoverageMask(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("a coverage mask needs a positive size");
    values_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0f);
}

PixelBox CoverageMask::Clip(PixelBox b) const {
    b.x0 = std::clamp(b.x0, 0, width_);
    b.x1 = std::clamp(b.x1, 0, width_);
    b.y0 = std::clamp(b.y0, 0, height_);
    b.y1 = std::clamp(b.y1, 0, height_);
    if (b.empty()) return {};
    return b;
}

void CoverageMask::Touch(PixelBox box) {
    box = Clip(box);
    if (box.empty()) return;
    if (extent_.empty()) {
        extent_ = box;
        return;
    }
    extent_ = {std::min(extent_.x0, box.x0), std::min(extent_.y0, box.y0), std::max(extent_.x1, box.x1),
               std::max(extent_.y1, box.y1)};
}

float CoverageMask::Sample(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0.0f;
    return At(x, y);
}

float CoverageMask::Area() const {
    double sum = 0;
    for (int y = extent_.y0; y < extent_.y1; ++y)
        for (int x = extent_.x0; x < extent_.x1; ++x)
            sum += At(x, y);
    return static_cast<float>(sum);
}

PixelBox CoverageMask::Bounds() const {
    PixelBox box{width_, height_, 0, 0};
    for (int y = extent_.y0; y < extent_.y1; ++y) {
        for (int x = extent_.x0; x < extent_.x1; ++x) {
            if (At(x, y) <= 0.0f) continue;
            box.x0 = std::min(box.x0, x);
            box.x1 = std::max(box.x1, x + 1);
            box.y0 = std::min(box.y0, y);
            box.y1 = std::max(box.y1, y + 1);
        }
    }
    if (box.empty()) return {};
    return box;
}

CoverageMask& CoverageMask::Intersect(const CoverageMask& other) {
    const PixelBox& o = other.extent_;
    for (int y = extent_.y0; y < extent_.y1; ++y)
        for (int x = extent_.x0; x < extent_.x1; ++x) {
            bool inside = x >= o.x0 && x < o.x1 && y >= o.y0 && y < o.y1;
            At(x, y) = inside ? At(x, y) * other.At(x, y) : 0.0f;
        }
    PixelBox both{std::max(extent_.x0, o.x0), std::max(extent_.y0, o.y0), std::min(extent_.x1, o.x1),
                  std::min(extent_.y1, o.y1)};
    extent_ = both.empty() ? PixelBox{} : both;
    return *this;
}

CoverageMask& CoverageMask::Subtract(const CoverageMask& other) {
    const PixelBox& o = other.extent_;
    const int x0 = std::max(extent_.x0, o.x0), x1 = std::min(extent_.x1, o.x1);
    for (int y = std::max(extent_.y0, o.y0); y < std::min(extent_.y1, o.y1); ++y)
        for (int x = x0; x < x1; ++x)
            At(x, y) *= 1.0f - other.At(x, y);
    return *this;
}

CoverageMask& CoverageMask::Unite(const CoverageMask& other) {
    const PixelBox& o = other.extent_;
    for (int y = o.y0; y < o.y1; ++y)
        for (int x = o.x0; x < o.x1; ++x) {
            float a = At(x, y), b = other.At(x, y);
            At(x, y) = a + b - a * b;
        }
    Touch(o);
    return *this;
}

CoverageMask& CoverageMask::Scale(float factor) {
    for (int y = extent_.y0; y < extent_.y1; ++y)
        for (int x = extent_.x0; x < extent_.x1; ++x)
            At(x, y) = std::clamp(At(x, y) * factor, 0.0f, 1.0f);
    return *this;
}

std::vector<float> CoverageMask::DistanceField(const PixelBox& box, bool towardsCovered) const {
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    std::vector<float> dist(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Down the columns the squared distance to the nearest seed of the same column is all the
    // first pass of the transform needs: two scans, row by row so memory is read in order.
    for (int y = 0; y < h; ++y) {
        float* row = dist.data() + static_cast<size_t>(y) * w;
        const float* below = y > 0 ? row - w : nullptr;
        for (int x = 0; x < w; ++x) {
            bool covered = Sample(box.x0 + x, box.y0 + y) >= 0.5f;
            row[x] = covered == towardsCovered ? 0.0f : (below ? below[x] + 1.0f : FAR_AWAY);
        }
    }
    for (int y = h - 2; y >= 0; --y) {
        float* row = dist.data() + static_cast<size_t>(y) * w;
        const float* above = row + w;
        for (int x = 0; x < w; ++x)
            row[x] = std::min(row[x], above[x] + 1.0f);
    }
    for (float& v : dist)
        v = v >= FAR_AWAY * 0.5f ? FAR_AWAY : v * v;
    // Along the rows, the lower envelope of parabolas gives the exact Euclidean distance.
    std::vector<float> line(static_cast<size_t>(w)), d(static_cast<size_t>(w)), z(static_cast<size_t>(w) + 1);
    std::vector<int> v(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        float* row = dist.data() + static_cast<size_t>(y) * w;
        std::copy(row, row + w, line.begin());
        DistanceTransform1D(line, w, d, v, z);
        for (int x = 0; x < w; ++x)
            row[x] = std::sqrt(line[x]);
    }
    return dist;
}

// Where the distance field meets the shape's edge: seeds are the pixel centres covered at least
// half, which lie on average a little inside the edge; measured on circles of many sizes, the
// grown and shrunk edges land within about a tenth of a pixel of where they belong.
constexpr float EDGE_BIAS = 0.28f;

CoverageMask CoverageMask::Grown(float radius) const {
    CoverageMask out(*this);
    if (radius <= 0 || extent_.empty()) return out;
    const int pad = static_cast<int>(std::ceil(radius)) + 2;
    PixelBox box = Clip({extent_.x0 - pad, extent_.y0 - pad, extent_.x1 + pad, extent_.y1 + pad});
    std::vector<float> dist = DistanceField(box, true);
    const int w = box.x1 - box.x0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            float dd = dist[static_cast<size_t>(y - box.y0) * w + (x - box.x0)];
            float& o = out.At(x, y);
            o = std::max(o, std::clamp(radius + EDGE_BIAS - dd + 0.5f, 0.0f, 1.0f));
        }
    out.extent_ = box;
    return out;
}

CoverageMask CoverageMask::Shrunk(float radius) const {
    CoverageMask out(*this);
    if (radius <= 0 || extent_.empty()) return out;
    // Pixels outside the extent are uncovered, so a one pixel border holds the field's seeds.
    PixelBox box = Clip({extent_.x0 - 1, extent_.y0 - 1, extent_.x1 + 1, extent_.y1 + 1});
    std::vector<float> dist = DistanceField(box, false);
    const int w = box.x1 - box.x0;
    for (int y = extent_.y0; y < extent_.y1; ++y)
        for (int x = extent_.x0; x < extent_.x1; ++x) {
            float dd = dist[static_cast<size_t>(y - box.y0) * w + (x - box.x0)];
            // At the canvas border the field has no outside seeds; the border counts as outside.
            dd = std::min({dd, static_cast<float>(x + 1), static_cast<float>(y + 1),
                           static_cast<float>(width_ - x), static_cast<float>(height_ - y)});
            float& o = out.At(x, y);
            o = std::min(o, std::clamp(dd - radius - EDGE_BIAS + 0.5f, 0.0f, 1.0f));
        }
    return out;
}

CoverageMask CoverageMask::Blurred(float radius) const {
    CoverageMask out(*this);
    // Two box passes of width w make a tent-like kernel of variance 2 (w^2 - 1) / 12, close enough
    // to a Gaussian of standard deviation radius / 2 for soft shadows and edges.
    float sigma = std::max(radius * 0.5f, 0.0f);
    int box = static_cast<int>(std::lround((std::sqrt(6.0f * sigma * sigma + 1.0f) - 1.0f) * 0.5f));
    if (box < 1 || extent_.empty()) return out;
    const int pad = 2 * box + 1;
    PixelBox b = Clip({extent_.x0 - pad, extent_.y0 - pad, extent_.x1 + pad, extent_.y1 + pad});
    std::vector<float> scratch;
    float* base = out.values_.data() + static_cast<size_t>(b.y0) * width_ + b.x0;
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    for (int pass = 0; pass < 2; ++pass) {
        BoxBlurRows(base, h, w, width_, box, scratch);
        BoxBlurColumns(base, h, w, width_, box, scratch);
    }
    out.extent_ = b;
    return out;
}

CoverageMask CoverageMask::Shifted(int dx, int dy) const {
    CoverageMask out(width_, height_);
    PixelBox to = Clip({extent_.x0 + dx, extent_.y0 + dy, extent_.x1 + dx, extent_.y1 + dy});
    for (int y = to.y0; y < to.y1; ++y)
        for (int x = to.x0; x < to.x1; ++x)
            out.At(x, y) = At(x - dx, y - dy);
    out.extent_ = to;
    return out;
}

CoverageMask CoverageMask::Inverted() const {
    CoverageMask out(width_, height_);
    for (size_t i = 0; i < values_.size(); ++i)
        out.values_[i] = 1.0f - values_[i];
    out.extent_ = {0, 0, width_, height_};
    return out;
}

}  // namespace engine
