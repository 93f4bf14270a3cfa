// SPDX-License-Identifier: MIT
#include "controls/theme/Hct.h"

#include "controls/theme/Cam16.h"
#include "controls/theme/ColorMath.h"
#include "controls/theme/HctSolver.h"

namespace lw::color {

// Measures hue, chroma and tone from the packed colour itself, so an object made by from() reports
// what the solver reached after rounding and gamut limits, not the requested values.
Hct::Hct(quint32 argb) : m_argb(argb) {
    const Cam16 cam = Cam16::fromArgb(argb);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = lstarFromArgb(argb);
}

Hct Hct::fromArgb(quint32 argb) {
    return Hct(argb);
}

Hct Hct::from(double hue, double chroma, double tone) {
    return Hct(HctSolver::solveToArgb(hue, chroma, tone));
}

} // namespace lw::color
