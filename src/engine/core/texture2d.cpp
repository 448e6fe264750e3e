/*
 * Stores pixels as tightly packed bytes, 3 or 4 to a pixel, with every access going through
 * Offset. Reads outside the picture take the nearest edge pixel, while writes outside it are
 * dropped. Writing does not change the version, so call Apply after a set of edits.
 */
#include "engine/core/texture2d.hpp"

#include <algorithm>

namespace engine {

Texture2D::Texture2D(int width, int height, TextureFormat format)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), format_(format) {
    data_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 255);
}

size_t Texture2D::Offset(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // In an RGB24 texture 4 pixels wide, (1, 2) gives (2 * 4 + 1) * 3 = 27.
    return (static_cast<size_t>(y) * width_ + x) * bytesPerPixel();
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    size_t o = Offset(x, y);
    Color32 c{data_[o], data_[o + 1], data_[o + 2], 255};
    if (format_ == TextureFormat::RGBA32) c.a = data_[o + 3];
    return c;
}

Color Texture2D::GetPixel(int x, int y) const {
    return GetPixel32(x, y).ToColor();
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    size_t o = Offset(x, y);
    data_[o] = c.r;
    data_[o + 1] = c.g;
    data_[o + 2] = c.b;
    if (format_ == TextureFormat::RGBA32) data_[o + 3] = c.a;
}

void Texture2D::SetPixel(int x, int y, Color c) {
    SetPixel32(x, y, Color32::From(c));
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Pixel centres lie at half coordinates, hence the 0.5. With width 4, u = 0.5 gives fx = 1.5,
    // an even mix of columns 1 and 2; u = 0 gives column -1, which GetPixel clamps to 0.
    float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    Color a = Color::LerpUnclamped(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    Color b = Color::LerpUnclamped(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::LerpUnclamped(a, b, ty);
}

void Texture2D::Fill(Color c) {
    Color32 p = Color32::From(c);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            SetPixel32(x, y, p);
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture, std::string name) {
    auto s = std::make_shared<Sprite>();
    // The name and size are read before the texture pointer is moved away below; texture must not
    // be null.
    s->name = name.empty() ? texture->name : std::move(name);
    s->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    s->texture = std::move(texture);
    return s;
}

}  // namespace engine
