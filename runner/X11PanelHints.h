// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>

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
};

} // namespace lw
