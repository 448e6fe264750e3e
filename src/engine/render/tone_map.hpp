#pragma once
// The tone map of the last pass (FINAL_FS in render_shaders.cpp), on the CPU: the same curve, for
// colours the renderer must place so that they come out as wanted (the backdrop) and for tests.
//
// A filmic shoulder on the brightest channel, the other channels scaled with it, so a colour
// keeps its hue and saturation as it brightens: up to `knee` it is left as it is; above, with
// t = (x - knee) / (1 - knee) and tw the same of `white`,
//     f(x) = knee + (1 - knee) * t (1 + t / tw^2) / (1 + t)
// which leaves the knee with slope 1 and reaches 1 at `white` (and stays 1 beyond).

#include "engine/core/math.hpp"

namespace engine::tonemap {

/// The curve for the brightest channel `x` (already exposed).
float Peak(float x, float knee, float white);
/// The exposed value whose Peak is `y` (0 <= y < 1); `white` for y >= 1.
float InversePeak(float y, float knee, float white);
/// A linear colour as the last pass shows it: exposed, then tone mapped (alpha kept).
Color Apply(Color c, float exposure, float knee, float white);
/// The colour to draw so that the last pass shows `shown` (channels 0..1) at this exposure.
Color Unapply(Color shown, float exposure, float knee, float white);

}  // namespace engine::tonemap
