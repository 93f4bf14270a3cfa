// SPDX-License-Identifier: MIT
#pragma once

#include "controls/theme/ColorMath.h"

namespace lw::color {

// The CAM16 viewing conditions every colour here is seen in: D65 white, an adapting
// luminance of a 200 lux room, a mid-grey (L* 50) background and average surround.
struct ViewingConditions {
    double n = 0;
    double aw = 0;
    double nbb = 0;
    double ncb = 0;
    double c = 0;
    double nc = 0;
    Vec3 rgbD{};
    double fl = 0;
    double flRoot = 0;
    double z = 0;

    [[nodiscard]] static const ViewingConditions& standard();
};

} // namespace lw::color
