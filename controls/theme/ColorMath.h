// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <array>

// sRGB, CIE XYZ and L* conversions shared by the CAM16/HCT code. Colours are ARGB words;
// linear components are on a 0..100 scale.
namespace lw::color {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

inline constexpr Vec3 kWhitePointD65{95.047, 100.0, 108.883};

[[nodiscard]] constexpr int alphaOf(quint32 argb) {
    return int((argb >> 24) & 0xFF);
}
[[nodiscard]] constexpr int redOf(quint32 argb) {
    return int((argb >> 16) & 0xFF);
}
[[nodiscard]] constexpr int greenOf(quint32 argb) {
    return int((argb >> 8) & 0xFF);
}
[[nodiscard]] constexpr int blueOf(quint32 argb) {
    return int(argb & 0xFF);
}
[[nodiscard]] constexpr quint32 argbFromRgb(int r, int g, int b) {
    return 0xFF000000u | (quint32(r & 0xFF) << 16) | (quint32(g & 0xFF) << 8) | quint32(b & 0xFF);
}

[[nodiscard]] Vec3 multiply(const Vec3& v, const Mat3& m);
[[nodiscard]] Mat3 inverse(const Mat3& m);
[[nodiscard]] double sanitizeDegrees(double degrees);
[[nodiscard]] double signum(double x);

// 8-bit component → linear 0..100, and back (rounded, clamped).
[[nodiscard]] double linearized(int component);
[[nodiscard]] int delinearized(double linear);

[[nodiscard]] quint32 argbFromLinrgb(const Vec3& linrgb);
[[nodiscard]] Vec3 xyzFromArgb(quint32 argb);
[[nodiscard]] quint32 argbFromXyz(const Vec3& xyz);

[[nodiscard]] double yFromLstar(double lstar);
[[nodiscard]] double lstarFromY(double y);
[[nodiscard]] double lstarFromArgb(quint32 argb);
// The grey of that L*.
[[nodiscard]] quint32 argbFromLstar(double lstar);

// Component-wise linear blend in ARGB, t in 0..1 (as a colour animation interpolates).
[[nodiscard]] quint32 lerpArgb(quint32 from, quint32 to, double t);
// `overlay` with the given opacity painted over an opaque `base`.
[[nodiscard]] quint32 blendOver(quint32 base, quint32 overlay, double opacity);

} // namespace lw::color
