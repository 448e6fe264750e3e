#pragma once
// Colour differences as people see them: sRGB to CIELAB (D65 white) and the CIEDE2000 difference
// (Sharma, Wu and Dalal's implementation notes, 2005), for tests that judge rendered colours.

namespace colourtest {

struct Lab {
    double L = 0, a = 0, b = 0;
};

/// An sRGB colour with channels 0..1 (gamma encoded, as stored in a picture) in CIELAB under D65.
Lab LabFromSrgb(double r, double g, double b);

/// The CIEDE2000 difference of two CIELAB colours (kL = kC = kH = 1).
double DeltaE2000(const Lab& first, const Lab& second);

}  // namespace colourtest
