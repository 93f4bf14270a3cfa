// SPDX-License-Identifier: MIT
#pragma once

#include "runner/ScreenStruts.h"

#include <QPoint>
#include <QSize>

#include <optional>

class QWindow;

namespace lw {

// The EWMH states that keep the panel out of the taskbar and pager and on every
// workspace: _NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER, _NET_WM_STATE_STICKY
// and _NET_WM_DESKTOP 0xFFFFFFFF. Window managers drop _NET_WM_STATE when a window is
// withdrawn, so they are written again before every show. Does nothing unless the
// application runs on the xcb platform.
class X11PanelHints {
  public:
    // True when running on X11 with a connection Qt shares.
    [[nodiscard]] static bool isAvailable();

    // Merges the states into the window's properties; for a window that is not mapped yet.
    // `ordinary`: the window's type becomes _NET_WM_WINDOW_TYPE_NORMAL instead of Qt's
    // utility type for a tool window (for window managers that place utility windows like
    // popups, not where they ask).
    static void applyBeforeMap(QWindow& window, bool ordinary = false);
    // Asks the window manager for the states of a mapped window (EWMH client messages).
    static void requestWhileMapped(QWindow& window);
    // Where the X server shows the window's origin on the root window, in device pixels,
    // once the window is viewable (the window manager has mapped it: a reparenting window
    // manager has put it into its frame by then); none before that.
    [[nodiscard]] static std::optional<QPoint> viewablePosition(QWindow& window);
    // Whether a pointer button is held down now; none where the X server cannot be asked.
    [[nodiscard]] static std::optional<bool> pointerButtonsDown();

    // The struts of the mapped docks (the window manager's clients and the root's own
    // children, which a window manager need not frame) and the X screen's size they are
    // measured from; none without X11.
    struct Struts {
        QSize root;
        QList<ScreenStrut> struts;
    };
    [[nodiscard]] static std::optional<Struts> struts();
    // Whether an X event may have moved the docks' room: the window manager's client list
    // or work area changed.
    [[nodiscard]] static bool isWorkAreaChange(const QByteArray& eventType, void* message);
    // Notes the time of a key or button event (X11UserTime).
    static void noteUserInput(const QByteArray& eventType, void* message);
};

} // namespace lw
