/*
 * Checks the pixel buffer against the picture's size, then hands it to stb_image_write, whose
 * function bodies are compiled here through the define before its include.
 */
#include "engine/render/png_writer.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
    // The cast comes first so that the product is worked out in size_t, not int; 2 x 3 pixels need
    // 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        error = "png: " + std::to_string(width) + " x " + std::to_string(height) + " does not match " +
                std::to_string(rgba.size()) + " bytes of pixels";
        return false;
    }
    // The last argument is the row stride in bytes: rows are tightly packed.
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "png: cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine
