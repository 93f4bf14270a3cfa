// SPDX-License-Identifier: MIT
#pragma once

#include <QRectF>

namespace lw {

class ScreenInfo;

// The rectangle of the window docked at the left or right edge of the primary display's
// visible area, as wide as asked but no wider than that area, and as high as it.
// Throws a StateError when there is no primary display.
[[nodiscard]] QRectF dockedWindowRect(const ScreenInfo& screens, double viewPixelRatio, bool onRight,
                                      double width);

// `docked` moved out by its own width, past the edge it is docked at.
[[nodiscard]] QRectF outsideWindowRect(const QRectF& docked, bool onRight);

// True when `rect` overlaps no display (touching edges do not overlap). An empty display
// list answers false; a failure to read the displays is logged and answers true.
[[nodiscard]] bool isOffAllDisplays(const ScreenInfo& screens, const QRectF& rect);

// The CSS cubic-bezier timing curve through (0,0), (x1,y1), (x2,y2), (1,1) at progress t.
[[nodiscard]] double cubicBezierEase(double t, double x1, double y1, double x2, double y2);
// The slide-in (ease-out) and slide-out (ease-in) curves.
[[nodiscard]] double slideInEase(double t);
[[nodiscard]] double slideOutEase(double t);

} // namespace lw
