// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace lw {

// The shared measures of full pages: the centred body and the bottom action button.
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

    // {width, left, right}
    Q_INVOKABLE [[nodiscard]] QVariantMap computeBodyInsets(double windowWidth, double leftPadding = 0,
                                                            double rightPadding = 0,
                                                            double maxWidth = kBodyMaxWidth) const;
    // {height, bottomGap}
    Q_INVOKABLE [[nodiscard]] QVariantMap computeFabMetrics(double probeHeight, double bottomInset = 0,
                                                            double bottomPadding = 0) const;
};

} // namespace lw
