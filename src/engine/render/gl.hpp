#pragma once
// The one place that includes the OpenGL ES 3.0 headers, so every file of the renderer sees the
// same API (the same calls exist on a phone).

#include <GLES3/gl3.h>

#include <string>

namespace engine::gl {

/// Reads and clears the GL error flags; returns "" when there was none, else the error names.
std::string TakeErrors();

}  // namespace engine::gl
