// SPDX-License-Identifier: MIT
#include "templatepages/inputs/ColorWheelGeometry.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lw {

namespace {

// Maps between points and colour values on a wheel of radius 108, whose ring begins at 92. The
// picker asks partAt what a press grabs, then hueAt or saturationValueAt for the value; huePoint
// and saturationValuePoint go the other way to place the handles.
constexpr qreal kRadius = ColorWheelGeometry::kDiameter / 2;
constexpr qreal kInnerRadius = kRadius - ColorWheelGeometry::kRingWidth;

// Two half arcs, because an SVG arc that ends where it starts draws nothing.
QString circle(qreal radius) {
    const qreal c = kRadius;
    return QStringLiteral("M %1 %2 A %3 %3 0 1 0 %4 %2 A %3 %3 0 1 0 %1 %2 Z")
        .arg(c + radius)
        .arg(c)
        .arg(radius)
        .arg(c - radius);
}

} // namespace

QPointF ColorWheelGeometry::center() {
    return {kRadius, kRadius};
}

QRectF ColorWheelGeometry::squareRect() {
    // (92 - 6) * sqrt 2 is 121.6, floored to a side of 121.
    const qreal side = std::floor((kInnerRadius - kSquareGap) * std::numbers::sqrt2);
    return {kRadius - side / 2, kRadius - side / 2, side, side};
}

ColorWheelGeometry::Part ColorWheelGeometry::partAt(QPointF point) {
    // Tested first: the corners lie about 85.6 from the centre, inside the ring's slack, which
    // starts at 84.
    if (squareRect().contains(point))
        return Part::Square;
    const qreal distance = QLineF(center(), point).length();
    if (distance >= kInnerRadius - kRingSlack && distance <= kRadius + kRingSlack)
        return Part::Ring;
    return Part::None;
}

qreal ColorWheelGeometry::hueAt(QPointF point) {
    const QPointF d = point - center();
    if (d.isNull())
        return 0;
    // y grows downwards, so it is negated to make the top 90 degrees.
    qreal degrees = std::atan2(-d.y(), d.x()) * 180 / std::numbers::pi;
    if (degrees < 0)
        degrees += 360;
    // Adding 360 to a tiny negative angle can round to 360 itself.
    return degrees >= 360 ? 0 : degrees;
}

QPointF ColorWheelGeometry::huePoint(qreal hue) {
    const qreal r = kRadius - kRingWidth / 2;
    const qreal a = hue * std::numbers::pi / 180;
    return center() + QPointF(r * std::cos(a), -r * std::sin(a));
}

QPointF ColorWheelGeometry::saturationValueAt(QPointF point) {
    const QRectF sq = squareRect();
    const qreal s = std::clamp((point.x() - sq.left()) / sq.width(), 0.0, 1.0);
    const qreal v = std::clamp(1 - (point.y() - sq.top()) / sq.height(), 0.0, 1.0);
    return {s, v};
}

QPointF ColorWheelGeometry::saturationValuePoint(qreal saturation, qreal value) {
    const QRectF sq = squareRect();
    return {sq.left() + std::clamp(saturation, 0.0, 1.0) * sq.width(),
            sq.top() + (1 - std::clamp(value, 0.0, 1.0)) * sq.height()};
}

QString ColorWheelGeometry::ringPath() {
    return circle(kRadius) + u' ' + circle(kInnerRadius);
}

} // namespace lw
