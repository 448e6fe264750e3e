/*
 * Measures how different two colours look. LabFromSrgb takes gamma-coded channels to linear light,
 * then XYZ, then CIELAB; DeltaE2000 compares two such Lab values with the CIEDE2000 formula,
 * working in lightness, chroma and hue. Everything is a pure function, with angles kept in degrees
 * until a sine or cosine needs radians.
 */
#include "render/colour_difference.hpp"

#include <cmath>
#include <numbers>

namespace colourtest {

namespace {

constexpr double PI = std::numbers::pi;

// Channels run from 0 to 1, not 0 to 255; 0.5 comes out as about 0.214.
double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The straight piece avoids the cube root's endless slope near zero. Both pieces give 6/29 at the
// joint.
double LabF(double t) {
    constexpr double delta = 6.0 / 29.0;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}

double Degrees(double radians) {
    return radians * 180.0 / PI;
}
double Radians(double degrees) {
    return degrees * PI / 180.0;
}

/// The hue angle in degrees, 0..360; 0 for a neutral colour.
double Hue(double b, double a) {
    if (a == 0 && b == 0) return 0;
    double h = Degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
}

}  // namespace

Lab LabFromSrgb(double r, double g, double b) {
    const double R = Linear(r), G = Linear(g), B = Linear(b);
    // sRGB primaries to XYZ, relative to the D65 white.
    const double x = (0.4124564 * R + 0.3575761 * G + 0.1804375 * B) / 0.95047;
    // This row already sums to 1 within rounding, so it needs no white divisor; white therefore
    // lands on L 100 with a and b near 0.
    const double y = 0.2126729 * R + 0.7151522 * G + 0.0721750 * B;
    const double z = (0.0193339 * R + 0.1191920 * G + 0.9503041 * B) / 1.08883;
    const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double DeltaE2000(const Lab& first, const Lab& second) {
    const double c1 = std::hypot(first.a, first.b), c2 = std::hypot(second.a, second.b);
    const double meanC7 = std::pow((c1 + c2) / 2, 7);
    // Near grey `g` approaches 0.5, stretching a by up to 1.5; for vivid colours it fades to 0.
    const double g = 0.5 * (1 - std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * first.a, a2 = (1 + g) * second.a;
    const double cp1 = std::hypot(a1, first.b), cp2 = std::hypot(a2, second.b);
    const double hp1 = Hue(first.b, a1), hp2 = Hue(second.b, a2);

    const double dL = second.L - first.L;
    const double dC = cp2 - cp1;
    double dh = 0;
    // A neutral colour has no hue, so the difference stays 0. Otherwise the shorter way round is
    // taken: 350 to 10 gives -340, then 20.
    if (cp1 * cp2 != 0) {
        dh = hp2 - hp1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(Radians(dh / 2));

    const double meanL = (first.L + second.L) / 2;
    const double meanCp = (cp1 + cp2) / 2;
    double meanH = hp1 + hp2;
    // If either colour is neutral its hue is 0, so the sum is already the other's hue and must not
    // be halved. Across the 0/360 seam, 350 and 10 average to 0, not 180.
    if (cp1 * cp2 != 0) {
        if (std::fabs(hp1 - hp2) <= 180)
            meanH /= 2;
        else
            meanH = meanH < 360 ? (meanH + 360) / 2 : (meanH - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(Radians(meanH - 30)) + 0.24 * std::cos(Radians(2 * meanH)) +
                     0.32 * std::cos(Radians(3 * meanH + 6)) - 0.20 * std::cos(Radians(4 * meanH - 63));
    // Peaks at 30 for a mean hue of 275, in the blues, and dies off quickly on both sides.
    const double dTheta = 30 * std::exp(-std::pow((meanH - 275) / 25, 2));
    const double meanCp7 = std::pow(meanCp, 7);
    const double rc = 2 * std::sqrt(meanCp7 / (meanCp7 + std::pow(25.0, 7)));
    const double l50 = (meanL - 50) * (meanL - 50);
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sc = 1 + 0.045 * meanCp;
    const double sh = 1 + 0.015 * meanCp * t;
    const double rt = -std::sin(Radians(2 * dTheta)) * rc;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    // The cross term can be negative, as it joins the signed chroma and hue differences. Swapping
    // the colours flips both signs, so the result stays the same.
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

}  // namespace colourtest
