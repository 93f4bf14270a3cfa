// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace lw {

// Room a dock (a panel, a task bar) reserves at an edge of the X screen, as
// _NET_WM_STRUT_PARTIAL gives it: a thickness from the root window's edge and, along the
// edge, the first and last pixel it covers. _NET_WM_STRUT, the older form, covers the
// whole edge.
struct ScreenStrut {
    struct Edge {
        int thickness = 0;
        int start = 0;
        int end = 0;
    };
    Edge left;
    Edge right;
    Edge top;
    Edge bottom;

    // From the property's 12 values (_NET_WM_STRUT_PARTIAL) or 4 (_NET_WM_STRUT).
    [[nodiscard]] static ScreenStrut fromValues(const QList<quint32>& values);
};

// The work area of each output from the docks' struts. The window manager's work area
// (_NET_WORKAREA) is one rectangle for the whole X screen: with several outputs it cannot
// say that a panel takes room on one of them only, so the outputs' areas come from the
// struts themselves. All in the X server's pixels.
class ScreenStruts {
  public:
    // `output` less the room of every strut that reaches into it; `root` is the X
    // screen's size, which the struts are measured from.
    [[nodiscard]] static QRect workArea(const QRect& output, const QSize& root,
                                        const QList<ScreenStrut>& struts);
};

} // namespace lw
