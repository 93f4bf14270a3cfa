// SPDX-License-Identifier: MIT
#include "controls/theme/ColorMath.h"

#include <algorithm>
#include <cmath>

namespace lw::color {

namespace {

// Carries colours between packed ARGB, linear sRGB, XYZ and L*, and blends packed colours channel
// by channel. Decoding runs from 8-bit codes through linearized to the XYZ matrix; encoding runs
// through the inverse matrix to delinearized, which is where out-of-range values are clamped. L*
// depends on the Y component alone. The two matrices are a pair and have to change together, or a
// round trip shifts colours.
constexpr Mat3 kSrgbToXyz{{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};
constexpr Mat3 kXyzToSrgb{{
    {3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    {0.05562093689691305, -0.20395524564742123, 1.0571799111220335},
}};

// The cube root and the straight segment of labF meet here: kKappa * kEpsilon is 8, and (8 + 16) /
// 116 = 6/29, which is also the cube root of kEpsilon.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t) {
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}
double labInvf(double ft) {
    const double ft3 = ft * ft * ft;
    return ft3 > kEpsilon ? ft3 : (116.0 * ft - 16.0) / kKappa;
}

// Rounds to nearest with halves away from zero: 10 to 20 at 0.25 is 12.5 and gives 13.
int lerpChannel(int a, int b, double t) {
    return int(std::lround(a + (b - a) * t));
}

} // namespace

Vec3 multiply(const Vec3& v, const Mat3& m) {
    return {v[0] * m[0][0] + v[1] * m[0][1] + v[2] * m[0][2],
            v[0] * m[1][0] + v[1] * m[1][1] + v[2] * m[1][2],
            v[0] * m[2][0] + v[1] * m[2][1] + v[2] * m[2][2]};
}

// Adjugate divided by the determinant. The matrix must be invertible, since a determinant of 0 is
// not checked for.
Mat3 inverse(const Mat3& m) {
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {{
        {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
        {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
        {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det},
    }};
}

// fmod keeps the sign of its input, so -30 stays -30 and needs the added 360 to become 330.
double sanitizeDegrees(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

double signum(double x) {
    return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0);
}

double linearized(int component) {
    const double normalized = component / 255.0;
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

// Negative input takes the linear branch, so pow gets no negative base, and the clamp then turns
// the result into 0.
int delinearized(double linear) {
    const double normalized = linear / 100.0;
    const double d =
        normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return std::clamp(int(std::lround(d * 255.0)), 0, 255);
}

quint32 argbFromLinrgb(const Vec3& linrgb) {
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Vec3 xyzFromArgb(quint32 argb) {
    return multiply({linearized(redOf(argb)), linearized(greenOf(argb)), linearized(blueOf(argb))},
                    kSrgbToXyz);
}

quint32 argbFromXyz(const Vec3& xyz) {
    return argbFromLinrgb(multiply(xyz, kXyzToSrgb));
}

double yFromLstar(double lstar) {
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

double lstarFromY(double y) {
    return labF(y / 100.0) * 116.0 - 16.0;
}

double lstarFromArgb(quint32 argb) {
    return lstarFromY(xyzFromArgb(argb)[1]);
}

// The luminance weights sum to 1, so a grey's linear channel value equals its Y. L* 50 gives Y of
// about 18.4 and code 119 in the three channels.
quint32 argbFromLstar(double lstar) {
    const int c = delinearized(yFromLstar(lstar));
    return argbFromRgb(c, c, c);
}

quint32 lerpArgb(quint32 from, quint32 to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return (quint32(lerpChannel(alphaOf(from), alphaOf(to), t)) << 24) |
           (quint32(lerpChannel(redOf(from), redOf(to), t)) << 16) |
           (quint32(lerpChannel(greenOf(from), greenOf(to), t)) << 8) |
           quint32(lerpChannel(blueOf(from), blueOf(to), t));
}

// Both alphas are forced to 255, so the result is opaque and the overlay's own alpha has no
// effect; opacity alone sets the mix.
quint32 blendOver(quint32 base, quint32 overlay, double opacity) {
    return lerpArgb(base | 0xFF000000u, overlay | 0xFF000000u, opacity);
}

} // namespace lw::color
