// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace lw {

// The shared measures of full pages: the centred body, the bottom action button, and where
// a scrolled page stands to show the control the keys moved to.
class PageLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    static constexpr double kBodyMaxWidth = 640;

    using QObject::QObject;

    struct BodyInsets {
        double width = 0;
        double left = 0;
        double right = 0;
    };
    struct FabMetrics {
        double height = 0;
        double bottomGap = 0;
    };

    // The body is at most `maxWidth` wide and centred in the window between its side
    // paddings (safe areas).
    [[nodiscard]] static BodyInsets bodyInsets(double windowWidth, double leftPadding, double rightPadding,
                                               double maxWidth = kBodyMaxWidth);
    // `probeHeight`: one line of the titleLarge style. The gap shrinks to 8 while an
    // on-screen keyboard covers the bottom (bottom inset above the padding).
    [[nodiscard]] static FabMetrics fabMetrics(double probeHeight, double bottomInset, double bottomPadding);

    // Where a scrolled view of `viewHeight` stands (its contentY) so that the span from
    // `top` to `bottom` of its content is in sight above the `bottomRoom` it keeps clear (a
    // bottom bar): `contentY` when it already is, else the least move that shows it (its
    // top first when it is taller than the view), kept within [first, last].
    [[nodiscard]] static double revealedContentY(double top, double bottom, double contentY,
                                                 double viewHeight, double bottomRoom, double first,
                                                 double last);

    // {width, left, right}
    Q_INVOKABLE [[nodiscard]] QVariantMap computeBodyInsets(double windowWidth, double leftPadding = 0,
                                                            double rightPadding = 0,
                                                            double maxWidth = kBodyMaxWidth) const;
    // {height, bottomGap}
    Q_INVOKABLE [[nodiscard]] QVariantMap computeFabMetrics(double probeHeight, double bottomInset = 0,
                                                            double bottomPadding = 0) const;
    Q_INVOKABLE [[nodiscard]] double revealContentY(double top, double bottom, double contentY,
                                                    double viewHeight, double bottomRoom, double first,
                                                    double last) const {
        return revealedContentY(top, bottom, contentY, viewHeight, bottomRoom, first, last);
    }
};

} // namespace lw
