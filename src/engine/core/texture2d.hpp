#pragma once
// A picture in memory: 8-bit RGB or RGBA, rows from the bottom up, per-pixel read and write.
// Apply() marks the pixels changed so a renderer uploads them again.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/change_stamp.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class TextureFormat { RGB24, RGBA32 };
enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

class Texture2D {
  public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Clamp;

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    int bytesPerPixel() const { return format_ == TextureFormat::RGB24 ? 3 : 4; }

    /// Out-of-range coordinates are clamped.
    Color GetPixel(int x, int y) const;
    Color32 GetPixel32(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    void SetPixel32(int x, int y, Color32 c);
    /// Bilinear sample at normalised coordinates (u, v in 0..1).
    Color GetPixelBilinear(float u, float v) const;
    void Fill(Color c);

    std::vector<uint8_t>& data() { return data_; }
    const std::vector<uint8_t>& data() const { return data_; }
    /// The pixels changed: a new stamp (NextChangeStamp), which the renderer uploads again on.
    void Apply() { version_ = NextChangeStamp(); }
    uint64_t version() const { return version_; }

  private:
    size_t Offset(int x, int y) const;
    int width_, height_;
    TextureFormat format_;
    std::vector<uint8_t> data_;
    uint64_t version_ = NextChangeStamp();
};

/// A rectangle of a texture used as a picture on the panel.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture2D> texture;
    Rect rect;                  // in texture pixels
    Vector2 pivot{0.5f, 0.5f};  // normalised
    /// Insets (left, bottom, right, top) in pixels for nine-slice drawing; all zero for none.
    Vector4 border{};
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture, std::string name = {});
};

}  // namespace engine
