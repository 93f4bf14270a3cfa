// SPDX-License-Identifier: MIT
#include "app/window/WindowGeometry.h"

#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "engine/platform/ScreenInfo.h"

#include <algorithm>
#include <cmath>

namespace lw {

namespace {

// The slide is triggered from the tray as well; its display probing logs there.
const Logger kTrayHelper{QStringLiteral("TrayHelper")};

} // namespace

QRectF dockedWindowRect(const ScreenInfo& screens, double viewPixelRatio, bool onRight, double width) {
    const std::optional<DisplayInfo> primary = screens.primaryDisplay();
    if (!primary)
        throw StateError(QStringLiteral("No primary display"));
    // Also keeps the divisions below from dividing by zero.
    const double r = viewPixelRatio > 0 ? viewPixelRatio : 1.0;
    // Without a scale of its own the display takes the view's ratio, so s / r is 1 and the corner
    // stays unscaled.
    const double s = primary->scaleFactor.value_or(r);
    const QSizeF visible = primary->visibleSize.value_or(primary->size);
    const QPointF origin = primary->visiblePosition.value_or(QPointF(0, 0));
    const double w = std::min(width, visible.width());
    const double x = onRight ? origin.x() + visible.width() - w : origin.x();
    // For a 1920 wide area at 0, a width of 480 and docking on the right, x is 1440; with s = 1.25
    // and r = 1 the window's left edge is 1800.
    const double left = x * s / r;
    const double top = origin.y() * s / r;
    // Only the corner is scaled: the size is already in the view's logical pixels.
    return QRectF(QPointF(left, top), QPointF(left + w, top + visible.height()));
}

QRectF outsideWindowRect(const QRectF& docked, bool onRight) {
    // A window docked right at 1440 to 1920 moves to 1920 to 2400; one docked left at 0 to 480
    // moves to -480 to 0.
    return docked.translated(onRight ? docked.width() : -docked.width(), 0);
}

bool isOffAllDisplays(const ScreenInfo& screens, const QRectF& rect) {
    try {
        const QList<DisplayInfo> all = screens.displays();
        if (all.isEmpty())
            return false;
        const std::optional<DisplayInfo> primary = screens.primaryDisplay();
        const double k0 =
            primary && primary->scaleFactor && *primary->scaleFactor > 0 ? *primary->scaleFactor : 1.0;
        for (const DisplayInfo& display : all) {
            // Scales are taken relative to the primary display: 1.5 beside a primary of 2 gives
            // 0.75, so a width of 1920 spans 1440. A display without a scale counts as having the
            // primary's.
            const double k = display.scaleFactor.value_or(k0) / k0;
            const QPointF p = display.visiblePosition.value_or(QPointF(0, 0));
            const double left = p.x() * k;
            const double top = p.y() * k;
            const double right = left + display.size.width() * k;
            const double bottom = top + display.size.height() * k;
            if (rect.left() < right && rect.right() > left && rect.top() < bottom && rect.bottom() > top)
                return false;
        }
        return true;
    } catch (const std::exception& e) {
        kTrayHelper.warning(QStringLiteral("Failed to resolve display for slide animation"), errorText(e));
        return true;
    }
}

double cubicBezierEase(double t, double x1, double y1, double x2, double y2) {
    // The ends are answered exactly, without solving, and progress outside 0 to 1 is clamped.
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    // Bernstein form of one coordinate of the curve and its derivative at parameter u.
    const auto coord = [](double u, double p1, double p2) {
        const double v = 1 - u;
        return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
    };
    const auto slope = [](double u, double p1, double p2) {
        const double v = 1 - u;
        return 3 * v * v * p1 + 6 * v * u * (p2 - p1) + 3 * u * u * (1 - p2);
    };
    // x(u) grows monotonically for control points inside [0, 1]: Newton from u = t, and
    // bisection where the slope is too flat for Newton.
    double u = t;
    // Progress t is the curve's x, so the parameter u with x(u) = t must be found before y can be
    // read. For slideInEase at t = 0.5, x(0.5) is 0.33875 and the slope 0.855, so the first step
    // moves u to about 0.689.
    for (int i = 0; i < 8; ++i) {
        const double error = coord(u, x1, x2) - t;
        if (std::abs(error) < 1e-7)
            return coord(u, y1, y2);
        const double d = slope(u, x1, x2);
        // Dividing by a slope this small would throw u far outside the curve.
        if (std::abs(d) < 1e-6)
            break;
        u -= error / d;
    }
    // Bisection starts afresh from the whole range, because Newton may have left u anywhere. It
    // relies on x rising with u: an x below t means the root lies above u, so u becomes the lower
    // bound.
    double lo = 0;
    double hi = 1;
    u = t;
    for (int i = 0; i < 60; ++i) {
        const double x = coord(u, x1, x2);
        if (std::abs(x - t) < 1e-7)
            break;
        (x < t ? lo : hi) = u;
        u = (lo + hi) / 2;
    }
    return coord(u, y1, y2);
}

double slideInEase(double t) {
    return cubicBezierEase(t, 0.215, 0.61, 0.355, 1.0);
}
double slideOutEase(double t) {
    return cubicBezierEase(t, 0.55, 0.055, 0.675, 0.19);
}

} // namespace lw
