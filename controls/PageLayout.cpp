// SPDX-License-Identifier: MIT
#include "controls/PageLayout.h"

#include <algorithm>
#include <cmath>

namespace lw {

// Works out page geometry as pure functions of their arguments, with no state kept. The static
// functions hold the arithmetic, and the invokable ones wrap their results in maps that QML can
// read. Negative widths are cut to zero.
PageLayout::BodyInsets PageLayout::bodyInsets(double windowWidth, double leftPadding, double rightPadding,
                                              double maxWidth) {
    const double available = std::max(0.0, windowWidth - leftPadding - rightPadding);
    const double width = std::min(maxWidth, available);
    const double spare = std::max(0.0, (available - width) / 2.0);
    return {width, leftPadding + spare, rightPadding + spare};
}

PageLayout::FabMetrics PageLayout::fabMetrics(double probeHeight, double bottomInset, double bottomPadding) {
    // A line of 27.2 is rounded up to 28 and gives 60; the button is never lower than 48.
    const double height = std::max(std::ceil(probeHeight) + 32.0, 48.0);
    const bool keyboardOpen = bottomInset > bottomPadding;
    return {height, keyboardOpen ? 8.0 : std::max(bottomPadding, 16.0)};
}

double PageLayout::revealedContentY(double top, double bottom, double contentY, double viewHeight,
                                    double bottomRoom, double first, double last) {
    // When last lies before first, the range shrinks to first alone.
    const double highest = std::max(first, last);
    if (top < contentY)
        return std::max(first, top);
    // With a view of 600 at 0 and 80 kept clear, a span from 900 to 950 moves the view to 430,
    // where its bottom edge meets the clear zone at 950.
    if (bottom > contentY + viewHeight - bottomRoom)
        return std::max(first, std::min(highest, bottom - viewHeight + bottomRoom));
    return contentY;
}

QVariantMap PageLayout::computeBodyInsets(double windowWidth, double leftPadding, double rightPadding,
                                          double maxWidth) const {
    const BodyInsets b = bodyInsets(windowWidth, leftPadding, rightPadding, maxWidth);
    return {{QStringLiteral("width"), b.width},
            {QStringLiteral("left"), b.left},
            {QStringLiteral("right"), b.right}};
}

QVariantMap PageLayout::computeFabMetrics(double probeHeight, double bottomInset,
                                          double bottomPadding) const {
    const FabMetrics m = fabMetrics(probeHeight, bottomInset, bottomPadding);
    return {{QStringLiteral("height"), m.height}, {QStringLiteral("bottomGap"), m.bottomGap}};
}

} // namespace lw
