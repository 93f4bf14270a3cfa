// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

namespace lw {

// The geometry of the picker's free-choice page: a hue ring around a saturation/value
// square. Hue runs counter-clockwise from the three o'clock position (degrees, 0 to 360);
// in the square saturation grows to the right and value to the top. Points are in the
// wheel's own coordinates, its top-left corner at the origin.
class ColorWheelGeometry {
  public:
    static constexpr qreal kDiameter = 216;
    static constexpr qreal kRingWidth = 16;
    // Between the ring's inner edge and the square's corners.
    static constexpr qreal kSquareGap = 6;
    // A press this close outside the ring still grabs it.
    static constexpr qreal kRingSlack = 8;

    enum class Part { None, Ring, Square };

    ColorWheelGeometry() = delete;

    [[nodiscard]] static QPointF center();
    [[nodiscard]] static QRectF squareRect();
    // Which part a press at the point grabs.
    [[nodiscard]] static Part partAt(QPointF point);

    [[nodiscard]] static qreal hueAt(QPointF point);
    // The middle of the ring at the hue, where its handle sits.
    [[nodiscard]] static QPointF huePoint(qreal hue);
    // Saturation (x) and value (y), both clamped to 0..1.
    [[nodiscard]] static QPointF saturationValueAt(QPointF point);
    [[nodiscard]] static QPointF saturationValuePoint(qreal saturation, qreal value);

    // The ring as an SVG path of two circles, to be filled with the odd-even rule.
    [[nodiscard]] static QString ringPath();
};

} // namespace lw
