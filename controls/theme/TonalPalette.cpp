// SPDX-License-Identifier: MIT
#include "controls/theme/TonalPalette.h"

#include "controls/theme/HctSolver.h"

namespace lw::color {

// Solves the tone afresh on each call with the palette's fixed hue and chroma.
quint32 TonalPalette::tone(double tone) const {
    return HctSolver::solveToArgb(m_hue, m_chroma, tone);
}

} // namespace lw::color
