// SPDX-License-Identifier: MIT
#include "library/HomeBars.h"

namespace lw {

// Turns one scroll update into the state of both bars and reports whether either flipped; with
// hiding on and the list between its ends, offset 100 followed by 80 shows the bottom bar again,
// because 80 < 100.
bool HomeBars::scrolled(double offset, bool atStart, bool atEnd, int userDirection, bool hideBottomOnScroll,
                        bool floatingTop) {
    const bool shownBefore = m_bottomShown;
    const bool hiddenBefore = m_topHidden;
    m_bottomShown = !hideBottomOnScroll || atStart || atEnd || offset < m_lastOffset;
    m_lastOffset = offset;
    if (!floatingTop || atStart)
        m_topHidden = false;
    else if (userDirection > 0)
        m_topHidden = true;
    else if (userDirection < 0)
        m_topHidden = false;
    return shownBefore != m_bottomShown || hiddenBefore != m_topHidden;
}

bool HomeBars::showBottom() {
    if (m_bottomShown)
        return false;
    m_bottomShown = true;
    return true;
}

} // namespace lw
