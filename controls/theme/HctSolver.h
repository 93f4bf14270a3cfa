// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

namespace lw::color {

// Finds the sRGB colour with a given CAM16 hue and chroma and L* tone. When the chroma
// is out of gamut at that tone, it gives the most chromatic in-gamut colour of that hue
// and tone, so the tone always holds exactly.
class HctSolver {
  public:
    [[nodiscard]] static quint32 solveToArgb(double hueDegrees, double chroma, double lstar);
};

} // namespace lw::color
