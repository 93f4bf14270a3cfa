// SPDX-License-Identifier: MIT
#include "runner/QtScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace lw {

namespace {

// A Wayland client learns each output's size, but not what the compositor's panels
// take: Qt 6.4's xdg-shell binds no configure_bounds, so its available geometry is the
// whole output, and the compositor places the window itself (weston below its 32 px
// panel). A window as high as the output then loses its bottom rows. The room kept free
// covers the default panels of the common desktops (weston and GNOME 32 px at the top,
// Plasma's 44-60 px at the bottom) and, on tall screens, a panel and a dock together.
bool workAreaTold() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

DisplayInfo describe(const QScreen& screen) {
    const QRect available =
        QtScreenInfo::visibleArea(screen.geometry(), screen.availableGeometry(), workAreaTold());
    return DisplayInfo{QSizeF(screen.geometry().size()), QPointF(available.topLeft()),
                       QSizeF(available.size()), screen.devicePixelRatio()};
}

} // namespace

QRect QtScreenInfo::visibleArea(const QRect& geometry, const QRect& available, bool workAreaTold) {
    if (workAreaTold || available != geometry)
        return available;
    const int room = std::max(kUntoldPanelsMin, geometry.height() / kUntoldPanelsDivisor);
    return QRect(geometry.topLeft(), QSize(geometry.width(), std::max(1, geometry.height() - room)));
}

bool QtScreenInfo::isAvailable() const {
    return QGuiApplication::primaryScreen() != nullptr;
}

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
