// SPDX-License-Identifier: MIT
#include "runner/QtScreenInfo.h"

#include "runner/X11PanelHints.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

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

// Read once per question about the displays: a dock may have come or gone since the last.
std::optional<X11PanelHints::Struts> strutsOfSeveralOutputs() {
    if (QGuiApplication::screens().size() < 2)
        return std::nullopt;
    std::optional<X11PanelHints::Struts> struts = X11PanelHints::struts();
    // No dock says what it takes: what the window manager's work area says is all there is.
    if (struts && struts->struts.isEmpty())
        return std::nullopt;
    return struts;
}

DisplayInfo describe(const QScreen& screen, const std::optional<X11PanelHints::Struts>& struts) {
    const QRect available =
        struts ? QtScreenInfo::strutArea(screen.geometry(), screen.devicePixelRatio(), struts->root,
                                         struts->struts)
               : QtScreenInfo::visibleArea(screen.geometry(), screen.availableGeometry(), workAreaTold());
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

QRect QtScreenInfo::strutArea(const QRect& geometry, double ratio, const QSize& root,
                              const QList<ScreenStrut>& struts) {
    // Qt keeps a screen's corner in the X server's pixels and scales what lies within it.
    const double r = ratio > 0 ? ratio : 1.0;
    const QRect native(geometry.topLeft(), QSize(int(std::lround(geometry.width() * r)),
                                                 int(std::lround(geometry.height() * r))));
    const QRect area = ScreenStruts::workArea(native, root, struts);
    const QPoint offset = area.topLeft() - native.topLeft();
    const QPoint corner =
        geometry.topLeft() + QPoint(int(std::lround(offset.x() / r)), int(std::lround(offset.y() / r)));
    return QRect(corner, QSize(int(std::lround(area.width() / r)), int(std::lround(area.height() / r))));
}

bool QtScreenInfo::isAvailable() const {
    return QGuiApplication::primaryScreen() != nullptr;
}

std::optional<DisplayInfo> QtScreenInfo::primaryDisplay() const {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return describe(*screen, strutsOfSeveralOutputs());
    return std::nullopt;
}

QList<DisplayInfo> QtScreenInfo::displays() const {
    QList<DisplayInfo> out;
    const std::optional<X11PanelHints::Struts> struts = strutsOfSeveralOutputs();
    for (const QScreen* screen : QGuiApplication::screens())
        out << describe(*screen, struts);
    return out;
}

} // namespace lw
