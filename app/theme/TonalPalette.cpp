// SPDX-License-Identifier: MIT
#include "app/theme/TonalPalette.h"

#include "app/theme/HctSolver.h"

namespace lw::color {

// Keeps the palette's hue and chroma and varies only the tone asked for.
quint32 TonalPalette::tone(double tone) const {
    return HctSolver::solveToArgb(m_hue, m_chroma, tone);
}

} // namespace lw::color
