// SPDX-License-Identifier: MIT
#include "controls/theme/Cam16.h"

#include "controls/theme/ColorMath.h"
#include "controls/theme/ViewingConditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lw::color {

// Converts a packed sRGB colour into hue, chroma and related appearance values, and turns
// lightness, chroma and hue back into a packed colour. The forward path goes from XYZ to cone
// responses, discounts the illuminant, compresses the responses, then derives two opponent axes
// whose angle is the hue and whose length feeds chroma. The reverse path undoes those steps in the
// opposite order. Both read the same standard viewing conditions, so a change to a formula or
// matrix on one side needs its counterpart on the other.
Cam16 Cam16::fromArgb(quint32 argb) {
    const ViewingConditions& vc = ViewingConditions::standard();
    const Vec3 xyz = xyzFromArgb(argb);
    const Vec3 rgbC = multiply(xyz, {{{0.401288, 0.650173, -0.051461},
                                      {-0.250268, 1.204414, 0.045854},
                                      {-0.002079, 0.048952, 0.953127}}});
    Vec3 rgbA{};
    for (int i = 0; i < 3; ++i) {
        const double d = vc.rgbD[i] * rgbC[i];
        // The power is taken of the magnitude because a negative base with a fractional exponent
        // gives NaN; signum puts the sign back on the next line.
        const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        rgbA[i] = signum(d) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * rgbA[0] - 12.0 * rgbA[1] + rgbA[2]) / 11.0;
    const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
    const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
    const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / std::numbers::pi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // The 0.305 keeps the divisor above zero for black, where u is 0, so t and with it chroma come
    // out as 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    Cam16 cam;
    cam.hue = hue;
    cam.j = j;
    cam.chroma = alpha * std::sqrt(j / 100.0);
    cam.q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.flRoot;
    cam.m = cam.chroma * vc.flRoot;
    cam.s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
    return cam;
}

quint32 Cam16::argbFromJch(double j, double chroma, double hue) {
    const ViewingConditions& vc = ViewingConditions::standard();
    // Inverts chroma = alpha * sqrt(j / 100). The guard avoids dividing by zero at black; alpha 0
    // then makes t, gamma, a and b zero, leaving a colour on the neutral axis.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = hue * std::numbers::pi / 180.0;
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const Vec3 rgbA{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                    (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                    (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 rgbF{};
    for (int i = 0; i < 3; ++i) {
        // Solves x = 400 * af / (af + 27.13) for af. A response of 200 gives 27.13 * 200 / 200 =
        // 27.13, which the forward formula maps back to 200.
        const double base = std::max(0.0, 27.13 * std::abs(rgbA[i]) / (400.0 - std::abs(rgbA[i])));
        rgbF[i] = signum(rgbA[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
    }
    const Vec3 xyz = multiply(rgbF, {{{1.86206786, -1.01125463, 0.14918677},
                                      {0.38752654, 0.62144744, -0.00897398},
                                      {-0.01584150, -0.03412294, 1.04996444}}});
    return argbFromXyz(xyz);
}

} // namespace lw::color
