// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

namespace lw {

// A Wayland session (GNOME and Plasma start one by default), also while the application
// itself runs on X11 through XWayland: then X11 sees only the X11 windows, so key grabs
// and the pointer position work only while one of those has the focus or the pointer.
[[nodiscard]] inline bool isWaylandSession(const QString& sessionType, const QString& waylandDisplay) {
    return sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
           !waylandDisplay.isEmpty();
}

[[nodiscard]] inline bool isWaylandSession() {
    return isWaylandSession(qEnvironmentVariable("XDG_SESSION_TYPE"),
                            qEnvironmentVariable("WAYLAND_DISPLAY"));
}

} // namespace lw
