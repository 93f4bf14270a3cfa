// SPDX-License-Identifier: MIT
#pragma once

namespace lw {

// The main page's bars as the list's scrolling moves them: the bottom bar hides while
// the list moves on (when the setting says so) and shows at either end or when it moves
// back; the floating top bar hides while the user scrolls on and shows at the top.
class HomeBars {
  public:
    // The outermost list's scroll update (see HomeController::onListScrolled); true when
    // a bar changed.
    bool scrolled(double offset, bool atStart, bool atEnd, int userDirection, bool hideBottomOnScroll,
                  bool floatingTop);
    // The bottom bar shows; true when it was hidden.
    bool showBottom();

    [[nodiscard]] bool bottomShown() const { return m_bottomShown; }
    [[nodiscard]] bool topHidden() const { return m_topHidden; }

  private:
    double m_lastOffset = 0;
    // The list starts at its top, where the bar shows: a bar that hides on scroll would
    // otherwise be missing from the start until the list first moves.
    bool m_bottomShown = true;
    bool m_topHidden = false;
};

} // namespace lw
