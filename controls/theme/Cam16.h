// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

namespace lw::color {

// A colour in the CAM16 appearance model under the standard viewing conditions.
struct Cam16 {
    double hue = 0;
    double chroma = 0;
    double j = 0;
    double q = 0;
    double m = 0;
    double s = 0;

    [[nodiscard]] static Cam16 fromArgb(quint32 argb);
    // J, chroma and hue back to sRGB (out-of-gamut components are clamped).
    [[nodiscard]] static quint32 argbFromJch(double j, double chroma, double hue);
};

} // namespace lw::color
