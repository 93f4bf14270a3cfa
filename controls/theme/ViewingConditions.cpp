// SPDX-License-Identifier: MIT
#include "controls/theme/ViewingConditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lw::color {

namespace {

// Derives the CAM16 constants that depend on the surroundings and not on the colour being
// converted. The steps build on each other: the white point's cone responses give the adaptation
// factors, these and the luminance factor give the white's adapted response, and that gives its
// achromatic signal. standard() computes one set on first use and shares it from then on.
ViewingConditions make(const Vec3& whitePoint, double adaptingLuminance, double backgroundLstar,
                       double surround, bool discountingIlluminant) {
    const Vec3 rgbW = multiply(whitePoint, {{{0.401288, 0.650173, -0.051461},
                                             {-0.250268, 1.204414, 0.045854},
                                             {-0.002079, 0.048952, 0.953127}}});
    const double f = 0.8 + surround / 10.0;
    // Two straight segments that meet at f = 0.9: surround 2 gives f = 1.0 and c = 0.69, surround
    // 1 gives 0.9 and 0.59, surround 0 gives 0.8 and 0.525.
    const double c =
        f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
    double d =
        discountingIlluminant ? 1.0 : f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    ViewingConditions vc;
    vc.nc = f;
    vc.c = c;
    // Full adaptation, d = 1, scales a channel by 100 / rgbW; d = 0 leaves the factor at 1.
    for (int i = 0; i < 3; ++i)
        vc.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    vc.flRoot = std::pow(vc.fl, 0.25);
    vc.n = yFromLstar(backgroundLstar) / whitePoint[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;
    Vec3 rgbA{};
    for (int i = 0; i < 3; ++i) {
        const double factor = std::pow(vc.fl * vc.rgbD[i] * rgbW[i] / 100.0, 0.42);
        rgbA[i] = 400.0 * factor / (factor + 27.13);
    }
    // Needs nbb, so it comes after the background terms.
    vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
    return vc;
}

} // namespace

const ViewingConditions& ViewingConditions::standard() {
    // L* 50 is a luminance of about 18.4 on a scale of 100, so the adapting luminance comes to
    // about 63.66 * 0.184 = 11.7.
    static const ViewingConditions vc =
        make(kWhitePointD65, (200.0 / std::numbers::pi) * yFromLstar(50.0) / 100.0, 50.0, 2.0, false);
    return vc;
}

} // namespace lw::color
