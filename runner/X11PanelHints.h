// SPDX-License-Identifier: MIT
#pragma once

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
    static void applyBeforeMap(QWindow& window);
    // Asks the window manager for the states of a mapped window (EWMH client messages).
    static void requestWhileMapped(QWindow& window);
};

} // namespace lw
