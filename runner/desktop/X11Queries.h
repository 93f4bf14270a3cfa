// SPDX-License-Identifier: MIT
#pragma once

#include "runner/desktop/X11Connection.h"

#include <QPoint>

#include <optional>

namespace lw {

// Small reads and requests on the X server.
class X11Queries {
  public:
    // The root window's _NET_ACTIVE_WINDOW (set by the window manager), 0 when unset.
    [[nodiscard]] static quint32 activeWindow(const X11Connection& x11);
    // The pointer position on the root window, nullopt when the pointer is on another screen.
    [[nodiscard]] static std::optional<QPoint> pointerPosition(const X11Connection& x11);
    // Resets the screen saver (unblanking the screen); true when the server accepted it.
    [[nodiscard]] static bool resetScreenSaver(const X11Connection& x11);
    // The atom of `name`, made when the server has none yet; XCB_ATOM_NONE on failure.
    [[nodiscard]] static xcb_atom_t atom(xcb_connection_t* connection, const char* name);
};

} // namespace lw
