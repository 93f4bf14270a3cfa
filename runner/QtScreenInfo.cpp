// SPDX-License-Identifier: MIT
#include "runner/QtScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>

namespace lw {

namespace {

DisplayInfo describe(const QScreen& screen) {
    const QRect available = screen.availableGeometry();
    return DisplayInfo{QSizeF(screen.geometry().size()), QPointF(available.topLeft()), QSizeF(available.size()),
                       screen.devicePixelRatio()};
}

} // namespace

bool QtScreenInfo::isAvailable() const { return QGuiApplication::primaryScreen() != nullptr; }

std::optional<DisplayInfo> QtScreenInfo::primaryDisplay() const {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return describe(*screen);
    return std::nullopt;
}

QList<DisplayInfo> QtScreenInfo::displays() const {
    QList<DisplayInfo> out;
    for (const QScreen* screen : QGuiApplication::screens())
        out << describe(*screen);
    return out;
}

} // namespace lw
