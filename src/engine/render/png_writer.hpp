#pragma once
// Writes 8-bit RGBA pixels (rows from the top down) to a PNG file.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Returns false with `error` set when the size does not match the data or the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

}  // namespace engine
