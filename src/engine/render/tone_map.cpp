/*
 * Maps linear colours through the shoulder curve and back, with one scale factor for all three
 * channels; Unapply undoes the steps of Apply in reverse, the curve first and then the exposure.
 */
#include "engine/render/tone_map.hpp"

#include <algorithm>

namespace engine::tonemap {

float Peak(float x, float knee, float white) {
    if (x <= knee) return std::max(x, 0.0f);
    const float span = 1.0f - knee;
    const float t = (x - knee) / span;
    // The floor keeps tw above zero when white is not above knee. With knee 0.5 and white 2.5, x =
    // 1 gives t = 1 and tw = 4, so the result is 0.5 + 0.5 * 0.53125, about 0.766.
    const float tw = std::max((white - knee) / span, 1e-3f);
    return knee + span * std::min(t * (1.0f + t / (tw * tw)) / (1.0f + t), 1.0f);
}

float InversePeak(float y, float knee, float white) {
    if (y <= knee) return std::max(y, 0.0f);
    if (y >= 1.0f) return white;
    // The curve rises steadily from the knee to the white point: halve the interval.
    float lo = knee, hi = white;
    // Forty halvings bring an ordinary interval down to float precision.
    for (int i = 0; i < 40; ++i) {
        const float mid = 0.5f * (lo + hi);
        (Peak(mid, knee, white) < y ? lo : hi) = mid;
    }
    return 0.5f * (lo + hi);
}

Color Apply(Color c, float exposure, float knee, float white) {
    const float r = std::max(c.r * exposure, 0.0f), g = std::max(c.g * exposure, 0.0f),
                b = std::max(c.b * exposure, 0.0f);
    const float peak = std::max({r, g, b});
    const float k = peak > knee ? Peak(peak, knee, white) / peak : 1.0f;
    return {r * k, g * k, b * k, c.a};
}

Color Unapply(Color shown, float exposure, float knee, float white) {
    const float peak = std::max({shown.r, shown.g, shown.b});
    const float k = peak > knee ? InversePeak(peak, knee, white) / peak : 1.0f;
    const float e = exposure > 0 ? 1.0f / exposure : 1.0f;
    return {shown.r * k * e, shown.g * k * e, shown.b * k * e, shown.a};
}

}  // namespace engine::tonemap
